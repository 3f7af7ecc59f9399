#!/usr/bin/env bash
# Starts a private PostgreSQL cluster in a temporary folder (socket only) and
# prints the connection text for it. "scripts/pg.sh stop DIR" stops it again.
# Its default collation is Chinese, as an office's server usually is, so that
# the tests hold every order whatever the server sorts texts by.
set -euo pipefail
bindir=$(ls -d /usr/lib/postgresql/*/bin | sort -V | tail -1)
if [[ "${1:-}" == "stop" ]]; then
  runuser -u postgres -- "$bindir/pg_ctl" -D "$2/data" -m immediate stop >/dev/null 2>&1 || true
  rm -rf "$2"
  exit 0
fi
dir=$(mktemp -d /tmp/veldor-pg.XXXXXX)
chown postgres:postgres "$dir"
chmod 755 "$dir"
runuser -u postgres -- "$bindir/initdb" -D "$dir/data" -A trust -U postgres -E UTF8 --locale=C.UTF-8 \
  --locale-provider=icu --icu-locale=zh-Hans-CN --no-sync >"$dir/initdb.log" 2>&1
runuser -u postgres -- "$bindir/pg_ctl" -D "$dir/data" -l "$dir/server.log" -w \
  -o "-k $dir -c listen_addresses='' -p 5432 -c fsync=off -c synchronous_commit=off -c full_page_writes=off -c max_connections=200" \
  start >/dev/null
echo "$dir"
