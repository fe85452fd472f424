#!/usr/bin/env bash
# Builds the fuzz targets (fuzz/fuzz_*.cpp) with clang in their own build folder and runs each
# for a bounded time, then prints the runs and findings of each.
#
#   bash scripts/fuzz.sh [seconds per target, default 30] [target names...]
#
# Inputs that crash are kept in <build>/achados/<target>-crash-*; turn each one into a unit test
# of the parser before fixing it. The corpus grows in <build>/corpus/<target> between runs.
set -uo pipefail
cd "$(dirname "$0")/.."
ROOT=$(pwd)
B="${QUOREL_FUZZ_BUILD_DIR:-$ROOT/build-fuzz}"
SEGUNDOS="${1:-30}"
shift || true
JOBS="${QUOREL_JOBS:-3}"

# What the fuzz build needs beyond the ordinary build: clang and its fuzzing runtime (the set-up
# installs both; a machine set up before then is told what to install).
falta=()
command -v clang-14 >/dev/null 2>&1 || falta+=(clang-14)
command -v clang++-14 >/dev/null 2>&1 || falta+=(clang-14)
compgen -G "/usr/lib/llvm-14/lib/clang/*/lib/linux/libclang_rt.fuzzer-x86_64.a" >/dev/null || falta+=(libclang-rt-14-dev)
if [ ${#falta[@]} -gt 0 ]; then
  echo "O build de fuzzing precisa de: $(printf '%s\n' "${falta[@]}" | sort -u | tr '\n' ' ')" >&2
  echo "Instale com: sudo apt-get install $(printf '%s\n' "${falta[@]}" | sort -u | tr '\n' ' ')(ou rode bash scripts/setup.sh)." >&2
  exit 2
fi

# The fuzz build is also the build without tests: a packager's configuration (QUOREL_TESTS=OFF)
# must configure the whole tree and build.
cmake -S . -B "$B" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_C_COMPILER=clang-14 -DCMAKE_CXX_COMPILER=clang++-14 \
  -DQUOREL_FUZZ=ON -DQUOREL_TESTS=OFF -DQUOREL_BENCH=OFF >/dev/null || exit 2
cmake --build "$B" --target fuzz -j "$JOBS" || exit 2

ALVOS=("$@")
if [ ${#ALVOS[@]} -eq 0 ]; then
  for f in fuzz/fuzz_*.cpp; do ALVOS+=("$(basename "$f" .cpp | sed 's/^fuzz_//')"); done
fi

export ASAN_OPTIONS="detect_leaks=1:abort_on_error=1:allocator_may_return_null=1"
export LSAN_OPTIONS="suppressions=$ROOT/scripts/lsan-fbclient.supp:print_suppressions=0"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
export QT_QPA_PLATFORM=offscreen

mkdir -p "$B/achados"
FALHAS=0
printf '%-10s %12s %10s %s\n' alvo execucoes segundos resultado > "$B/fuzz-resumo.txt"
for alvo in "${ALVOS[@]}"; do
  prog="$B/fuzz/fuzz_$alvo"
  corpus="$B/corpus/$alvo"
  mkdir -p "$corpus"
  extras=()
  [ -d "fuzz/sementes/$alvo" ] && extras+=("fuzz/sementes/$alvo")
  [ "$alvo" = leitor ] && extras+=("$ROOT/fixtures/xml"/*)
  log="$B/achados/$alvo.log"
  "$prog" -max_total_time="$SEGUNDOS" -max_len=65536 -timeout=10 -rss_limit_mb=2048 -print_final_stats=1 \
    -artifact_prefix="$B/achados/$alvo-" "$corpus" "${extras[@]}" >"$log" 2>&1
  rc=$?
  execucoes=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log" | tail -n1)
  tempo=$(sed -n 's/^Done [0-9]* runs in \([0-9]*\) second.*/\1/p' "$log" | tail -n1)
  if [ $rc -eq 0 ]; then
    r="ok"
  else
    r="FALHOU (veja $log)"
    FALHAS=$((FALHAS + 1))
  fi
  printf '%-10s %12s %10s %s\n' "$alvo" "${execucoes:-?}" "${tempo:-?}" "$r" >> "$B/fuzz-resumo.txt"
done
cat "$B/fuzz-resumo.txt"
[ "$FALHAS" -eq 0 ]
