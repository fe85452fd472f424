#!/usr/bin/env bash
# Builds Quorel and runs every test: first on the embedded engine, then the database tests again
# against a Firebird server on loopback (several terminals sharing one server). Both suites always
# run; both summaries are printed at the end, and the command fails when either failed.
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
# The set-up above installed every outside judge: a test that finds one missing fails instead of
# skipping itself.
export QUOREL_JUIZES_OBRIGATORIOS=1

RESUMOS=$(mktemp -d)
trap 'rm -rf "$RESUMOS"' EXIT

# Runs one suite, its output shown as it goes and kept for the summary; returns ctest's code. The
# suite sees only the system's folders, the checkout, the build folder and the temporary folder
# (scripts/isolado.sh): a test that reads anything beside the checkout fails, and the paths it
# looked for are named at the end of the suite's output.
rodar() {
  local nome="$1"; shift
  local codigo=0
  bash scripts/isolado.sh ctest --test-dir "$BUILD" -j "$JOBS" --output-on-failure --timeout 300 "$@" 2>&1 \
    | tee "$RESUMOS/$nome.log" || codigo=$?
  return "$codigo"
}

# The lines of ctest's own summary: the counts, the failed tests and the total time.
resumo() {
  sed -n '/tests passed, /,$p' "$RESUMOS/$1.log"
}

echo "== Testes (banco embarcado)"
embarcado=0
rodar embarcado || embarcado=$?

echo "== Testes de banco de dados no servidor Firebird (localhost)"
servidor=0
if QUOREL_TEST_FB_DIR=/var/lib/quorel-testes bash scripts/firebird-servidor.sh; then
  QUOREL_TEST_FB_SERVER=localhost QUOREL_TEST_FB_DIR=/var/lib/quorel-testes \
  QUOREL_TEST_FB_PASSWORD=masterkey \
    rodar servidor -L database || servidor=$?
else
  servidor=$?
  echo "O servidor Firebird não pôde ser iniciado (scripts/firebird-servidor.sh, código $servidor)." \
    > "$RESUMOS/servidor.log"
fi

# The fuzz targets, built with clang in a folder of their own with QUOREL_TESTS=OFF (so the build
# without tests is proved too), each run for a few seconds from its seed corpus: neither the
# fuzz build nor a target can rot unseen. QUOREL_FUZZ_SEGUNDOS=0 skips it.
echo "== Fuzzing (clang, ${QUOREL_FUZZ_SEGUNDOS:-3} s por alvo)"
fuzz=0
if [ "${QUOREL_FUZZ_SEGUNDOS:-3}" != 0 ]; then
  QUOREL_JOBS="$JOBS" bash scripts/fuzz.sh "${QUOREL_FUZZ_SEGUNDOS:-3}" > "$RESUMOS/fuzz.log" 2>&1 || fuzz=$?
  tail -n 20 "$RESUMOS/fuzz.log"
fi

echo
echo "== Resumo: banco embarcado"
resumo embarcado
[ "$embarcado" -eq 0 ] || [ -n "$(resumo embarcado)" ] || tail -5 "$RESUMOS/embarcado.log"
echo "== Resumo: servidor Firebird (localhost)"
resumo servidor
[ "$servidor" -eq 0 ] || [ -n "$(resumo servidor)" ] || tail -5 "$RESUMOS/servidor.log"

echo "== Resumo: fuzzing"
if [ "${QUOREL_FUZZ_SEGUNDOS:-3}" = 0 ]; then
  echo "(não rodado: QUOREL_FUZZ_SEGUNDOS=0)"
else
  sed -n '/^alvo /,$p' "$RESUMOS/fuzz.log"
  [ "$fuzz" -eq 0 ] || tail -5 "$RESUMOS/fuzz.log"
fi

if [ "$embarcado" -ne 0 ] || [ "$servidor" -ne 0 ] || [ "$fuzz" -ne 0 ]; then
  echo "FALHOU: banco embarcado (código $embarcado), servidor Firebird (código $servidor), fuzzing (código $fuzz)."
  exit 1
fi
echo "Todos os testes passaram nas duas rodadas, e os alvos de fuzzing também."
