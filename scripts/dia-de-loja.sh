#!/usr/bin/env bash
# A shop's day, simulated: several terminals on one Firebird server selling through the counter's
# own logic (build/bin/quorel_dia_de_loja, program/dia/), the tax-authority simulator of the
# shared tools as the authority, faults on a schedule drawn from a seed, and at the end the
# contingency documents sent and the day's accounts checked from the database and the
# simulator's records.
#
#   bash scripts/dia-de-loja.sh [terminais] [vendas]          (defaults 4 and 500)
#
# Environment:
#   QUOREL_DIA_SEMENTE   the seed (printed at the start; the same seed draws the same day)
#   QUOREL_DIA_PORTA     the private server's port (default the first free one from 3071; never
#                        3050, the shop's; a port in use is refused)
#   QUOREL_DIA_BANCO     where the day's database is created (default inside the run's folder);
#                        a file that already exists there is refused
#   QUOREL_DIA_FALHAS    0 = a day without faults (default 1)
#   QUOREL_DIA_LIMITE    seconds the day may take before it is stopped as failed
#   QUOREL_DIA_MANTER    1 = keep the run's folder (logs, database) also on success
#   QUOREL_DIA_EXIGE_SERVIDOR  set by CTest: without QUOREL_TEST_FB_SERVER (the embedded-engine
#                        suite) the run is skipped with code 77; the server suite runs it
#
# Faults, drawn from the seed: the simulator out of service (connections refused), holding
# requests without an answer, answering HTTP 500 or a body that is not XML, each for a while;
# each terminal killed with SIGKILL several times at random sales and started again; the
# Firebird server stopped once under load and started again. Everything the script started is
# stopped when it ends, fails or is interrupted. Traffic stays on loopback.
set -uo pipefail
cd "$(dirname "$0")/.."
ROOT=$(pwd)
TERMINAIS="${1:-4}"
VENDAS="${2:-500}"

[[ "$TERMINAIS" =~ ^[0-9]+$ ]] && [ "$TERMINAIS" -ge 1 ] && [ "$TERMINAIS" -le 16 ] \
  || { echo "Número de terminais inválido: '$TERMINAIS' (de 1 a 16)." >&2; exit 2; }
[[ "$VENDAS" =~ ^[0-9]+$ ]] && [ "$VENDAS" -ge 1 ] && [ "$VENDAS" -le 5000 ] \
  || { echo "Número de vendas inválido: '$VENDAS' (de 1 a 5000 por terminal)." >&2; exit 2; }

if [ -n "${QUOREL_DIA_EXIGE_SERVIDOR:-}" ] && [ -z "${QUOREL_TEST_FB_SERVER:-}" ]; then
  echo "Dia de loja pulado: roda com os testes do servidor Firebird (QUOREL_TEST_FB_SERVER)."
  exit 77
fi

# The shop, its server and its terminals keep one clock, Brazil's: a terminal on another zone than
# the server would find, between midnight in one and midnight in the other, its cash session "not
# of today".
export TZ=America/Sao_Paulo

BUILD="${QUOREL_BUILD_DIR:-$ROOT/build}"
BIN="$BUILD/bin/quorel_dia_de_loja"
SHARED="${QUOREL_SHARED:-$ROOT/../shared}"
SIM="$SHARED/tools/sefaz-sim/sefaz-sim"
SCHEMAS="$SHARED/fixtures/schemas/nfe"
SENHA=masterkey
PORTA="${QUOREL_DIA_PORTA:-}"
CNPJ=06157250000116
CSC=A1B2C3D4E5F60718293A4B5C6D7E8F901234
FALHAS_LIGADAS="${QUOREL_DIA_FALHAS:-1}"
LIMITE="${QUOREL_DIA_LIMITE:-$(( 120 + TERMINAIS * VENDAS * 3 / 2 ))}"
SEMENTE="${QUOREL_DIA_SEMENTE:-$(( (RANDOM << 15 | RANDOM) % 1000000 ))}"

[ -x "$BIN" ] || { echo "Programa não encontrado: $BIN (compile o alvo quorel_dia_de_loja)." >&2; exit 2; }
# The tools the day runs with (the set-up installs them): without curl no outage of the simulator
# could be started, and the day would pass for one with faults.
falta=()
for p in curl python3 isql-fb gfix setsid; do command -v "$p" >/dev/null 2>&1 || falta+=("$p"); done
[ ${#falta[@]} -eq 0 ] || { echo "Faltam programas para o dia de loja: ${falta[*]} (instale com: sudo bash scripts/setup.sh)." >&2; exit 2; }
[ -x "$SIM" ] || { echo "Simulador da SEFAZ não encontrado: $SIM." >&2; exit 2; }
[ -x /usr/sbin/firebird ] || { echo "Servidor Firebird não instalado (/usr/sbin/firebird)." >&2; exit 2; }

# --- what is ours ----------------------------------------------------------------------------------
porta_livre() { ! (exec 3<>"/dev/tcp/127.0.0.1/$1") 2>/dev/null; }
if [ -z "$PORTA" ]; then
  # No port asked for: the first free one from 3071 (a port given explicitly is never replaced).
  for p in $(seq 3071 3099); do porta_livre "$p" && { PORTA=$p; break; }; done
  [ -n "$PORTA" ] || { echo "Nenhuma porta livre entre 3071 e 3099 para o servidor particular." >&2; exit 2; }
fi
[[ "$PORTA" =~ ^[0-9]+$ ]] && [ "$PORTA" -ge 1024 ] && [ "$PORTA" -le 65535 ] \
  || { echo "Porta inválida: '$PORTA'." >&2; exit 2; }
if [ "$PORTA" = 3050 ]; then
  echo "Recusado: a porta 3050 é a do servidor Firebird da loja (ou dos testes); o dia de loja usa um servidor particular numa porta própria." >&2
  exit 2
fi
if ! porta_livre "$PORTA"; then
  echo "Recusado: a porta $PORTA já está em uso por outro processo; o dia de loja só fala com o servidor que ele mesmo inicia." >&2
  exit 2
fi
if [ -n "${QUOREL_DIA_BANCO:-}" ]; then
  if [ -e "$QUOREL_DIA_BANCO" ]; then
    echo "Recusado: o banco $QUOREL_DIA_BANCO já existe; o dia de loja só usa um banco que ele mesmo cria." >&2
    exit 2
  fi
  [ -d "$(dirname "$QUOREL_DIA_BANCO")" ] || { echo "Pasta do banco não existe: $(dirname "$QUOREL_DIA_BANCO")." >&2; exit 2; }
fi

# A short folder in lower case: the terminals' printer ports hold 50 characters and are lower-cased.
TRAB=""
for _ in 1 2 3 4 5; do
  c="/tmp/qdl.$(tr -dc 'a-z0-9' < /dev/urandom | head -c 8)"
  mkdir "$c" 2>/dev/null && { TRAB=$c; break; }
done
[ -n "$TRAB" ] || { echo "Não foi possível criar a pasta da rodada em /tmp." >&2; exit 1; }
chmod 0777 "$TRAB"
BANCO="${QUOREL_DIA_BANCO:-$TRAB/DIA.FDB}"
FBROOT="$TRAB/fb"
SERVIDOR_PID=""
SIM_PID=""
declare -A TPID=()
OK=0

terminar() {
  local n
  for n in "${!TPID[@]}"; do
    [ -n "${TPID[$n]}" ] && kill -9 "${TPID[$n]}" 2>/dev/null && wait "${TPID[$n]}" 2>/dev/null
  done
  [ -n "$SIM_PID" ] && kill "$SIM_PID" 2>/dev/null && wait "$SIM_PID" 2>/dev/null
  parar_servidor
  if [ "$OK" = 1 ] && [ -z "${QUOREL_DIA_MANTER:-}" ]; then
    rm -rf "$TRAB"
    [ -n "${QUOREL_DIA_BANCO:-}" ] && rm -f "$QUOREL_DIA_BANCO"
  else
    echo "Pasta da rodada (registros, banco): $TRAB"
  fi
}
trap terminar EXIT
trap 'echo "Interrompido."; exit 130' INT TERM

agora() { date +%s; }
log() { echo "[$(date +%H:%M:%S)] $*"; }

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
iniciar_servidor() {
  FIREBIRD="$FBROOT" FIREBIRD_LOCK="$FBROOT/lock" setsid /usr/sbin/firebird >>"$FBROOT/log" 2>&1 &
  SERVIDOR_PID=$!
  local i
  for i in $(seq 1 200); do
    (exec 3<>"/dev/tcp/127.0.0.1/$PORTA") 2>/dev/null && return 0
    kill -0 "$SERVIDOR_PID" 2>/dev/null || break
    sleep 0.05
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
  "$SIM" --state "$TRAB/sim" --issue-cert "$CNPJ" --out "$TRAB/cert.pfx" --password senha >/dev/null 2>"$TRAB/sim-cert.log" \
    || { echo "O simulador não emitiu o certificado: $(cat "$TRAB/sim-cert.log")" >&2; return 1; }
  "$SIM" --port 0 --control-port 0 --state "$TRAB/sim" --csc "$CNPJ:1:$CSC" --port-file "$TRAB/sim.json" \
    >/dev/null 2>"$TRAB/sim.log" &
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
# Adds a fault; prints its id.
falha_ligar() { # $1: the fault, in the simulator's JSON
  curl -sf --max-time 5 -X POST "http://127.0.0.1:$SIM_CONTROLE/faults" -d "$1" \
    | python3 -c 'import json,sys; d=json.load(sys.stdin); d=d[0] if isinstance(d,list) else d; print(d.get("id",""))' 2>/dev/null
}
falha_desligar() { curl -s --max-time 5 -X DELETE "http://127.0.0.1:$SIM_CONTROLE/faults/$1" >/dev/null; }
falhas_limpar() { curl -s --max-time 5 -X DELETE "http://127.0.0.1:$SIM_CONTROLE/faults" >/dev/null; }

BANCO_OPC=(--servidor "127.0.0.1/$PORTA" --caminho "$BANCO" --senha-banco "$SENHA")

# --- the day -------------------------------------------------------------------------------------
log "Dia de loja: $TERMINAIS terminais x $VENDAS vendas, semente $SEMENTE (QUOREL_DIA_SEMENTE=$SEMENTE repete o dia)"
preparar_servidor
iniciar_simulador || exit 1
mkdir -p "$TRAB/saida"
# The shop is built on the embedded engine (the migrations are many small commits, far quicker
# without a network between them), before the server that will serve it starts.
# Writes are not forced while it is built, and forced again for the day, as a shop's database.
echo "CREATE DATABASE '$BANCO' USER 'SYSDBA' PASSWORD '$SENHA' PAGE_SIZE 16384 DEFAULT CHARACTER SET UTF8;" \
  | FIREBIRD_LOCK="$FBROOT/lock" isql-fb -q >/dev/null 2>&1 && [ -f "$BANCO" ] \
  || { echo "O banco do dia não pôde ser criado: $BANCO" >&2; exit 1; }
FIREBIRD_LOCK="$FBROOT/lock" gfix -write async -user SYSDBA -password "$SENHA" "$BANCO"
FIREBIRD_LOCK="$FBROOT/lock" "$BIN" montar --caminho "$BANCO" --migrar 1 --senha-banco "$SENHA" --terminais "$TERMINAIS" --pfx "$TRAB/cert.pfx" --senha-pfx senha --csc "$CSC" \
  --schemas "$SCHEMAS" --pasta "$TRAB/saida" --home "$TRAB/home0" > "$TRAB/montar.log" 2>&1 \
  || { echo "A loja não foi montada:"; tail -n 20 "$TRAB/montar.log"; exit 1; }
log "$(tail -n 1 "$TRAB/montar.log")"
FIREBIRD_LOCK="$FBROOT/lock" gfix -write sync -user SYSDBA -password "$SENHA" "$BANCO"
iniciar_servidor || exit 1

# The fault schedule, from the seed. Kills and outages are placed by progress (sales finished
# over the whole shop) so the same seed lands them at the same points of the day.
RANDOM=$SEMENTE
TOTAL=$(( TERMINAIS * VENDAS ))
declare -a MORTE_EM=() # "terminal:sales-of-that-terminal"
declare -a QUEDA=()    # "at-total-sales:kind:seconds"
MORTES_POR_TERMINAL=$(( VENDAS >= 100 ? 6 : 3 ))
QUEDAS=$(( VENDAS >= 100 ? 8 : 4 ))
if [ "$FALHAS_LIGADAS" = 1 ]; then
  for n in $(seq 1 "$TERMINAIS"); do
    for _ in $(seq 1 "$MORTES_POR_TERMINAL"); do
      MORTE_EM+=("$n:$(( 1 + RANDOM % (VENDAS > 1 ? VENDAS - 1 : 1) ))")
    done
  done
  TIPOS=(refuse timeout http500 nonxml)
  for i in $(seq 0 $(( QUEDAS - 1 ))); do
    # Spread over the day's first nine tenths; short runs have short outages.
    em=$(( TOTAL * (i * 9 + RANDOM % 9) / (QUEDAS * 10) ))
    if [ "$VENDAS" -ge 100 ]; then dur=$(( 30 + RANDOM % 150 )); else dur=$(( 4 + RANDOM % 8 )); fi
    QUEDA+=("$em:${TIPOS[$(( RANDOM % 4 ))]}:$dur")
  done
  REINICIO_EM=$(( TOTAL * (3 + RANDOM % 4) / 10 ))
  log "Falhas: ${#MORTE_EM[@]} mortes (SIGKILL), ${#QUEDA[@]} quedas do simulador, servidor reiniciado com $REINICIO_EM vendas"
  printf '  queda %s\n' "${QUEDA[@]}"
else
  REINICIO_EM=-1
fi

# Sales a terminal ended (closed or cancelled), as it announces them.
feitas_do() { local c; c=$(grep -c -e '^venda-fim' -e '^venda-cancelada' "$TRAB/t$1.out" 2>/dev/null); echo "${c:-0}"; }

declare -A REINICIOS=() FEITO=() MORTES=()
iniciar_terminal() { # n
  "$BIN" terminal "${BANCO_OPC[@]}" --numero "$1" --vendas "$VENDAS" --semente "$SEMENTE" --sim-url "$SIM_URL" \
    --sim-ca "$SIM_CA" --timeout 3000 --tempos "$TRAB/f4-$1.txt" --home "$TRAB/home$1" >>"$TRAB/t$1.out" 2>>"$TRAB/t$1.err" &
  TPID[$1]=$!
}
for n in $(seq 1 "$TERMINAIS"); do
  REINICIOS[$n]=0; FEITO[$n]=0; MORTES[$n]=0
  iniciar_terminal "$n"
done

INICIO=$(agora)
QUEDA_ATIVA=""      # fault id
QUEDA_FIM=0
QUEDA_SEGUNDOS=0
PROX_QUEDA=0
REINICIOU=0
FALHOU=""
while :; do
  t=$(agora)
  if [ $(( t - INICIO )) -gt "$LIMITE" ]; then FALHOU="o dia passou de $LIMITE s"; break; fi
  total=0; vivos=0
  for n in $(seq 1 "$TERMINAIS"); do
    f=$(feitas_do "$n"); total=$(( total + f ))
    [ "${FEITO[$n]}" = 1 ] && continue
    if ! kill -0 "${TPID[$n]}" 2>/dev/null; then
      wait "${TPID[$n]}"; rc=$?
      if [ "$rc" = 0 ]; then FEITO[$n]=1; TPID[$n]=""; continue; fi
      REINICIOS[$n]=$(( REINICIOS[$n] + 1 ))
      if [ "${REINICIOS[$n]}" -gt $(( MORTES_POR_TERMINAL + 40 )) ]; then
        FALHOU="o terminal $n parou $((REINICIOS[$n])) vezes (último código $rc): $(tail -n 3 "$TRAB/t$n.err" | tr '\n' ' ')"
        break 2
      fi
      iniciar_terminal "$n"
    fi
    vivos=$(( vivos + 1 ))
    # Kills due at this terminal's progress.
    for i in "${!MORTE_EM[@]}"; do
      alvo=${MORTE_EM[$i]}
      if [ "${alvo%%:*}" = "$n" ] && [ "$f" -ge "${alvo#*:}" ]; then
        unset 'MORTE_EM[i]'
        sleep "0.$(( RANDOM % 10 ))"   # somewhere inside the next sale
        if kill -9 "${TPID[$n]}" 2>/dev/null; then
          MORTES[$n]=$(( MORTES[$n] + 1 ))
          wait "${TPID[$n]}" 2>/dev/null
          REINICIOS[$n]=$(( REINICIOS[$n] + 1 ))
          iniciar_terminal "$n"
        fi
        break
      fi
    done
  done
  [ "$vivos" = 0 ] && break
  # Simulator outages.
  if [ -n "$QUEDA_ATIVA" ] && [ "$t" -ge "$QUEDA_FIM" ]; then
    falha_desligar "$QUEDA_ATIVA"; QUEDA_ATIVA=""
  fi
  if [ -z "$QUEDA_ATIVA" ] && [ "$PROX_QUEDA" -lt "${#QUEDA[@]}" ]; then
    IFS=: read -r em tipo dur <<< "${QUEDA[$PROX_QUEDA]}"
    if [ "$total" -ge "$em" ]; then
      QUEDA_ATIVA=$(falha_ligar "$tipo")
      [ -n "$QUEDA_ATIVA" ] || { FALHOU="a queda do simulador ($tipo) não pôde ser iniciada"; break; }
      QUEDA_FIM=$(( t + dur )); QUEDA_SEGUNDOS=$(( QUEDA_SEGUNDOS + dur ))
      log "simulador: $tipo por $dur s (vendas: $total)"
      PROX_QUEDA=$(( PROX_QUEDA + 1 ))
    fi
  fi
  # The server restarted once under load.
  if [ "$REINICIOU" = 0 ] && [ "$REINICIO_EM" -ge 0 ] && [ "$total" -ge "$REINICIO_EM" ]; then
    log "servidor Firebird: reiniciando (vendas: $total)"
    parar_servidor
    iniciar_servidor || { FALHOU="o servidor não voltou"; break; }
    REINICIOU=1
  fi
  sleep 0.2
done
FIM=$(agora)
falhas_limpar
[ -n "$QUEDA_ATIVA" ] && QUEDA_SEGUNDOS=$(( QUEDA_SEGUNDOS - (QUEDA_FIM - FIM > 0 ? QUEDA_FIM - FIM : 0) ))

if [ -n "$FALHOU" ]; then
  echo "FALHOU: $FALHOU"
  for n in $(seq 1 "$TERMINAIS"); do echo "-- terminal $n"; tail -n 5 "$TRAB/t$n.err"; done
  exit 1
fi

# The contingency documents sent (a second pass for what the first left without an answer).
CONT_LOG="$TRAB/contingencia.log"
for _ in 1 2 3; do
  "$BIN" contingencia "${BANCO_OPC[@]}" --sim-url "$SIM_URL" --sim-ca "$SIM_CA" --timeout 8000 --home "$TRAB/home0" \
    >>"$CONT_LOG" 2>&1 && break
done
CONT_ENVIADAS=$(sed -n 's/.* \([0-9]*\) resolvida(s).*/\1/p' "$CONT_LOG" | awk '{ s += $1 } END { print s + 0 }')

log "Conferência"
"$BIN" conferir "${BANCO_OPC[@]}" --log "$TRAB/sim/requests.jsonl" --home "$TRAB/home0" | tee "$TRAB/conferencia.txt"
CONFERE=${PIPESTATUS[0]}

# --- figures -------------------------------------------------------------------------------------
DURACAO=$(( FIM - INICIO ))
FECHADAS=0
for n in $(seq 1 "$TERMINAIS"); do FECHADAS=$(( FECHADAS + $(feitas_do "$n") )); done
cat "$TRAB"/f4-*.txt 2>/dev/null | sort -n > "$TRAB/f4.txt"
read -r F4_MEDIANA F4_P99 < <(awk '{ v[NR] = $1 } END { if (NR == 0) { print "- -"; exit }
  m = v[int((NR + 1) / 2)]; p = v[int(NR * 0.99) > 0 ? int(NR * 0.99) : 1]; print m, p }' "$TRAB/f4.txt")
MORTES_TOTAL=0; REINICIOS_TOTAL=0
for n in $(seq 1 "$TERMINAIS"); do
  MORTES_TOTAL=$(( MORTES_TOTAL + MORTES[$n] )); REINICIOS_TOTAL=$(( REINICIOS_TOTAL + REINICIOS[$n] ))
done
DIFERENCAS=$(awk -F'|' 'NR > 2 && NF == 3 { s += $3 } END { print s + 0 }' "$TRAB/conferencia.txt")
echo
echo "== Números do dia (semente $SEMENTE)"
echo "  terminais x vendas:           $TERMINAIS x $VENDAS"
echo "  duração:                      ${DURACAO} s"
echo "  vendas por minuto:            $(awk -v n="$FECHADAS" -v s="$DURACAO" 'BEGIN { printf "%.1f", (s > 0 ? n * 60 / s : 0) }')"
echo "  F4 mediana / p99:             ${F4_MEDIANA} ms / ${F4_P99} ms"
echo "  mortes sobrevividas:          $MORTES_TOTAL (reinícios de terminal: $REINICIOS_TOTAL)"
echo "  servidor reiniciado:          $REINICIOU vez(es)"
echo "  minutos de queda do simulador: $(awk -v s="$QUEDA_SEGUNDOS" 'BEGIN { printf "%.1f", s / 60 }')"
echo "  contingência enviada depois:  ${CONT_ENVIADAS:-0}"
echo "  diferenças:                   $DIFERENCAS"
if [ "$CONFERE" = 0 ]; then
  OK=1
  exit 0
fi
exit 1
