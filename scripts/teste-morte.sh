#!/usr/bin/env bash
# Kill test: the first start on a new database is killed at random moments, then started again;
# every try must reach the end of start-up with the same schema as a database built without
# interruption.
#
#   bash scripts/teste-morte.sh [tentativas]        (default 12 per scenario)
#
# Scenarios (QUOREL_MORTE_CENARIOS, default "criacao inicio servidor", and "venda" when the test
# server is set):
#   criacao   the embedded creation (--criar-banco) is killed; a database left at the path must
#             already be whole; creating and starting again must succeed
#   inicio    the program's first start on an empty embedded database is killed (mid-migration)
#   servidor  a private Firebird server on port 3062 is killed while a client does its first
#             start; the server comes back and the client starts again
#   venda     the counter killed in the middle of a sale's closing and NFC-e, against the test
#             server and the tax-authority simulator (the pos test
#             NFCeTerminais.MortoNoMeioDoFechamentoERetomadoSemNadaPelaMetade with QUOREL_MORTES
#             set to the tries; needs QUOREL_TEST_FB_SERVER as for the test suite)
# After each scenario the script says where its kills landed: how many migrations the killed
# database had recorded (none, some, all of them); the sale scenario prints where each kill
# left the first sale.
# The private server has its own root, lock folder and port, so the shop's (or the test
# suite's) server on 3050 is never touched. Needs the program built (QUOREL_BUILD_DIR).
set -uo pipefail
cd "$(dirname "$0")/.."
ROOT=$(pwd)
BUILD="${QUOREL_BUILD_DIR:-$ROOT/build}"
BIN="$BUILD/bin/quorel"
TENTATIVAS="${1:-12}"
if [ -n "${QUOREL_TEST_FB_SERVER:-}" ]; then
  CENARIOS="${QUOREL_MORTE_CENARIOS:-criacao inicio servidor venda}"
else
  CENARIOS="${QUOREL_MORTE_CENARIOS:-criacao inicio servidor}"
fi
SENHA=masterkey
PORTA=3062
[ -x "$BIN" ] || { echo "Programa não encontrado: $BIN (compile antes)" >&2; exit 2; }

export QT_QPA_PLATFORM=offscreen
export FIREBIRD_LOCK="${FIREBIRD_LOCK:-/tmp/quorel-fb-lock}"
mkdir -p "$FIREBIRD_LOCK"
TRAB=$(mktemp -d /tmp/quorel-morte.XXXXXX)
chmod 0777 "$TRAB"
SERVIDOR_PID=""

terminar() {
  parar_servidor
  rm -rf "$TRAB"
}
trap terminar EXIT

# Random whole number of milliseconds in [0, $1).
aleatorio_ms() { echo $(( (RANDOM * 32768 + RANDOM) % $1 )); }
dormir_ms() { sleep "$(printf '%d.%03d' $(( $1 / 1000 )) $(( $1 % 1000 )))"; }
agora_ms() { date +%s%3N; }

banco_ini() { # pasta ip caminho
  printf '[BD]\nIP=%s\nPath=%s\nUsuario=SYSDBA\nSenha=%s\n' "$2" "$3" "$SENHA" > "$1/Banco.ini"
}

criar_vazio() { # alvo (caminho, ou servidor:caminho)
  echo "CREATE DATABASE '$1' USER 'SYSDBA' PASSWORD '$SENHA' PAGE_SIZE 16384 DEFAULT CHARACTER SET UTF8;" \
    | isql-fb -q >/dev/null 2>&1
}

# The schema as text, without what names the file.
esquema() { # alvo
  isql-fb -x -user SYSDBA -password "$SENHA" "$1" 2>&1 \
    | grep -v -e '^CREATE DATABASE' -e '^/\* CREATE DATABASE' -e '^SET SQL DIALECT' -e '^/\* Extract Database' \
              -e 'PAGE_SIZE' -e "$(basename "$1")"
}

# How many migrations a database has recorded ("sem banco" when there is none to open).
migracoes_gravadas() { # alvo
  local n
  n=$(echo "SELECT 'N=' || COUNT(*) FROM QUOREL_MIGRACOES;" \
      | isql-fb -q -user SYSDBA -password "$SENHA" "$1" 2>/dev/null | sed -n 's/.*N=\([0-9]*\).*/\1/p' | head -n 1)
  if [ -n "$n" ]; then echo "$n"; elif [ -f "${1#*:}" ] || [[ "$1" == *:* ]]; then echo 0; else echo "sem banco"; fi
}

# Where a kill landed, from the migrations the killed database had recorded.
declare -A ONDE=()
anotar_onde() { # cenario alvo
  local k
  k=$(migracoes_gravadas "$2")
  if [ "$k" = "sem banco" ]; then k="sem banco"
  elif [ "$k" -eq 0 ]; then k="nenhuma migração"
  elif [ "$k" -lt "$MIGRACOES" ]; then k="no meio das migrações"
  else k="depois das migrações"; fi
  ONDE["$1|$k"]=$(( ${ONDE["$1|$k"]:-0} + 1 ))
}
relatar_onde() { # cenario
  local chave
  for chave in "${!ONDE[@]}"; do
    [ "${chave%%|*}" = "$1" ] && echo "  onde as mortes caíram: ${chave#*|}: ${ONDE[$chave]}"
  done | sort
}

iniciar_ok() { # pasta -> 0 when start-up ends as it should
  timeout -s KILL 300 "$BIN" --home "$1" --sair-apos-iniciar >"$1/saida.txt" 2>&1 \
    && grep -q 'inicialização concluída' "$1/saida.txt"
}

# Runs a command in the background and kills it (SIGKILL) after a random share of its usual time.
matar_durante() { # limite_ms comando...
  local limite=$1; shift
  "$@" >/dev/null 2>&1 &
  local pid=$!
  dormir_ms "$(aleatorio_ms "$limite")"
  kill -9 "$pid" 2>/dev/null
  wait "$pid" 2>/dev/null
}

# --- private server ---------------------------------------------------------------------------
FBROOT="$TRAB/fbroot"
preparar_servidor() {
  mkdir -p "$FBROOT/lock"
  local base=/usr/lib/x86_64-linux-gnu/firebird/3.0
  # A real copy: the engine looks for its character-set module and plugins under its root,
  # and does not follow a linked folder there.
  cp -rL "$base"/databases.conf "$base"/firebird.msg "$base"/plugins "$base"/plugins.conf "$base"/intl "$FBROOT"/
  printf 'RemoteServicePort = %s\nSecurityDatabase = %s\nServerMode = Super\n' "$PORTA" "$FBROOT/security3.fdb" \
    > "$FBROOT/firebird.conf"
  # A security database of our own (a copy of the installed one) with the SYSDBA password set
  # through the embedded engine, as the set-up script does for the shared server.
  cp /var/lib/firebird/3.0/system/security3.fdb "$FBROOT/security3.fdb"
  echo "CREATE DATABASE '$FBROOT/u.fdb' USER 'SYSDBA' PASSWORD 'x';" \
    | FIREBIRD="$FBROOT" FIREBIRD_LOCK="$FBROOT/lock" isql-fb -q >/dev/null 2>&1
  echo "CREATE OR ALTER USER SYSDBA PASSWORD '$SENHA' USING PLUGIN Srp; COMMIT;" \
    | FIREBIRD="$FBROOT" FIREBIRD_LOCK="$FBROOT/lock" isql-fb -q -user SYSDBA "$FBROOT/u.fdb" >/dev/null 2>&1
}
iniciar_servidor() {
  FIREBIRD="$FBROOT" FIREBIRD_LOCK="$FBROOT/lock" setsid /usr/sbin/firebird >>"$FBROOT/log" 2>&1 &
  SERVIDOR_PID=$!
  for _ in $(seq 1 100); do
    (exec 3<>/dev/tcp/127.0.0.1/$PORTA) 2>/dev/null && return 0
    sleep 0.05
  done
  echo "O servidor Firebird particular não subiu" >&2
  return 1
}
parar_servidor() {
  if [ -n "$SERVIDOR_PID" ]; then
    kill -9 "$SERVIDOR_PID" 2>/dev/null
    wait "$SERVIDOR_PID" 2>/dev/null
    SERVIDOR_PID=""
  fi
}

# --- reference --------------------------------------------------------------------------------
REF="$TRAB/ref"
mkdir -p "$REF"
banco_ini "$REF" "" "$REF/DADOS.FDB"
criar_vazio "$REF/DADOS.FDB"
t0=$(agora_ms)
iniciar_ok "$REF" || { echo "O início de referência falhou:"; cat "$REF/saida.txt"; exit 1; }
DURACAO=$(( $(agora_ms) - t0 ))
esquema "$REF/DADOS.FDB" > "$REF/esquema.sql"
MIGRACOES=$(migracoes_gravadas "$REF/DADOS.FDB")
echo "Referência: primeiro início completo em ${DURACAO} ms, $(wc -l < "$REF/esquema.sql") linhas de esquema."

FALHAS=0
resultado() { # cenario tentativa ok? detalhe
  if [ "$3" = 1 ]; then
    echo "  $1 #$2: ok"
  else
    echo "  $1 #$2: FALHOU ($4)"
    FALHAS=$((FALHAS + 1))
  fi
}

confere() { # cenario i pasta alvo
  if ! iniciar_ok "$3"; then
    resultado "$1" "$2" 0 "início: $(tail -n 3 "$3/saida.txt" | tr '\n' ' ')"
    return
  fi
  if ! diff -q <(esquema "$4") "$REF/esquema.sql" >/dev/null; then
    esquema "$4" | diff - "$REF/esquema.sql" | head -n 5 > "$3/diferenca.txt"
    resultado "$1" "$2" 0 "esquema difere: $(tr '\n' ' ' < "$3/diferenca.txt")"
    return
  fi
  resultado "$1" "$2" 1
}

for cenario in $CENARIOS; do
  echo "== $cenario ($TENTATIVAS tentativas)"
  if [ "$cenario" = venda ]; then
    TESTES="$BUILD/pos/quorel_pos_tests"
    [ -x "$TESTES" ] || { echo "  FALHOU (testes do caixa não compilados: $TESTES)"; FALHAS=$((FALHAS + 1)); continue; }
    if QUOREL_MORTES="$TENTATIVAS" TZ=America/Sao_Paulo "$TESTES" \
         --gtest_filter='NFCeTerminais.MortoNoMeioDoFechamentoERetomadoSemNadaPelaMetade' >"$TRAB/venda.txt" 2>&1; then
      sed -n '/^mortes:/,/^\[/p' "$TRAB/venda.txt" | grep -v '^\[' | sed 's/^/  /'
      grep -q 'SKIPPED' "$TRAB/venda.txt" && echo "  (pulado: $(grep -m1 -A1 'Skipped' "$TRAB/venda.txt" | tail -n 1))"
      echo "  venda: ok"
    else
      tail -n 30 "$TRAB/venda.txt" | sed 's/^/  /'
      echo "  venda: FALHOU"
      FALHAS=$((FALHAS + 1))
    fi
    continue
  fi
  [ "$cenario" = servidor ] && { preparar_servidor; iniciar_servidor || exit 1; }
  for i in $(seq 1 "$TENTATIVAS"); do
    P="$TRAB/$cenario-$i"
    mkdir -p "$P"
    chmod 0777 "$P"
    case "$cenario" in
      criacao)
        banco_ini "$P" "" "$P/DADOS.FDB"
        matar_durante "$DURACAO" "$BIN" --home "$P" --criar-banco
        anotar_onde "$cenario" "$P/DADOS.FDB"
        if [ -f "$P/DADOS.FDB" ] && ! diff -q <(esquema "$P/DADOS.FDB") "$REF/esquema.sql" >/dev/null; then
          resultado "$cenario" "$i" 0 "um banco incompleto ficou no caminho"
          continue
        fi
        if [ ! -f "$P/DADOS.FDB" ] && ! "$BIN" --home "$P" --criar-banco >"$P/criar.txt" 2>&1; then
          resultado "$cenario" "$i" 0 "criar de novo: $(cat "$P/criar.txt")"
          continue
        fi
        confere "$cenario" "$i" "$P" "$P/DADOS.FDB"
        ;;
      inicio)
        banco_ini "$P" "" "$P/DADOS.FDB"
        criar_vazio "$P/DADOS.FDB"
        matar_durante "$DURACAO" "$BIN" --home "$P" --sair-apos-iniciar
        anotar_onde "$cenario" "$P/DADOS.FDB"
        confere "$cenario" "$i" "$P" "$P/DADOS.FDB"
        ;;
      servidor)
        ALVO="localhost/$PORTA:$P/DADOS.FDB"
        banco_ini "$P" "localhost/$PORTA" "$P/DADOS.FDB"
        criar_vazio "$ALVO"
        # The client starts; the server is killed under it at a random moment.
        "$BIN" --home "$P" --sair-apos-iniciar >/dev/null 2>&1 &
        cliente=$!
        dormir_ms "$(aleatorio_ms "$DURACAO")"
        parar_servidor
        kill -9 "$cliente" 2>/dev/null
        wait "$cliente" 2>/dev/null
        iniciar_servidor || exit 1
        anotar_onde "$cenario" "$ALVO"
        confere "$cenario" "$i" "$P" "$ALVO"
        ;;
    esac
  done
  [ "$cenario" = servidor ] && parar_servidor
  relatar_onde "$cenario"
done

echo "== $FALHAS falha(s)"
[ "$FALHAS" -eq 0 ]
