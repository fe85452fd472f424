#!/usr/bin/env bash
# Runs a command (the test suites) seeing only what the project may use: the system's folders, the
# checkout, its build folder and the temporary folder. It runs in a mount namespace of its own where
# every other top-level folder (the one holding the checkout included) is covered by an empty,
# read-only tmpfs, with the checkout and the build folder mounted back at their own paths. A test,
# tool or script that opens a path outside then gets "no such file" (or "read-only file system")
# and fails with that path in its message; after the run the output is searched for such paths
# and each one is named.
#
# Usage: scripts/isolado.sh COMMAND [ARG...]   (QUOREL_BUILD_DIR names the build folder when it is
# not build/ in the checkout). As root it uses a plain mount namespace; otherwise a user namespace
# mapping the caller to root inside it.
set -euo pipefail

ROOT_DADO=$(cd "$(dirname "$0")/.." && pwd -L)
ROOT=$(realpath "$ROOT_DADO")
BUILD_DADO="${QUOREL_BUILD_DIR:-$ROOT_DADO/build}"
BUILD=$(realpath -m "$BUILD_DADO")
TEMPORARIA=$(realpath "${TMPDIR:-/tmp}")

if [ -z "${QUOREL_ISOLADO_DENTRO:-}" ]; then
  [ $# -gt 0 ] || { echo "uso: scripts/isolado.sh COMANDO [ARG...]" >&2; exit 2; }
  SAIDA=$(mktemp "$TEMPORARIA/quorel-isolado.XXXXXX")
  trap 'rm -f "$SAIDA"' EXIT
  if [ "$(id -u)" = 0 ]; then
    entrar=(unshare --mount --propagation private)
  else
    entrar=(unshare --user --map-root-user --mount --propagation private)
  fi
  codigo=0
  QUOREL_ISOLADO_DENTRO="$SAIDA" "${entrar[@]}" bash "$0" "$@" 2>&1 | tee -a "$SAIDA" || codigo=${PIPESTATUS[0]}
  # The folders that were hidden (written by the inner run on its first line of the file).
  ocultos=$(sed -n 's/^quorel-isolado-ocultos: //p' "$SAIDA" | head -n1)
  if [ -z "$ocultos" ] && [ "$codigo" -ne 0 ]; then
    echo "FALHOU: o isolamento dos testes não pôde ser montado (scripts/isolado.sh)." >&2
    exit "$codigo"
  fi
  # The project's own folders under every name they go by: the real path and the path as the
  # caller wrote it (ctest prints the build folder as given, through any symbolic link on the way).
  proprios=$(printf '%s\n' "$ROOT" "$BUILD" "$TEMPORARIA" "$ROOT_DADO" "$BUILD_DADO" "${TMPDIR:-/tmp}" \
    | sed '/^$/d; /^\/$/d' | sort -u)
  fora=""
  for o in $ocultos; do
    while IFS= read -r caminho; do
      [ -n "$caminho" ] || continue
      nosso=0
      # Compared as written and as the real path it names (through any symbolic link).
      real=$(realpath -m -- "$caminho" 2>/dev/null || printf '%s' "$caminho")
      while IFS= read -r p; do
        for c in "$caminho" "$real"; do
          [[ "$c" == "$p" || "$c" == "$p"/* ]] && { nosso=1; break 2; }
        done
      done <<< "$proprios"
      [ "$nosso" = 1 ] || fora+="$caminho"$'\n'
    # ctest's own lines name the build folder it was handed, which is the project's by
    # construction; what the tests print is what is searched.
    done < <(grep -avE '^(Internal ctest changing into directory: |Test project )' "$SAIDA" \
               | grep -aoE "$o/[^[:space:]\"'\`),;:]*" || true)
  done
  fora=$(printf '%s' "$fora" | sed '/^$/d' | sort -u)
  if [ -n "$fora" ]; then
    echo "FALHOU: caminhos fora do projeto procurados durante os testes:" >&2
    while IFS= read -r caminho; do
      # The first line that named it, so the test behind it can be found.
      printf '  %s\n    em: %s\n' "$caminho" "$(grep -aF -m1 -- "$caminho" "$SAIDA" | cut -c1-200)" >&2
    done <<< "$fora"
    echo "  (pastas ocultas: $ocultos; pastas do projeto: $(printf '%s ' $proprios))" >&2
    [ "$codigo" -ne 0 ] || codigo=1
  fi
  exit "$codigo"
fi

# Inside the namespace.
SAIDA="$QUOREL_ISOLADO_DENTRO"
unset QUOREL_ISOLADO_DENTRO
SISTEMA=" bin boot dev etc lib lib32 lib64 libx32 proc run sbin sys tmp usr var "

# What stays visible where it is: the checkout, the build folder and the temporary folder (a
# folder kept inside another kept one needs nothing of its own).
manter=()
for k in "$ROOT" "$BUILD" "$TEMPORARIA"; do
  dentro=0
  for m in "$ROOT" "$BUILD" "$TEMPORARIA"; do
    [ "$m" != "$k" ] && [[ "$k" == "$m"/* ]] && dentro=1
  done
  [ "$dentro" = 1 ] || manter+=("$k")
done

# Where the kept folders wait while the tmpfs covers them: outside every folder that gets hidden.
for e in /dev/shm /run "$TEMPORARIA"; do
  [ -d "$e" ] && [ -w "$e" ] && break
done
ESTAGIO=$(mktemp -d "$e/quorel-estagio.XXXXXX")
ocultar() {
  local alvo="$1" i=0 k
  local guardados=()
  for k in "${manter[@]}"; do
    if [[ "$k" == "$alvo"/* ]]; then
      mkdir -p "$ESTAGIO/$i"
      mount --rbind "$k" "$ESTAGIO/$i"
      guardados+=("$k")
      i=$((i + 1))
    fi
  done
  mount -t tmpfs -o mode=0755,size=1m quorel-isolamento "$alvo"
  i=0
  for k in "${guardados[@]}"; do
    mkdir -p "$k"
    mount --move "$ESTAGIO/$i" "$k"
    i=$((i + 1))
  done
  mount -o remount,ro "$alvo"
}

ocultos=()
for d in /*; do
  [ -d "$d" ] && [ ! -L "$d" ] || continue
  case "$SISTEMA" in *" ${d#/} "*) continue ;; esac
  ocultar "$d"
  ocultos+=("$d")
done
# The checkout's own neighbours, when the checkout sits deeper in a system folder (/usr/src/x):
# its parent is hidden too, unless that parent is the temporary folder or a top-level one.
PAI=$(dirname "$ROOT")
pai_oculto=0
for o in "${ocultos[@]}"; do [[ "$PAI" == "$o" || "$PAI" == "$o"/* ]] && pai_oculto=1; done
if [ "$pai_oculto" = 0 ] && [ "$PAI" != / ] && [ "$(dirname "$PAI")" != / ] && [ "$PAI" != "$TEMPORARIA" ]; then
  ocultar "$PAI"
  ocultos+=("$PAI")
  pai_oculto=1
fi
rmdir "$ESTAGIO"/* 2>/dev/null || true
rmdir "$ESTAGIO"
echo "quorel-isolado-ocultos: ${ocultos[*]}" >> "$SAIDA"

# The proof that the neighbours are gone: the checkout's parent shows the checkout alone (and the
# temporary folder, when it is kept there).
if [ "$pai_oculto" = 1 ]; then
  vizinhos=$(ls -A "$PAI" | grep -vxF -e "$(basename "$ROOT")" -e "$(basename "$TEMPORARIA")" || true)
  if [ -n "$vizinhos" ]; then
    echo "FALHOU: o isolamento deixou à vista, ao lado do projeto: $vizinhos" >&2
    exit 1
  fi
fi

# A home folder and a search path of their own: programs installed under someone's home folder
# are outside the project too.
export HOME="$TEMPORARIA/quorel-home-$$"
mkdir -p "$HOME"
caminho=""
IFS=: read -ra partes <<< "$PATH"
for p in "${partes[@]}"; do
  [ -d "$p" ] || continue
  case ":$caminho:" in *":$p:"*) continue ;; esac
  caminho="${caminho:+$caminho:}$p"
done
export PATH="$caminho"
codigo=0
"$@" || codigo=$?
rm -rf "$HOME"
exit "$codigo"
