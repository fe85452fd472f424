#!/usr/bin/env bash
# Builds Quorel and runs every test: first on the embedded engine, then the database tests again
# against a Firebird server on loopback (several terminals sharing one server).
set -euo pipefail
cd "$(dirname "$0")/.."
ROOT=$(pwd)
BUILD="${QUOREL_BUILD_DIR:-$ROOT/build}"
JOBS="${QUOREL_JOBS:-$(nproc)}"

bash scripts/setup.sh

export CCACHE_DIR="${CCACHE_DIR:-$HOME/.cache/ccache}"
cmake -S . -B "$BUILD" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$BUILD" -j "$JOBS"

# The embedded engine keeps its lock files apart from the server's.
export FIREBIRD_LOCK="${FIREBIRD_LOCK:-/tmp/quorel-fb-lock}"
mkdir -p "$FIREBIRD_LOCK"

echo "== Testes (banco embarcado)"
ctest --test-dir "$BUILD" -j "$JOBS" --output-on-failure --timeout 300

echo "== Testes de banco de dados no servidor Firebird (localhost)"
bash scripts/firebird-servidor.sh
QUOREL_TEST_FB_SERVER=localhost QUOREL_TEST_FB_DIR=/var/lib/quorel-testes \
QUOREL_TEST_FB_PASSWORD=masterkey \
  ctest --test-dir "$BUILD" -j "$JOBS" -L database --output-on-failure --timeout 300
