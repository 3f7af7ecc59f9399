#!/usr/bin/env bash
# Runs the fee collection analysis, export list and export benchmarks on SQLite and on a private
# PostgreSQL server, in one run, then 解密 of a 70 MB Base64 file.
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
pgdir=$("$root/scripts/pg.sh")
trap '"$root/scripts/pg.sh" stop "$pgdir"' EXIT
VELDOR_TEST_PG="Driver=PostgreSQL;Host=$pgdir;Port=5432;Database=postgres;User=postgres" "$root/build/bin/bench_sffx"
VELDOR_TEST_PG="Driver=PostgreSQL;Host=$pgdir;Port=5432;Database=postgres;User=postgres" "$root/build/bin/bench_sjdc"
VELDOR_TEST_PG="Driver=PostgreSQL;Host=$pgdir;Port=5432;Database=postgres;User=postgres" "$root/build/bin/bench_dcdz"
VELDOR_TEST_PG="Driver=PostgreSQL;Host=$pgdir;Port=5432;Database=postgres;User=postgres" "$root/build/bin/bench_nontax_export"
# 解密 reads no database: on SQLite only
"$root/build/bin/bench_decode"
