#!/usr/bin/env bash
# Runs the 网银代扣 benchmark on SQLite and on a private PostgreSQL server.
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
pgdir=$("$root/scripts/pg.sh")
trap '"$root/scripts/pg.sh" stop "$pgdir"' EXIT
VELDOR_TEST_PG="Driver=PostgreSQL;Host=$pgdir;Port=5432;Database=postgres;User=postgres" "$root/build/bin/bench_wydk" "$@"
