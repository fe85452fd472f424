#!/usr/bin/env bash
# Starts the local Firebird server on loopback for the multi-terminal tests and prepares a folder
# the server's user can write. Idempotent. Prints the environment the tests need.
set -euo pipefail
SENHA="${QUOREL_TEST_FB_PASSWORD:-masterkey}"
PASTA="${QUOREL_TEST_FB_DIR:-/var/lib/quorel-testes}"

# Embedded work done as root keeps its lock files apart: the server, running as the user
# firebird, must own its own lock folder.
ADMIN_LOCK=$(mktemp -d)
export -n FIREBIRD_LOCK 2>/dev/null || true
unset FIREBIRD_LOCK

# The tests run on Brazil's time (every test's TZ, set in cmake/Quorel.cmake): the server must keep
# the same day, or a date the server writes (CURRENT_DATE) and the one a test expects differ
# between midnight and 3 a.m. UTC. A server running on another time zone is started again on it.
FUSO="America/Sao_Paulo"
pid=$(pgrep -x firebird | head -1 || true)
if [ -n "$pid" ] && ! tr '\0' '\n' < "/proc/$pid/environ" 2>/dev/null | grep -qx "TZ=$FUSO"; then
  if [ -x /etc/init.d/firebird3.0 ]; then
    /etc/init.d/firebird3.0 stop >/dev/null 2>&1 || true
  fi
  for _ in $(seq 1 50); do
    pgrep -x firebird >/dev/null 2>&1 || break
    sleep 0.2
  done
fi

if ! pgrep -x firebird >/dev/null 2>&1; then
  # The SYSDBA password of the server, set through the embedded engine (no server needed for it).
  tmp=$(mktemp -d)
  echo "CREATE DATABASE '$tmp/u.fdb' USER 'SYSDBA' PASSWORD 'x';" | FIREBIRD_LOCK=$ADMIN_LOCK isql-fb -q >/dev/null 2>&1 || true
  echo "CREATE OR ALTER USER SYSDBA PASSWORD '$SENHA' USING PLUGIN Srp; COMMIT;" \
    | FIREBIRD_LOCK=$ADMIN_LOCK isql-fb -q -user SYSDBA "$tmp/u.fdb" >/dev/null
  rm -rf "$tmp"
  # A lock folder left by an embedded run as root would keep the server from starting.
  if [ -d /tmp/firebird ]; then
    chown -R firebird:firebird /tmp/firebird 2>/dev/null || true
  fi
  chown firebird:firebird /var/lib/firebird/3.0/system/security3.fdb 2>/dev/null || true
fi
rm -rf "$ADMIN_LOCK"

mkdir -p "$PASTA"
chown firebird:firebird "$PASTA" 2>/dev/null || true
chmod 0777 "$PASTA"

if ! pgrep -x firebird >/dev/null 2>&1; then
  if [ -x /etc/init.d/firebird3.0 ]; then
    TZ="$FUSO" /etc/init.d/firebird3.0 start >/dev/null 2>&1 || true
  fi
fi
for _ in $(seq 1 50); do
  if echo 'SELECT 1 FROM RDB$DATABASE;' | isql-fb -q -user SYSDBA -password "$SENHA" "localhost:employee" >/dev/null 2>&1 \
     || (exec 3<>/dev/tcp/127.0.0.1/3050) 2>/dev/null; then
    break
  fi
  sleep 0.2
done
pgrep -x firebird >/dev/null 2>&1 || { echo "O servidor Firebird não iniciou." >&2; exit 1; }
