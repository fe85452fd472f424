#!/usr/bin/env bash
# Checks that C++ files are in the house style of .clang-format. With no argument it checks
# every tracked file (a few seconds): the whole tree was formatted once, so every change is
# held to it. With --desde REF it checks only the files changed since REF, as a hook would.
# --corrigir rewrites the files instead of reporting them.
set -euo pipefail
cd "$(dirname "$0")/.."
FORMATADOR="${QUOREL_CLANG_FORMAT:-clang-format-14}"
if ! command -v "$FORMATADOR" >/dev/null; then
  echo "$FORMATADOR não encontrado: instale-o (scripts/setup.sh o instala)." >&2
  exit 2
fi
corrigir=0
desde=""
while [ $# -gt 0 ]; do
  case "$1" in
    --corrigir) corrigir=1 ;;
    --desde) desde="$2"; shift ;;
    *) echo "uso: $0 [--desde REF] [--corrigir]" >&2; exit 2 ;;
  esac
  shift
done
if [ -n "$desde" ]; then
  mapfile -t arquivos < <({ git diff --name-only --diff-filter=d "$desde" -- '*.cpp' '*.h';
                            git ls-files --others --exclude-standard -- '*.cpp' '*.h'; } | sort -u)
elif git rev-parse --is-inside-work-tree >/dev/null 2>&1; then
  mapfile -t arquivos < <(git ls-files -- '*.cpp' '*.h')
else
  # A copy without its history: every source beside the build folders.
  mapfile -t arquivos < <(find . -path './build*' -prune -o \( -name '*.cpp' -o -name '*.h' \) -print | sed 's|^\./||' | sort)
fi
[ "${#arquivos[@]}" -gt 0 ] || { echo "Nenhum arquivo C++ a conferir."; exit 0; }
if [ "$corrigir" = 1 ]; then
  printf '%s\0' "${arquivos[@]}" | xargs -0 -P "$(nproc)" -n 40 "$FORMATADOR" -i
  echo "${#arquivos[@]} arquivos no formato da casa."
  exit 0
fi
fora=$(printf '%s\0' "${arquivos[@]}" | xargs -0 -P "$(nproc)" -n 40 "$FORMATADOR" --dry-run 2>&1 \
         | sed -n 's/^\([^:]*\):[0-9]*:[0-9]*: \(warning\|error\): code should be clang-formatted.*/\1/p' | sort -u)
if [ -n "$fora" ]; then
  echo "Fora do formato da casa (.clang-format); corrija com: bash scripts/formato.sh --corrigir"
  echo "$fora"
  exit 1
fi
echo "${#arquivos[@]} arquivos conferidos: todos no formato da casa."
