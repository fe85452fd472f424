#!/usr/bin/env bash
# The test command's isolation (scripts/isolado.sh) on a small tree of its own: a checkout, a
# temporary folder and a neighbour folder beside them. What the checkout holds is read; the
# neighbour is not there, writing beside the checkout is refused, and the run fails naming the
# path it looked for.
set -uo pipefail
AQUI=$(cd "$(dirname "$0")/../.." && pwd)
T=$(mktemp -d)
trap 'rm -rf "$T"' EXIT
mkdir -p "$T/proj/scripts" "$T/tmp" "$T/vizinho"
cp "$AQUI/scripts/isolado.sh" "$T/proj/scripts/"
echo proprio > "$T/proj/dado.txt"
echo alheio > "$T/vizinho/dado.txt"
falhas=0
falhou() { echo "FALHA: $*"; falhas=$((falhas + 1)); }
isolado() { TMPDIR="$T/tmp" QUOREL_BUILD_DIR="$T/proj/build" bash "$T/proj/scripts/isolado.sh" "$@" 2>&1; }

saida=$(isolado cat "$T/proj/dado.txt") || falhou "ler o próprio projeto falhou: $saida"
[ "$(head -n1 <<< "$saida")" = proprio ] || falhou "o conteúdo do projeto não veio: $saida"

saida=$(isolado bash -c 'echo x > "$TMPDIR/escrito" && cat "$TMPDIR/escrito"') || falhou "a pasta temporária não foi usável: $saida"

if saida=$(isolado cat "$T/vizinho/dado.txt"); then falhou "o vizinho foi lido: $saida"; fi
grep -q alheio <<< "$saida" && falhou "o conteúdo do vizinho apareceu"
grep -qF "FALHOU: caminhos fora do projeto" <<< "$saida" || falhou "a falha não foi anunciada: $saida"
grep -qxF "  $T/vizinho/dado.txt" <<< "$saida" || falhou "o caminho não foi nomeado: $saida"

if saida=$(isolado bash -c "ls -A '$T'; touch '$T/novo'"); then falhou "escrever ao lado do projeto passou: $saida"; fi
[ ! -e "$T/novo" ] || falhou "o arquivo foi criado ao lado do projeto"
grep -qx vizinho <<< "$saida" && falhou "a pasta vizinha ficou à vista: $saida"

# The home folder is one of the run's own: a file in the caller's home is not reached.
if [ -d "$HOME" ] && [[ "$HOME" != "$T"/* ]] && [ "$HOME" != / ]; then
  case "$HOME" in /tmp|/tmp/*|/usr|/usr/*|/var|/var/*|/etc|/etc/*) ;;
  *) if saida=$(isolado ls -A "$HOME/"); then [ -z "$(head -n1 <<< "$saida")" ] || falhou "a pasta pessoal ficou à vista: $saida"; fi ;;
  esac
fi

[ "$falhas" = 0 ] && echo "isolamento: ok"
exit "$falhas"
