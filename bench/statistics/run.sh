#!/usr/bin/env bash
# Runs the fee statistics benchmark on SQLite and on a private PostgreSQL server.
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
bin="$root/build/bin/bench_sftj"
"$bin" "Driver=SQLite;Database=bench.db"
pgdir=$("$root/scripts/pg.sh")
trap '"$root/scripts/pg.sh" stop "$pgdir"' EXIT
"$bin" "Driver=PostgreSQL;Host=$pgdir;Port=5432;Database=postgres;User=postgres"
