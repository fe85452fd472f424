#!/usr/bin/env bash
# A shop's month, simulated: the counter terminals and the back office of one shop on a private
# Firebird server on loopback, with the tax-authority simulator of the shared tools as the
# authority, day after day of a calendar month, each day on its own date; at the month's end the
# month's SPED Fiscal, EFD-Contribuições and Sintegra files, and a checker that rebuilds the books
# from the processes' ledgers and the authority's records and compares them with the database and
# the files (build/bin/quorel_dia_de_loja, program/dia/).
#
#   bash scripts/mes-de-loja.sh [dias] [vendas-por-dia]           (defaults 30 and 200)
#
# The month simulated is the last calendar month with at least `dias` days that ended before
# today: day d runs on its d-th day (its clock moved back with libfaketime for the server, the
# simulator and every process of the shop), the tax files are written on the first day of the
# next month.
#
# Environment:
#   QUOREL_MES_SEMENTE     the seed (printed at the start; the same seed draws the same month)
#   QUOREL_MES_TERMINAIS   counter terminals (default 4); the day's sales are shared among them
#   QUOREL_MES_RETAGUARDA  0 = no back office (the counter only)
#   QUOREL_MES_FALHAS      0 = a month without faults (default 1)
#   QUOREL_MES_MORTES      kills of each terminal a day (default 1, 2 from 40 sales a terminal)
#   QUOREL_MES_QUEDAS      simulator outages a day (default 1, 2 from 40 sales a terminal)
#   QUOREL_MES_PORTA       the private server's port (default a free one from 3071 to 3099; never
#                          3050, the shop's; a port in use is refused)
#   QUOREL_MES_BANCO       where the database is created (default inside the run's folder); a file
#                          that already exists there is refused
#   QUOREL_MES_PASTA       the run's folder (must not exist; kept at the end): ledgers, database,
#                          simulator's state, files, the checker's table
#   QUOREL_MES_LIMITE      seconds a day may take before the month is stopped as failed
#   QUOREL_MES_MANTER      1 = keep the run's folder also on success
#   QUOREL_MES_SEM         operations left out (comma-separated ledger names of the back office's
#                          operations, e.g. recalculo-estoque, or "repagamento-diferente": a sale
#                          taken up after a kill paid as it was first): those whose fault is known
#                          and still open
#   QUOREL_MES_SEGURAR     checks held back (comma-separated names of the checker's table): their
#                          differences are shown and do not fail the run (a fault known and open)
#   QUOREL_MES_EXIGE_SERVIDOR  set by CTest: without QUOREL_TEST_FB_SERVER (the embedded-engine
#                          suite) the run is skipped with code 77; the server suite runs it
#
# Faults, drawn from the seed, each day: the simulator out of service (connections refused),
# holding requests without an answer, answering HTTP 500 or a body that is not XML, each for a
# stretch of the day's sales (so every outage announced runs inside the day); each terminal killed
# with SIGKILL at random sales and started again; the back office killed in the middle of an
# operation and started again; the Firebird server stopped once under load and started again.
# Everything the script started is stopped when it ends, fails or is interrupted. Traffic stays on
# loopback.
set -uo pipefail
cd "$(dirname "$0")/.."
ROOT=$(pwd)
DIAS="${1:-30}"
VENDAS_DIA="${2:-200}"
TERMINAIS="${QUOREL_MES_TERMINAIS:-4}"

[[ "$DIAS" =~ ^[0-9]+$ ]] && [ "$DIAS" -ge 1 ] && [ "$DIAS" -le 31 ] \
  || { echo "Número de dias inválido: '$DIAS' (de 1 a 31)." >&2; exit 2; }
[[ "$VENDAS_DIA" =~ ^[0-9]+$ ]] && [ "$VENDAS_DIA" -ge 1 ] && [ "$VENDAS_DIA" -le 20000 ] \
  || { echo "Número de vendas por dia inválido: '$VENDAS_DIA' (de 1 a 20000)." >&2; exit 2; }
[[ "$TERMINAIS" =~ ^[0-9]+$ ]] && [ "$TERMINAIS" -ge 1 ] && [ "$TERMINAIS" -le 16 ] \
  || { echo "Número de terminais inválido: '$TERMINAIS' (de 1 a 16)." >&2; exit 2; }

if [ -n "${QUOREL_MES_EXIGE_SERVIDOR:-}" ] && [ -z "${QUOREL_TEST_FB_SERVER:-}" ]; then
  echo "Mês de loja pulado: roda com os testes do servidor Firebird (QUOREL_TEST_FB_SERVER)."
  exit 77
fi

export TZ=America/Sao_Paulo

BUILD="${QUOREL_BUILD_DIR:-$ROOT/build}"
BIN="$BUILD/bin/quorel_dia_de_loja"
SIM="$ROOT/tools/sefaz-sim/sefaz-sim"
SCHEMAS="$ROOT/fiscal/schemas/nfe"
FAKETIME_LIB="${QUOREL_FAKETIME_LIB:-/usr/lib/x86_64-linux-gnu/faketime/libfaketimeMT.so.1}"
SENHA=masterkey
PORTA="${QUOREL_MES_PORTA:-}"
CNPJ=06157250000116
CSC=A1B2C3D4E5F60718293A4B5C6D7E8F901234
FALHAS_LIGADAS="${QUOREL_MES_FALHAS:-1}"
RETAGUARDA_LIGADA="${QUOREL_MES_RETAGUARDA:-1}"
VENDAS=$(( (VENDAS_DIA + TERMINAIS - 1) / TERMINAIS )) # per terminal and day
LIMITE="${QUOREL_MES_LIMITE:-$(( 180 + TERMINAIS * VENDAS * 3 / 2 ))}"
SEMENTE="${QUOREL_MES_SEMENTE:-$(( (RANDOM << 15 | RANDOM) % 1000000 ))}"
SEGURAR="${QUOREL_MES_SEGURAR:-}"
MORTES_POR_TERMINAL="${QUOREL_MES_MORTES:-$(( VENDAS >= 40 ? 2 : 1 ))}"
QUEDAS_POR_DIA="${QUOREL_MES_QUEDAS:-$(( VENDAS >= 40 ? 2 : 1 ))}"
[[ "$MORTES_POR_TERMINAL" =~ ^[0-9]+$ ]] && [ "$MORTES_POR_TERMINAL" -le 20 ] \
  || { echo "QUOREL_MES_MORTES inválido: '$MORTES_POR_TERMINAL' (de 0 a 20)." >&2; exit 2; }
[[ "$QUEDAS_POR_DIA" =~ ^[0-9]+$ ]] && [ "$QUEDAS_POR_DIA" -ge 1 ] && [ "$QUEDAS_POR_DIA" -le 20 ] \
  || { echo "QUOREL_MES_QUEDAS inválido: '$QUEDAS_POR_DIA' (de 1 a 20)." >&2; exit 2; }
SEM="${QUOREL_MES_SEM:-}"

[ -x "$BIN" ] || { echo "Programa não encontrado: $BIN (compile o alvo quorel_dia_de_loja)." >&2; exit 2; }
[ -x "$SIM" ] || { echo "Simulador da SEFAZ não encontrado: $SIM." >&2; exit 2; }
[ -x /usr/sbin/firebird ] || { echo "Servidor Firebird não instalado (/usr/sbin/firebird)." >&2; exit 2; }
[ -f "$FAKETIME_LIB" ] || { echo "libfaketime não encontrada ($FAKETIME_LIB): rode scripts/setup.sh (pacote faketime)." >&2; exit 2; }
for prog in curl python3 isql-fb gfix setsid; do
  command -v "$prog" >/dev/null 2>&1 || { echo "Falta o programa $prog: rode scripts/setup.sh." >&2; exit 2; }
done

# --- the month's dates ---------------------------------------------------------------------------
# The last month with at least DIAS days that ended before today.
read -r MES_INICIO MES_DIAS < <(python3 - "$DIAS" <<'EOF'
import datetime, sys
dias = int(sys.argv[1])
hoje = datetime.date.today()
m = hoje.replace(day=1)
while True:
    fim = m - datetime.timedelta(days=1)
    ini = fim.replace(day=1)
    if fim.day >= dias:
        print(ini.isoformat(), fim.day)
        break
    m = ini
EOF
)
data_do_dia() { date -d "$MES_INICIO + $(( $1 - 1 )) days" +%Y-%m-%d; }
MES_SEGUINTE=$(date -d "$MES_INICIO + $MES_DIAS days" +%Y-%m-%d)

# --- what is ours ----------------------------------------------------------------------------------
porta_livre() { ! (exec 3<>"/dev/tcp/127.0.0.1/$1") 2>/dev/null; }
PORTA_ESCOLHIDA=0
if [ -z "$PORTA" ]; then
  # Runs started together (the day's and the month's tests) start their search at different ports;
  # one that still meets another's server on its port moves on (iniciar_servidor).
  PORTA_ESCOLHIDA=1
  inicio=$(( $$ % 29 ))
  for i in $(seq 0 28); do
    p=$(( 3071 + (inicio + i) % 29 ))
    porta_livre "$p" && { PORTA=$p; break; }
  done
  [ -n "$PORTA" ] || { echo "Nenhuma porta livre entre 3071 e 3099 para o servidor particular." >&2; exit 2; }
fi
[[ "$PORTA" =~ ^[0-9]+$ ]] && [ "$PORTA" -ge 1024 ] && [ "$PORTA" -le 65535 ] \
  || { echo "Porta inválida: '$PORTA'." >&2; exit 2; }
if [ "$PORTA" = 3050 ]; then
  echo "Recusado: a porta 3050 é a do servidor Firebird da loja (ou dos testes); o mês de loja usa um servidor particular numa porta própria." >&2
  exit 2
fi
if ! porta_livre "$PORTA"; then
  echo "Recusado: a porta $PORTA já está em uso por outro processo; o mês de loja só fala com o servidor que ele mesmo inicia." >&2
  exit 2
fi
if [ -n "${QUOREL_MES_BANCO:-}" ]; then
  if [ -e "$QUOREL_MES_BANCO" ]; then
    echo "Recusado: o banco $QUOREL_MES_BANCO já existe; o mês de loja só usa um banco que ele mesmo cria." >&2
    exit 2
  fi
  [ -d "$(dirname "$QUOREL_MES_BANCO")" ] || { echo "Pasta do banco não existe: $(dirname "$QUOREL_MES_BANCO")." >&2; exit 2; }
fi

# A short folder in lower case: the terminals' printer ports hold 50 characters and are lower-cased.
TRAB=""
if [ -n "${QUOREL_MES_PASTA:-}" ]; then
  if [ -e "$QUOREL_MES_PASTA" ]; then
    echo "Recusado: a pasta $QUOREL_MES_PASTA já existe; o mês de loja só usa uma pasta que ele mesmo cria." >&2
    exit 2
  fi
  mkdir -p "$QUOREL_MES_PASTA" || exit 1
  TRAB=$(cd "$QUOREL_MES_PASTA" && pwd)
  QUOREL_MES_MANTER=1
  # The printers' ports: a short lower-case folder of its own.
  SAIDA_CURTA="/tmp/qml.$(tr -dc 'a-z0-9' < /dev/urandom | head -c 8)"
else
  for _ in 1 2 3 4 5; do
    c="/tmp/qml.$(tr -dc 'a-z0-9' < /dev/urandom | head -c 8)"
    mkdir "$c" 2>/dev/null && { TRAB=$c; break; }
  done
  [ -n "$TRAB" ] || { echo "Não foi possível criar a pasta da rodada em /tmp." >&2; exit 1; }
  SAIDA_CURTA="$TRAB/s"
fi
chmod 0777 "$TRAB"
mkdir -p "$SAIDA_CURTA" "$TRAB/razoes"
BANCO="${QUOREL_MES_BANCO:-$TRAB/MES.FDB}"
FBROOT="$TRAB/fb"
# Every client of the run (terminals, back office, checker) keeps the Firebird library's lock files
# in the run's own folder: a shared lock folder emptied by someone else mid-month fails every login.
export FIREBIRD_LOCK="$FBROOT/lock"
SERVIDOR_PID=""
SIM_PID=""
RET_PID=""
declare -A TPID=()
OK=0

terminar() {
  local n
  for n in "${!TPID[@]}"; do
    [ -n "${TPID[$n]}" ] && kill -9 "${TPID[$n]}" 2>/dev/null && wait "${TPID[$n]}" 2>/dev/null
  done
  [ -n "$RET_PID" ] && kill -9 "$RET_PID" 2>/dev/null && wait "$RET_PID" 2>/dev/null
  parar_simulador
  parar_servidor
  if [ "$OK" = 1 ] && [ -z "${QUOREL_MES_MANTER:-}" ]; then
    rm -rf "$TRAB"
    [ -n "${QUOREL_MES_BANCO:-}" ] && rm -f "$QUOREL_MES_BANCO"
  else
    echo "Pasta da rodada (razões, banco, arquivos): $TRAB"
  fi
  [ "$SAIDA_CURTA" != "$TRAB/s" ] && rm -rf "$SAIDA_CURTA"
}
trap terminar EXIT
trap 'echo "Interrompido."; exit 130' INT TERM

agora() { date +%s; }
log() { echo "[$(date +%H:%M:%S)] $*"; }

# The clock of a simulated day: every process started for it runs this many seconds in the past,
# so all of them (server, simulator, terminals, back office) read the same time, beginning at
# 08:00 of the day.
# NO_DIA is put before a command: `env` with the day's clock, which then becomes the command itself
# (a background job's pid is then the program's own, and a kill reaches it). The clock is a file
# every process of the shop reads (at most a second late): moving it to the next day moves the
# server and the simulator too, without starting them again.
RELOGIO="$TRAB/relogio"
NO_DIA=(env FAKETIME_TIMESTAMP_FILE="$RELOGIO" FAKETIME_CACHE_DURATION=1 FAKETIME_DONT_FAKE_MONOTONIC=1 LD_PRELOAD="$FAKETIME_LIB")
# The simulator (Python) sleeps on the monotonic clock with absolute deadlines: its monotonic
# clock is moved with the rest, or its sleeps fail.
NO_DIA_SIM=(env FAKETIME_TIMESTAMP_FILE="$RELOGIO" FAKETIME_CACHE_DURATION=1 LD_PRELOAD="$FAKETIME_LIB")
relogio_do_dia() { # YYYY-MM-DD
  local desvio
  desvio=$(( $(date -d "$1 08:00:00" +%s) - $(agora) ))
  echo "$desvio" > "$RELOGIO.novo" && mv "$RELOGIO.novo" "$RELOGIO"
  # A process started from now on reads the new clock as it starts. The server and the simulator,
  # when running, read it again within the clock's cache (a second), or later on a busy machine:
  # the day's first sale would then be dated the day before. Wait until each answers with the new
  # clock itself (within two seconds; the days' clocks are far more apart) instead of a fixed time.
  local servidor="" simulador="" limite=$(( $(agora) + 60 ))
  [ -n "$SERVIDOR_PID" ] || servidor="-"
  [ -n "$SIM_PID" ] || simulador="-"
  while :; do
    [ "$servidor" = "-" ] || servidor=$(echo "SET HEADING OFF; SELECT CURRENT_TIMESTAMP FROM RDB\$DATABASE;" \
      | isql-fb -q -user SYSDBA -password "$SENHA" "127.0.0.1/$PORTA:$BANCO" 2>/dev/null | tr -s '[:space:]' ' ')
    if [ "$simulador" != "-" ]; then
      if simulador=$(curl -s --max-time 5 "http://127.0.0.1:$SIM_CONTROLE/clock"); then
        simulador=$(sed -n 's/.*"now": *"\([^"]*\)".*/\1/p' <<<"$simulador")
      else
        # Its control cannot be asked: it has read the clock once the clock's cache has passed.
        sleep 1.1
        simulador="-"
      fi
    fi
    relogio_certo "$servidor" "$desvio" && servidor="-"
    relogio_certo "$simulador" "$desvio" && simulador="-"
    [ "$servidor" = "-" ] && [ "$simulador" = "-" ] && return 0
    [ "$(agora)" -le "$limite" ] || break
    sleep 0.1
  done
  [ "$servidor" = "-" ] || echo "O servidor não passou para o dia $1 (responde \"$servidor\")." >&2
  [ "$simulador" = "-" ] || echo "O simulador não passou para o dia $1 (responde \"$simulador\")." >&2
  return 1
}
# True when a time a process answered (a text `date` reads; "-" for one already seen right) is this
# machine's clock moved by `desvio` seconds, within two seconds.
relogio_certo() { # texto desvio
  [ "$1" = "-" ] && return 0
  [ -n "${1// /}" ] || return 1
  local lido
  lido=$(date -d "$1" +%s 2>/dev/null) || return 1
  local diferenca=$(( lido - $(agora) - $2 ))
  [ "${diferenca#-}" -le 2 ]
}

# --- private Firebird server ------------------------------------------------------------------------
preparar_servidor() {
  mkdir -p "$FBROOT/lock"
  local base=/usr/lib/x86_64-linux-gnu/firebird/3.0
  cp -rL "$base"/databases.conf "$base"/firebird.msg "$base"/plugins "$base"/plugins.conf "$base"/intl "$FBROOT"/
  printf 'RemoteServicePort = %s\nRemoteBindAddress = 127.0.0.1\nSecurityDatabase = %s\nServerMode = Super\n' \
    "$PORTA" "$FBROOT/security3.fdb" > "$FBROOT/firebird.conf"
  cp /var/lib/firebird/3.0/system/security3.fdb "$FBROOT/security3.fdb"
  echo "CREATE DATABASE '$FBROOT/u.fdb' USER 'SYSDBA' PASSWORD 'x';" \
    | FIREBIRD="$FBROOT" FIREBIRD_LOCK="$FBROOT/lock" isql-fb -q >/dev/null 2>&1
  echo "CREATE OR ALTER USER SYSDBA PASSWORD '$SENHA' USING PLUGIN Srp; COMMIT;" \
    | FIREBIRD="$FBROOT" FIREBIRD_LOCK="$FBROOT/lock" isql-fb -q -user SYSDBA "$FBROOT/u.fdb" >/dev/null 2>&1
}
# The server listens on the port and is ours: the listening socket is one of our server's own
# (another's server that got there first would answer a connection too, while ours ends).
servidor_no_ar() {
  local i hex inode
  hex=$(printf '%04X' "$PORTA")
  for i in $(seq 1 200); do
    kill -0 "$SERVIDOR_PID" 2>/dev/null || return 1
    for inode in $(awk -v p=":$hex" '$2 ~ p"$" && $4 == "0A" { print $10 }' /proc/net/tcp); do
      find "/proc/$SERVIDOR_PID/fd" -maxdepth 1 -lname "socket:\[$inode\]" 2>/dev/null | grep -q . && return 0
    done
    sleep 0.05
  done
  return 1
}
iniciar_servidor() {
  local tentativa
  for tentativa in 1 2 3 4 5; do
    printf 'RemoteServicePort = %s\nRemoteBindAddress = 127.0.0.1\nSecurityDatabase = %s\nServerMode = Super\n' \
      "$PORTA" "$FBROOT/security3.fdb" > "$FBROOT/firebird.conf"
    FIREBIRD="$FBROOT" FIREBIRD_LOCK="$FBROOT/lock" "${NO_DIA[@]}" setsid /usr/sbin/firebird >>"$FBROOT/log" 2>&1 &
    SERVIDOR_PID=$!
    servidor_no_ar && { BANCO_OPC=(--servidor "127.0.0.1/$PORTA" --caminho "$BANCO" --senha-banco "$SENHA"); return 0; }
    kill -9 "$SERVIDOR_PID" 2>/dev/null; wait "$SERVIDOR_PID" 2>/dev/null; SERVIDOR_PID=""
    # Only a port this run chose for itself is changed.
    [ "$PORTA_ESCOLHIDA" = 1 ] || break
    local p
    for p in $(seq $(( PORTA + 1 )) 3099) $(seq 3071 $(( PORTA - 1 ))); do
      porta_livre "$p" && { PORTA=$p; break; }
    done
  done
  echo "O servidor Firebird particular não subiu (porta $PORTA): $(tail -n 3 "$FBROOT/log" 2>/dev/null)" >&2
  return 1
}
parar_servidor() {
  if [ -n "$SERVIDOR_PID" ]; then
    kill "$SERVIDOR_PID" 2>/dev/null
    local i
    for i in $(seq 1 100); do kill -0 "$SERVIDOR_PID" 2>/dev/null || break; sleep 0.1; done
    kill -9 "$SERVIDOR_PID" 2>/dev/null
    wait "$SERVIDOR_PID" 2>/dev/null
    SERVIDOR_PID=""
  fi
}

# --- the tax-authority simulator -----------------------------------------------------------------
iniciar_simulador() {
  rm -f "$TRAB/sim.json"
  "${NO_DIA_SIM[@]}" "$SIM" --port 0 --control-port 0 --state "$TRAB/sim" --csc "$CNPJ:1:$CSC" \
    --port-file "$TRAB/sim.json" >/dev/null 2>>"$TRAB/sim.log" &
  SIM_PID=$!
  local i
  for i in $(seq 1 300); do
    [ -s "$TRAB/sim.json" ] && break
    kill -0 "$SIM_PID" 2>/dev/null || break
    sleep 0.05
  done
  [ -s "$TRAB/sim.json" ] || { echo "O simulador não iniciou: $(tail -n 3 "$TRAB/sim.log")" >&2; return 1; }
  SIM_PORTA=$(python3 -c 'import json,sys; print(json.load(open(sys.argv[1]))["https_port"])' "$TRAB/sim.json")
  SIM_CONTROLE=$(python3 -c 'import json,sys; print(json.load(open(sys.argv[1]))["control_port"])' "$TRAB/sim.json")
  SIM_CA=$(python3 -c 'import json,sys; print(json.load(open(sys.argv[1]))["ca"])' "$TRAB/sim.json")
  SIM_URL="https://127.0.0.1:$SIM_PORTA"
}
# A simulator still holding a request of a "timeout" outage may not end on SIGTERM: after five
# seconds it is killed, so the month's end never waits on it.
parar_simulador() {
  if [ -n "$SIM_PID" ]; then
    kill "$SIM_PID" 2>/dev/null
    local i
    for i in $(seq 1 50); do
      kill -0 "$SIM_PID" 2>/dev/null || break
      sleep 0.1
    done
    kill -9 "$SIM_PID" 2>/dev/null
    wait "$SIM_PID" 2>/dev/null
    SIM_PID=""
  fi
}
# Adds a fault; prints its id (empty when the simulator refused it).
falha_ligar() {
  curl -sf --max-time 5 -X POST "http://127.0.0.1:$SIM_CONTROLE/faults" -d "$1" \
    | python3 -c 'import json,sys; d=json.load(sys.stdin); d=d[0] if isinstance(d,list) else d; print(d.get("id",""))' 2>/dev/null
}
falha_desligar() { curl -s --max-time 5 -X DELETE "http://127.0.0.1:$SIM_CONTROLE/faults/$1" >/dev/null; }
falhas_limpar() { curl -s --max-time 5 -X DELETE "http://127.0.0.1:$SIM_CONTROLE/faults" >/dev/null; }

BANCO_OPC=(--servidor "127.0.0.1/$PORTA" --caminho "$BANCO" --senha-banco "$SENHA")

# --- the shop ---------------------------------------------------------------------------------------
[ -n "$SEM" ] && log "Operações da retaguarda deixadas de fora (falha conhecida em aberto): $SEM"
[ -n "$SEGURAR" ] && log "Conferências seguradas (falha conhecida em aberto): $SEGURAR"
log "Mês de loja: $DIAS dia(s) de $MES_INICIO, $TERMINAIS terminais x $VENDAS vendas por dia, retaguarda $([ "$RETAGUARDA_LIGADA" = 1 ] && echo sim || echo não), semente $SEMENTE (QUOREL_MES_SEMENTE=$SEMENTE repete o mês)"
relogio_do_dia "$MES_INICIO"
preparar_servidor
# The authority's certificates begin on the month's first day.
"${NO_DIA_SIM[@]}" "$SIM" --state "$TRAB/sim" --issue-cert "$CNPJ" --out "$TRAB/cert.pfx" --password senha >/dev/null 2>"$TRAB/sim-cert.log" \
  || { echo "O simulador não emitiu o certificado: $(cat "$TRAB/sim-cert.log")" >&2; exit 1; }
echo "CREATE DATABASE '$BANCO' USER 'SYSDBA' PASSWORD '$SENHA' PAGE_SIZE 16384 DEFAULT CHARACTER SET UTF8;" \
  | FIREBIRD_LOCK="$FBROOT/lock" isql-fb -q >/dev/null 2>&1 && [ -f "$BANCO" ] \
  || { echo "O banco do mês não pôde ser criado: $BANCO" >&2; exit 1; }
FIREBIRD_LOCK="$FBROOT/lock" gfix -write async -user SYSDBA -password "$SENHA" "$BANCO"
FIREBIRD_LOCK="$FBROOT/lock" "${NO_DIA[@]}" "$BIN" montar --caminho "$BANCO" --migrar 1 --senha-banco "$SENHA" --terminais "$TERMINAIS" \
  --pfx "$TRAB/cert.pfx" --senha-pfx senha --csc "$CSC" --schemas "$SCHEMAS" --pasta "$SAIDA_CURTA" --home "$TRAB/home0" \
  > "$TRAB/montar.log" 2>&1 || { echo "A loja não foi montada:"; tail -n 20 "$TRAB/montar.log"; exit 1; }
log "$(tail -n 1 "$TRAB/montar.log")"
FIREBIRD_LOCK="$FBROOT/lock" gfix -write sync -user SYSDBA -password "$SENHA" "$BANCO"
iniciar_servidor || { echo "FALHOU: o servidor particular não subiu"; exit 1; }
iniciar_simulador || { echo "FALHOU: o simulador não subiu"; exit 1; }

# --- the days ---------------------------------------------------------------------------------------
RANDOM=$SEMENTE
MORTE_NO_FECHAMENTO=0
MORTES_TOTAL=0; MORTES_RETAGUARDA=0; REINICIOS_TOTAL=0; QUEDAS_ANUNCIADAS=0; QUEDAS_OCORRIDAS=0
QUEDA_SEGUNDOS_TOTAL=0; REINICIOS_SERVIDOR=0; CONT_ENVIADAS=0; SEGUNDOS_DIAS=0
FALHOU=""

razao() { echo "$TRAB/razoes/$1.jsonl"; }
# Sales a terminal finished today (closed or cancelled), by its ledger.
feitas_do() {
  local c
  c=$(grep -E '"op":"venda-(fechada|cancelada)"' "$(razao "t$1")" 2>/dev/null | grep -c "\"dia\":$DIA,")
  echo "${c:-0}"
}
# The same for every terminal at once, into FEITAS[1..TERMINAIS]: one process for the whole shop,
# where the day's loop, five times a second, used to start two for each terminal.
contar_feitas() {
  local arquivos=() n
  for (( n = 1; n <= TERMINAIS; n++ )); do
    [ -f "$TRAB/razoes/t$n.jsonl" ] && arquivos+=("$TRAB/razoes/t$n.jsonl") # razao's path, without a subshell
  done
  FEITAS=()
  [ "${#arquivos[@]}" -gt 0 ] || return 0
  read -r -a FEITAS < <(awk -v dia="\"dia\":$DIA," -v n="$TERMINAIS" '
    FNR == 1 { t = substr(FILENAME, match(FILENAME, /t[0-9]+\.jsonl$/) + 1) + 0 }
    /"op":"venda-(fechada|cancelada)"/ && index($0, dia) { c[t]++ }
    END { printf "-"; for (i = 1; i <= n; i++) printf " %d", c[i]; print "" }' "${arquivos[@]}" 2>/dev/null)
}
linhas_retaguarda() { local c=0; [ -f "$(razao retaguarda)" ] && c=$(wc -l < "$(razao retaguarda)"); echo "${c:-0}"; }

iniciar_terminal() { # n
  local fechar=()
  [ "$1" = "$MORTE_NO_FECHAMENTO" ] && fechar=(--morre-apos-fechar 1)
  "${NO_DIA[@]}" "$BIN" terminal "${BANCO_OPC[@]}" --numero "$1" --dia "$DIA" --vendas "$VENDAS" --semente "$SEMENTE" --sim-url "$SIM_URL" \
    --sim-ca "$SIM_CA" --timeout 3000 --tempos "$TRAB/f4-$1.txt" --home "$TRAB/home$1" --razao "$(razao "t$1")" ${SEM:+--sem "$SEM"} \
    "${fechar[@]}" >>"$TRAB/t$1.out" 2>>"$TRAB/t$1.err" &
  TPID[$1]=$!
}
iniciar_retaguarda() {
  "${NO_DIA[@]}" "$BIN" retaguarda "${BANCO_OPC[@]}" --dia "$DIA" --semente "$SEMENTE" --sim-url "$SIM_URL" --sim-ca "$SIM_CA" \
    --sim-controle "http://127.0.0.1:$SIM_CONTROLE" --pasta "$SAIDA_CURTA" --timeout 5000 --home "$TRAB/home-ret" \
    --razao "$(razao retaguarda)" ${SEM:+--sem "$SEM"} >>"$TRAB/retaguarda.out" 2>>"$TRAB/retaguarda.err" &
  RET_PID=$!
}

INICIO_MES=$(agora)
for DIA in $(seq 1 "$DIAS"); do
  DATA=$(data_do_dia "$DIA")
  relogio_do_dia "$DATA" || { echo "FALHOU: o relógio do dia $DIA"; exit 1; }

  # The day's faults, from the seed. Kills and outages are placed by the day's progress (sales
  # finished over the whole shop) so the same seed lands them at the same points.
  TOTAL=$(( TERMINAIS * VENDAS ))
  declare -a MORTE_EM=()
  declare -a QUEDA=() # "from:to:kind" in sales of the day
  REINICIO_EM=-1; MORTE_RET_EM=-1; MORTE_NO_FECHAMENTO=0
  if [ "$FALHAS_LIGADAS" = 1 ]; then
    # One terminal a day (each in turn, drawing nothing from the seed) killed right after its
    # closing is saved and before its ledger hears of it: the narrowest window of the day.
    MORTE_NO_FECHAMENTO=$(( (DIA - 1) % TERMINAIS + 1 ))
    for n in $(seq 1 "$TERMINAIS"); do
      for _ in $(seq 1 "$MORTES_POR_TERMINAL"); do
        MORTE_EM+=("$n:$(( 1 + RANDOM % (VENDAS > 1 ? VENDAS - 1 : 1) ))")
      done
    done
    TIPOS=(refuse timeout http500 nonxml)
    NQ=$QUEDAS_POR_DIA
    for i in $(seq 0 $(( NQ - 1 ))); do
      # Each outage inside its share of the day's first nine tenths, lasting a fifth of that share.
      fatia=$(( TOTAL * 9 / (NQ * 10) ))
      de=$(( i * fatia + RANDOM % (fatia / 2 + 1) ))
      ate=$(( de + fatia / 5 + 1 ))
      QUEDA+=("$de:$ate:${TIPOS[$(( RANDOM % 4 ))]}")
    done
    QUEDAS_ANUNCIADAS=$(( QUEDAS_ANUNCIADAS + NQ ))
    [ $(( RANDOM % 2 )) = 0 ] || [ "$DIA" = 1 ] && REINICIO_EM=$(( TOTAL * (3 + RANDOM % 4) / 10 ))
    # The back office killed once a day, in the middle of its work (by its ledger's lines).
    [ "$RETAGUARDA_LIGADA" = 1 ] && MORTE_RET_EM=$(( 4 + RANDOM % 40 + $(linhas_retaguarda) ))
  fi
  log "dia $DIA ($DATA): ${#MORTE_EM[@]} morte(s) de terminal$([ "$MORTE_NO_FECHAMENTO" -gt 0 ] && echo " e o terminal $MORTE_NO_FECHAMENTO morto ao fechar o caixa"), ${#QUEDA[@]} queda(s) do simulador$([ "$REINICIO_EM" -ge 0 ] && echo ", servidor reiniciado com $REINICIO_EM vendas")$([ "$MORTE_RET_EM" -ge 0 ] && echo ", retaguarda morta na linha $MORTE_RET_EM")"

  declare -A REINICIOS=() FEITO=()
  for n in $(seq 1 "$TERMINAIS"); do
    REINICIOS[$n]=0; FEITO[$n]=0
    iniciar_terminal "$n"
  done
  RET_FEITA=1; RET_REINICIOS=0
  if [ "$RETAGUARDA_LIGADA" = 1 ]; then RET_FEITA=0; iniciar_retaguarda; fi

  INICIO=$(agora)
  QUEDA_ATIVA=""; QUEDA_INICIO=0; PROX_QUEDA=0; REINICIOU=0
  while :; do
    t=$EPOCHSECONDS # agora's clock, read without starting a process (five times a second)
    if [ $(( t - INICIO )) -gt "$LIMITE" ]; then FALHOU="o dia $DIA passou de $LIMITE s"; break; fi
    total=0; vivos=0
    contar_feitas
    for (( n = 1; n <= TERMINAIS; n++ )); do
      f=${FEITAS[$n]:-0}; total=$(( total + f ))
      [ "${FEITO[$n]}" = 1 ] && continue
      if ! kill -0 "${TPID[$n]}" 2>/dev/null; then
        wait "${TPID[$n]}"; rc=$?
        if [ "$rc" = 0 ]; then FEITO[$n]=1; TPID[$n]=""; continue; fi
        REINICIOS[$n]=$(( REINICIOS[$n] + 1 ))
        if [ "${REINICIOS[$n]}" -gt 40 ]; then
          FALHOU="o terminal $n parou $((REINICIOS[$n])) vezes no dia $DIA (último código $rc): $(tail -n 3 "$TRAB/t$n.err" | tr '\n' ' ')"
          break 2
        fi
        iniciar_terminal "$n"
      fi
      vivos=$(( vivos + 1 ))
      for i in "${!MORTE_EM[@]}"; do
        alvo=${MORTE_EM[$i]}
        if [ "${alvo%%:*}" = "$n" ] && [ "$f" -ge "${alvo#*:}" ]; then
          unset 'MORTE_EM[i]'
          sleep "0.$(( RANDOM % 10 ))"   # somewhere inside the next sale
          if kill -9 "${TPID[$n]}" 2>/dev/null; then
            MORTES_TOTAL=$(( MORTES_TOTAL + 1 ))
            wait "${TPID[$n]}" 2>/dev/null
            REINICIOS[$n]=$(( REINICIOS[$n] + 1 ))
            iniciar_terminal "$n"
          fi
          contar_feitas # the sales the others finished meanwhile
          break
        fi
      done
    done
    # The back office: killed once in the middle of an operation (after an intent line), then started again.
    if [ "$RET_FEITA" = 0 ]; then
      if ! kill -0 "$RET_PID" 2>/dev/null; then
        wait "$RET_PID"; rc=$?
        if [ "$rc" = 0 ]; then RET_FEITA=1; RET_PID=""
        else
          RET_REINICIOS=$(( RET_REINICIOS + 1 ))
          [ "$RET_REINICIOS" -gt 20 ] && { FALHOU="a retaguarda parou $RET_REINICIOS vezes no dia $DIA: $(tail -n 3 "$TRAB/retaguarda.err" | tr '\n' ' ')"; break; }
          iniciar_retaguarda
        fi
      elif [ "$MORTE_RET_EM" -ge 0 ] && [ "$(linhas_retaguarda)" -ge "$MORTE_RET_EM" ] \
           && tail -n 1 "$(razao retaguarda)" 2>/dev/null | grep -q '"estado":"pedido"'; then
        MORTE_RET_EM=-1
        if kill -9 "$RET_PID" 2>/dev/null; then
          wait "$RET_PID" 2>/dev/null
          MORTES_RETAGUARDA=$(( MORTES_RETAGUARDA + 1 ))
          log "retaguarda morta no meio de: $(tail -n 1 "$(razao retaguarda)" | python3 -c 'import json,sys; print(json.loads(sys.stdin.read()).get("op",""))' 2>/dev/null)"
          iniciar_retaguarda
        fi
      fi
      vivos=$(( vivos + 1 ))
    fi
    [ "$vivos" = 0 ] && break
    # Simulator outages, each over its stretch of the day's sales.
    if [ -n "$QUEDA_ATIVA" ]; then
      IFS=: read -r _ ate _ <<< "${QUEDA[$(( PROX_QUEDA - 1 ))]}"
      if [ "$total" -ge "$ate" ] || [ "$(( vivos - (RET_FEITA == 0 ? 1 : 0) ))" = 0 ]; then
        falha_desligar "$QUEDA_ATIVA"; QUEDA_ATIVA=""
        QUEDA_SEGUNDOS_TOTAL=$(( QUEDA_SEGUNDOS_TOTAL + t - QUEDA_INICIO ))
      fi
    fi
    if [ -z "$QUEDA_ATIVA" ] && [ "$PROX_QUEDA" -lt "${#QUEDA[@]}" ]; then
      IFS=: read -r de ate tipo <<< "${QUEDA[$PROX_QUEDA]}"
      if [ "$total" -ge "$de" ]; then
        QUEDA_ATIVA=$(falha_ligar "$tipo")
        if [ -n "$QUEDA_ATIVA" ]; then
          QUEDAS_OCORRIDAS=$(( QUEDAS_OCORRIDAS + 1 )); QUEDA_INICIO=$t
          log "simulador: $tipo das vendas $de a $ate (vendas: $total)"
        else
          # An outage the seed placed that could not start would let the month pass for one
          # with faults it never met.
          FALHOU="a queda do simulador ($tipo) não pôde ser iniciada"; break
        fi
        PROX_QUEDA=$(( PROX_QUEDA + 1 ))
      fi
    fi
    if [ "$REINICIOU" = 0 ] && [ "$REINICIO_EM" -ge 0 ] && [ "$total" -ge "$REINICIO_EM" ]; then
      log "servidor Firebird: reiniciando (vendas: $total)"
      parar_servidor
      iniciar_servidor || { FALHOU="o servidor não voltou no dia $DIA"; break; }
      REINICIOU=1; REINICIOS_SERVIDOR=$(( REINICIOS_SERVIDOR + 1 ))
    fi
    sleep 0.2
  done
  FIM=$(agora)
  if [ -n "$QUEDA_ATIVA" ]; then QUEDA_SEGUNDOS_TOTAL=$(( QUEDA_SEGUNDOS_TOTAL + FIM - QUEDA_INICIO )); fi
  falhas_limpar
  SEGUNDOS_DIAS=$(( SEGUNDOS_DIAS + FIM - INICIO ))
  for n in $(seq 1 "$TERMINAIS"); do REINICIOS_TOTAL=$(( REINICIOS_TOTAL + REINICIOS[$n] )); done
  [ -n "$FALHOU" ] && break

  # The contingency documents of the day sent (a second pass for what the first left without an answer).
  for _ in 1 2 3; do
    "${NO_DIA[@]}" "$BIN" contingencia "${BANCO_OPC[@]}" --sim-url "$SIM_URL" --sim-ca "$SIM_CA" --timeout 8000 --home "$TRAB/home0" \
      --razao "$(razao contingencia)" --dia "$DIA" >>"$TRAB/contingencia.log" 2>&1 && break
  done
  log "dia $DIA fechado em $(( FIM - INICIO )) s: $(for n in $(seq 1 "$TERMINAIS"); do printf '%s ' "$(feitas_do "$n")"; done)vendas por terminal"
done

if [ -n "$FALHOU" ]; then
  echo "FALHOU: $FALHOU"
  for n in $(seq 1 "$TERMINAIS"); do echo "-- terminal $n"; tail -n 5 "$TRAB/t$n.err"; done
  echo "-- retaguarda"; tail -n 5 "$TRAB/retaguarda.err" 2>/dev/null
  exit 1
fi
CONT_ENVIADAS=$(sed -n 's/.* \([0-9]*\) resolvida(s).*/\1/p' "$TRAB/contingencia.log" 2>/dev/null | awk '{ s += $1 } END { print s + 0 }')

# --- the month's end: the tax files, on the first day of the next month ----------------------------
relogio_do_dia "$MES_SEGUINTE"
if true; then
  "${NO_DIA[@]}" "$BIN" fechar-mes "${BANCO_OPC[@]}" --dia "$(( DIAS + 1 ))" --mes "${MES_INICIO:0:7}" --semente "$SEMENTE" \
    --sim-url "$SIM_URL" --sim-ca "$SIM_CA" --pasta "$SAIDA_CURTA" --home "$TRAB/home-ret" --razao "$(razao retaguarda)" \
    >>"$TRAB/retaguarda.out" 2>>"$TRAB/retaguarda.err" \
    || log "os arquivos fiscais do mês não foram todos escritos (ver o razão da retaguarda)"
fi
parar_simulador

log "Conferência"
SEGURAR_OPC=()
[ -n "$SEGURAR" ] && SEGURAR_OPC=(--segurar "$SEGURAR")
"$BIN" conferir "${BANCO_OPC[@]}" --razoes "$TRAB/razoes" --sim "$TRAB/sim" --home "$TRAB/home0" "${SEGURAR_OPC[@]}" \
  | tee "$TRAB/conferencia.txt"
CONFERE=${PIPESTATUS[0]}

# --- figures -------------------------------------------------------------------------------------
DURACAO=$(( $(agora) - INICIO_MES ))
FECHADAS=$(cat "$TRAB"/razoes/t*.jsonl 2>/dev/null | grep -c '"op":"venda-fechada"')
# The back office's operations of the days (the month's tax files apart), each counted once.
OPERACOES=$(cat "$TRAB"/razoes/retaguarda.jsonl 2>/dev/null | grep '"estado":"feito"' | grep -o '"id":"r-d[0-9][^"]*"' | sort -u | wc -l)
cat "$TRAB"/f4-*.txt 2>/dev/null | sort -n > "$TRAB/f4.txt"
read -r F4_MEDIANA F4_P99 < <(awk '{ v[NR] = $1 } END { if (NR == 0) { print "- -"; exit }
  m = v[int((NR + 1) / 2)]; p = v[int(NR * 0.99) > 0 ? int(NR * 0.99) : 1]; print m, p }' "$TRAB/f4.txt")
# Differences of the checks that fail the run, and apart those of the checks held back.
read -r DIFERENCAS DIFERENCAS_SEGURADAS < <(awk -F'|' 'NR > 2 && NF == 3 { split($3, a, " ");
  if ($3 ~ /segurada/) h += a[1]; else s += a[1] } END { print s + 0, h + 0 }' "$TRAB/conferencia.txt")
por_minuto() { awk -v n="$1" -v s="$SEGUNDOS_DIAS" 'BEGIN { printf "%.1f", (s > 0 ? n * 60 / s : 0) }'; }
echo
echo "== Números do mês (semente $SEMENTE)"
echo "  dias x terminais x vendas:    $DIAS x $TERMINAIS x $VENDAS ($MES_INICIO em diante)"
echo "  duração:                      ${DURACAO} s (dias de loja: ${SEGUNDOS_DIAS} s)"
echo "  vendas fechadas:              $FECHADAS ($(por_minuto "$FECHADAS") por minuto)"
echo "  operações da retaguarda:      $OPERACOES ($(por_minuto "$OPERACOES") por minuto)"
echo "  F4 mediana / p99:             ${F4_MEDIANA} ms / ${F4_P99} ms"
echo "  mortes sobrevividas:          $(( MORTES_TOTAL + MORTES_RETAGUARDA )) (terminais $MORTES_TOTAL, retaguarda $MORTES_RETAGUARDA; reinícios de terminal: $REINICIOS_TOTAL)"
echo "  servidor reiniciado:          $REINICIOS_SERVIDOR vez(es)"
echo "  quedas do simulador:          $QUEDAS_OCORRIDAS de $QUEDAS_ANUNCIADAS anunciadas, $(awk -v s="$QUEDA_SEGUNDOS_TOTAL" 'BEGIN { printf "%.1f", s / 60 }') minuto(s)"
echo "  contingência enviada depois:  ${CONT_ENVIADAS:-0}"
echo "  diferenças:                   $DIFERENCAS$([ "$DIFERENCAS_SEGURADAS" != 0 ] && echo " (e $DIFERENCAS_SEGURADAS nas conferências seguradas: $SEGURAR)")"
if [ "$CONFERE" = 0 ]; then
  OK=1
  exit 0
fi
exit 1
