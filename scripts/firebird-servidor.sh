#!/usr/bin/env bash
# Prepares this machine's Firebird server for a shop's network and starts it: the server listens
# on every address of the machine (or on the one given), the SYSDBA password is set, and the
# script ends only when the server itself answers, printing the address the terminals must write
# in their Banco.ini. Idempotent: a server already running as configured is left running.
#
#   bash scripts/firebird-servidor.sh [--endereco ENDERECO]      (as root, or with sudo)
#
#   --endereco ENDERECO   listen on this address of the machine only (the server takes one);
#                         without it, on all of them
#
# Environment:
#   QUOREL_TEST_FB_PASSWORD  the SYSDBA password (default masterkey)
#   QUOREL_TEST_FB_DIR       a folder the server's user may write, prepared for the test suite
#   QUOREL_FB_ESPERA         seconds to wait for the server to answer (default 60)
set -euo pipefail
# Root is needed: as another user the script asks sudo for it when there is one.
if [ "$(id -u)" -ne 0 ]; then
  if command -v sudo >/dev/null 2>&1; then
    exec sudo -E bash "$0" "$@"
  fi
  echo "Rode como root (entre como root, ou use su -, e rode: bash $0), ou instale o sudo." >&2
  exit 2
fi
SENHA="${QUOREL_TEST_FB_PASSWORD:-masterkey}"
ESPERA="${QUOREL_FB_ESPERA:-60}"
CONF=/etc/firebird/3.0/firebird.conf
SERVICO=firebird3.0
ENDERECO=""

while [ $# -gt 0 ]; do
  case "$1" in
    --endereco)
      ENDERECO="${2:-}"
      [ -n "$ENDERECO" ] || { echo "--endereco precisa de um endereço (por exemplo --endereco 192.168.0.10)." >&2; exit 2; }
      shift 2 ;;
    --endereco=*) ENDERECO="${1#*=}"; shift ;;
    -h | --ajuda)
      sed -n '2,15s/^# \{0,1\}//p' "$0"; exit 0 ;;
    *)
      echo "Opção desconhecida: $1 (use --endereco ENDERECO ou nada)." >&2; exit 2 ;;
  esac
done


# What this script uses, named when missing: the set-up installs all of it.
falta=()
for prog in /usr/sbin/firebird /usr/sbin/fbguard isql-fb fbsvcmgr start-stop-daemon ss ip hostname; do
  command -v "$prog" >/dev/null 2>&1 || falta+=("$prog")
done
[ -f "$CONF" ] || falta+=("$CONF")
if [ ${#falta[@]} -gt 0 ]; then
  echo "Faltam programas ou arquivos do servidor Firebird: ${falta[*]}." >&2
  echo "Instale-os com: bash scripts/setup.sh (como root, ou com sudo)" >&2
  exit 2
fi

if [ -n "$ENDERECO" ]; then
  # An address the machine does not have would leave the server unable to listen.
  case "$ENDERECO" in
    localhost | 127.* | ::1) ;;
    *)
      if ! ip -o addr show 2>/dev/null | awk '{ sub(/\/.*/, "", $4); print $4 }' | grep -qxF "$ENDERECO"; then
        echo "O endereço $ENDERECO não é desta máquina. Endereços desta máquina: $(hostname -I 2>/dev/null || echo '(nenhum)')" >&2
        exit 2
      fi ;;
  esac
fi

PORTA=$(sed -n 's/^[[:space:]]*RemoteServicePort[[:space:]]*=[[:space:]]*\([0-9][0-9]*\).*/\1/p' "$CONF" | tail -n1)
PORTA="${PORTA:-3050}"

# --- the configuration ---------------------------------------------------------------------------
# Debian's configuration says "RemoteBindAddress = localhost": the server then answers on the
# loopback address alone, and no terminal of the shop reaches it. Empty means every address.
atual=$(sed -n 's/^[[:space:]]*RemoteBindAddress[[:space:]]*=[[:space:]]*\([^[:space:]#]*\).*/\1/p' "$CONF" | tail -n1)
tem_linha=$(grep -c '^[[:space:]]*RemoteBindAddress[[:space:]]*=' "$CONF" || true)
if [ "$tem_linha" = 0 ] || [ "$atual" != "$ENDERECO" ]; then
  [ -f "$CONF.antes-quorel" ] || cp -p "$CONF" "$CONF.antes-quorel"
  novo=$(mktemp "$CONF.XXXXXX")
  sed -e '/^[[:space:]]*RemoteBindAddress[[:space:]]*=/d' -e '/^# Quorel: endereço em que o servidor atende/d' "$CONF" > "$novo"
  {
    echo "# Quorel: endereço em que o servidor atende (vazio: todos; scripts/firebird-servidor.sh)"
    echo "RemoteBindAddress = $ENDERECO"
  } >> "$novo"
  chmod --reference="$CONF" "$novo"
  chown --reference="$CONF" "$novo"
  mv "$novo" "$CONF"
  echo "Configuração: RemoteBindAddress = ${ENDERECO:-(todos os endereços)} em $CONF (original em $CONF.antes-quorel)."
fi

# True when the server listens where it was configured to.
escuta_como_configurado() {
  local locais
  locais=$(ss -Hltn "sport = :$PORTA" 2>/dev/null | awk '{ print $4 }')
  if [ -z "$ENDERECO" ]; then
    grep -qxE "(0\.0\.0\.0|\*|\[::\]):$PORTA" <<<"$locais"
  elif [ "$ENDERECO" = localhost ]; then
    grep -qxF -e "127.0.0.1:$PORTA" -e "[::1]:$PORTA" <<<"$locais"
  else
    grep -qxF -e "$ENDERECO:$PORTA" -e "[$ENDERECO]:$PORTA" <<<"$locais"
  fi
}

# The tests run on Brazil's time (every test's TZ, set in cmake/Quorel.cmake): the server must keep
# the same day, or a date the server writes (CURRENT_DATE) and the one a test expects differ
# between midnight and 3 a.m. UTC. A server running on another time zone is started again on it.
FUSO="America/Sao_Paulo"
SYSTEMD=""
[ -d /run/systemd/system ] && command -v systemctl >/dev/null 2>&1 && SYSTEMD=1

# What is known when the server does not come up: who listens on its port, the end of its log.
diagnostico() {
  echo "Escutando na porta $PORTA: $(ss -Hltn "sport = :$PORTA" 2>/dev/null | awk '{ print $4 }' | tr '\n' ' ')"
  if [ -r /var/log/firebird/firebird3.0.log ]; then
    echo "Fim do registro do servidor (/var/log/firebird/firebird3.0.log):"
    tail -n 5 /var/log/firebird/firebird3.0.log
  fi
}

# The machine's own server, and no other process called firebird: tests and helpers run private
# servers in namespaces of their own, which a search by name also finds (and the service's start
# script too, which then believes the server already runs). Ours is the process of the pid file
# its guardian writes, or else the one listening on the port, and either way it shares this
# script's network namespace: the one the terminals reach.
PIDFILE=/run/firebird3.0/firebird.pid
NS_REDE=$(readlink /proc/self/ns/net)
e_servidor_daqui() { # pid
  [ -n "$1" ] && [ "$(cat "/proc/$1/comm" 2>/dev/null)" = firebird ] \
    && [ "$(readlink "/proc/$1/ns/net" 2>/dev/null)" = "$NS_REDE" ]
}
servidor_pid() {
  local pid
  pid=$(tr -dc '0-9' 2>/dev/null < "$PIDFILE" || true)
  if e_servidor_daqui "$pid"; then echo "$pid"; return 0; fi
  for pid in $(ss -Hltnp "sport = :$PORTA" 2>/dev/null | grep -o 'pid=[0-9]*' | cut -d= -f2 | sort -u); do
    if e_servidor_daqui "$pid"; then echo "$pid"; return 0; fi
  done
  return 1
}
guardiao_de() { # pid of the server
  local pai
  pai=$(awk '/^PPid:/ { print $2 }' "/proc/$1/status" 2>/dev/null)
  [ -n "$pai" ] && [ "$(cat "/proc/$pai/comm" 2>/dev/null)" = fbguard ] && echo "$pai"
}

# Stops this server alone: the service's stop script would end every guardian on the machine,
# the private servers of other namespaces with them.
parar() {
  local pid guarda _
  if [ -n "$SYSTEMD" ]; then
    systemctl stop "$SERVICO" >/dev/null 2>&1 || true
  fi
  pid=$(servidor_pid) || return 0
  guarda=$(guardiao_de "$pid" || true)
  # The guardian first, or it would start the server again.
  [ -n "$guarda" ] && kill -TERM "$guarda" 2>/dev/null
  for _ in $(seq 1 50); do
    [ -z "$guarda" ] || ! kill -0 "$guarda" 2>/dev/null && break
    sleep 0.2
  done
  kill -TERM "$pid" 2>/dev/null || true
  for _ in $(seq 1 100); do
    kill -0 "$pid" 2>/dev/null || break
    sleep 0.2
  done
  rm -f "$PIDFILE"
}

iniciar() {
  if [ -n "$SYSTEMD" ]; then
    # The zone reaches the service through its unit; a start script's environment would not.
    mkdir -p "/etc/systemd/system/$SERVICO.service.d"
    printf '[Service]\nEnvironment=TZ=%s\n' "$FUSO" > "/etc/systemd/system/$SERVICO.service.d/quorel.conf"
    systemctl daemon-reload
    systemctl enable "$SERVICO" >/dev/null 2>&1 || true
    systemctl start "$SERVICO"
  else
    # As the service's start script does, without its test for a guardian anywhere on the
    # machine (a private server's would do).
    mkdir -p "$(dirname "$PIDFILE")"
    chown firebird:firebird "$(dirname "$PIDFILE")"
    chmod 0770 "$(dirname "$PIDFILE")"
    rm -f "$PIDFILE"
    TZ="$FUSO" start-stop-daemon --start --quiet --chuid firebird --pidfile "$PIDFILE" \
      --exec /usr/sbin/fbguard -- -daemon -forever -pidfile "$PIDFILE" >/dev/null
  fi
}

if pid=$(servidor_pid); then
  motivo=""
  if ! tr '\0' '\n' < "/proc/$pid/environ" 2>/dev/null | grep -qx "TZ=$FUSO"; then
    motivo="fuso horário diferente de $FUSO"
  elif ! escuta_como_configurado; then
    motivo="não atende em ${ENDERECO:-todos os endereços} (porta $PORTA)"
  fi
  if [ -n "$motivo" ]; then
    echo "Reiniciando o servidor Firebird: $motivo."
    parar
  fi
fi

# Embedded work done as root keeps its lock files apart: the server, running as the user
# firebird, must own its own lock folder.
export -n FIREBIRD_LOCK 2>/dev/null || true
unset FIREBIRD_LOCK

if ! servidor_pid >/dev/null; then
  ADMIN_LOCK=$(mktemp -d)
  # The SYSDBA password of the server, set through the embedded engine (no server needed for it).
  tmp=$(mktemp -d)
  echo "CREATE DATABASE '$tmp/u.fdb' USER 'SYSDBA' PASSWORD 'x';" | FIREBIRD_LOCK=$ADMIN_LOCK isql-fb -q >/dev/null 2>&1 || true
  echo "CREATE OR ALTER USER SYSDBA PASSWORD '$SENHA' USING PLUGIN Srp; COMMIT;" \
    | FIREBIRD_LOCK=$ADMIN_LOCK isql-fb -q -user SYSDBA "$tmp/u.fdb" >/dev/null
  rm -rf "$tmp" "$ADMIN_LOCK"
  # A lock folder left by an embedded run as root would keep the server from starting.
  if [ -d /tmp/firebird ]; then
    chown -R firebird:firebird /tmp/firebird 2>/dev/null || true
  fi
  chown firebird:firebird /var/lib/firebird/3.0/system/security3.fdb 2>/dev/null || true
  if ! iniciar; then
    { echo "O servidor Firebird não pôde ser iniciado (serviço $SERVICO, porta $PORTA)."; diagnostico; } >&2
    exit 1
  fi
fi

if [ -n "${QUOREL_TEST_FB_DIR:-}" ]; then
  mkdir -p "$QUOREL_TEST_FB_DIR"
  chown firebird:firebird "$QUOREL_TEST_FB_DIR" 2>/dev/null || true
  chmod 0777 "$QUOREL_TEST_FB_DIR"
fi

# --- ready when the server itself answers --------------------------------------------------------
# Asked through its service manager, at the address the terminals use: no database needed. A
# refused password is also an answer (the server is up; the message says so below).
if [ -n "$ENDERECO" ]; then
  ALVO="$ENDERECO"
else
  ALVO=127.0.0.1
fi
case "$ALVO" in *:*) ALVO_URL="[$ALVO]" ;; *) ALVO_URL="$ALVO" ;; esac
resposta=""
pronto=""
limite=$(( $(date +%s) + ESPERA ))
while :; do
  if resposta=$(fbsvcmgr "$ALVO_URL/$PORTA:service_mgr" user SYSDBA password "$SENHA" info_server_version 2>&1); then
    pronto=1
    break
  fi
  if grep -qi "user name and password" <<<"$resposta"; then
    pronto=senha
    break
  fi
  [ "$(date +%s)" -lt "$limite" ] || break
  sleep 0.3
done
if [ -z "$pronto" ] || ! escuta_como_configurado; then
  {
    echo "O servidor Firebird não respondeu em $ALVO_URL, porta $PORTA, em $ESPERA s."
    [ -n "$resposta" ] && echo "Última resposta: $(tr '\n' ' ' <<<"$resposta")"
    diagnostico
  } >&2
  exit 1
fi
if [ "$pronto" = senha ]; then
  echo "Aviso: o servidor responde, mas não aceitou a senha do SYSDBA informada (QUOREL_TEST_FB_PASSWORD)." >&2
fi

# --- what the terminals write in Banco.ini -------------------------------------------------------
case "$ENDERECO" in
  localhost | 127.* | ::1) enderecos="" ;;
  "") ;;
  *) enderecos="$ENDERECO" ;;
esac
if [ -z "$ENDERECO" ]; then
  enderecos=$(hostname -I 2>/dev/null | tr ' ' '\n' | grep -v '^$' | grep -v '^fe80:' || true)
fi
echo "Servidor Firebird pronto na porta $PORTA ($(sed -n 's/^Server version: *//p' <<<"$resposta" | head -n1))."
if [ -n "$enderecos" ]; then
  echo "Nos outros terminais, escreva no Banco.ini (seção [BD]) um destes endereços desta máquina:"
  # An IPv6 address goes in brackets, where the port and the path follow it.
  for e in $enderecos; do case "$e" in *:*) echo "  IP=[$e]" ;; *) echo "  IP=$e" ;; esac; done
  [ -z "$ENDERECO" ] && echo "  (ou IP=$(hostname), se os terminais acharem esta máquina pelo nome)"
elif [ -n "$ENDERECO" ]; then
  echo "O servidor atende só nesta máquina (--endereco $ENDERECO): os outros terminais não o alcançam."
else
  echo "Esta máquina não tem endereço de rede além do local: só ela mesma alcança o servidor (IP=localhost)."
fi
if [ "$PORTA" != 3050 ]; then
  echo "A porta não é a padrão: escreva também o endereço como IP=<endereço>/$PORTA."
fi
