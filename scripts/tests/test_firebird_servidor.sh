#!/usr/bin/env bash
# The server set-up command (scripts/firebird-servidor.sh) on a world of its own: private mount,
# network and process namespaces over a copy of Debian's stock configuration
# ("RemoteBindAddress = localhost"), so the machine's own server is never touched. Checked: the
# server ends up answering on every address, and a client in another network namespace reaches
# it through a veth address of this "machine"; a second run restarts nothing; --endereco binds
# one address only; an address of another machine is refused before anything changes; a server
# that does not come up fails the command with a message instead of a silent success. All along,
# another process called firebird runs (the private server of some test), which the command must
# neither take for the machine's server nor stop.
#
# Run by the server suite (skipped with code 77 on the embedded-engine suite). Needs root, as CI
# runs it; without the rights to make namespaces it says so and is skipped.
set -uo pipefail
RAIZ=$(cd "$(dirname "$0")/../.." && pwd)
SCRIPT="$RAIZ/scripts/firebird-servidor.sh"

if [ "${1:-}" != --dentro ]; then
  if [ -n "${QUOREL_EXIGE_SERVIDOR:-}" ] && [ -z "${QUOREL_TEST_FB_SERVER:-}" ]; then
    echo "Pulado: roda com os testes do servidor Firebird (QUOREL_TEST_FB_SERVER)."
    exit 77
  fi
  for p in unshare ip ss fbsvcmgr isql-fb /usr/sbin/firebird; do
    command -v "$p" >/dev/null 2>&1 || { echo "FALHOU: falta $p (instale com scripts/setup.sh)." >&2; exit 1; }
  done
  # The cause the system gives is the one said: no rights is one, a sandbox that forbids changing
  # the mounts' propagation or a kernel without namespaces are others.
  if ! causa=$(unshare --mount --net --pid --fork --mount-proc true 2>&1); then
    echo "Pulado: não foi possível criar namespaces: ${causa:-unshare falhou sem dizer por quê}"
    exit 77
  fi
  T=$(mktemp -d /tmp/qfbsrv.XXXXXX)
  trap 'rm -rf "$T"' EXIT
  chmod 0755 "$T"
  # The world: Debian's configuration as installed (the line this command writes taken out again,
  # should the machine's own file carry it), the server's system folder, and empty run, lock and
  # log folders for the user firebird.
  mkdir -p "$T/etc" "$T/var" "$T/run" "$T/lock" "$T/log" "$T/dados"
  cp -a /etc/firebird/3.0/. "$T/etc/"
  rm -f "$T/etc/firebird.conf.antes-quorel"
  sed -i -e '/^[[:space:]]*RemoteBindAddress[[:space:]]*=/d' -e '/^# Quorel: /d' "$T/etc/firebird.conf"
  echo "RemoteBindAddress = localhost" >> "$T/etc/firebird.conf"
  cp -a /var/lib/firebird/3.0/. "$T/var/"
  chown firebird:firebird "$T/run" "$T/lock" "$T/log" "$T/dados"
  chmod 0770 "$T/run" "$T/lock" "$T/log"
  chmod 0777 "$T/dados"
  mkdir -p /run/firebird3.0 /tmp/firebird /var/log/firebird
  unshare --mount --net --pid --fork --mount-proc --propagation private bash "$0" --dentro "$T"
  exit $?
fi

# --- inside the private world -------------------------------------------------------------------
T="$2"
mount --bind "$T/etc" /etc/firebird/3.0
mount --bind "$T/var" /var/lib/firebird/3.0
mount --bind "$T/run" /run/firebird3.0
mount --bind "$T/lock" /tmp/firebird
mount --bind "$T/log" /var/log/firebird
ip link set lo up
export QUOREL_FB_ESPERA=30
unset QUOREL_TEST_FB_DIR

falhou=0
falha() { echo "FALHOU: $*" >&2; falhou=1; }
escutando() { ss -Hltn 'sport = :3050' | awk '{ print $4 }' | sort | tr '\n' ' '; }
# The machine's server: the one listening on its port here.
servidor_pid() { ss -Hltnp 'sport = :3050' | grep -o 'pid=[0-9]*' | head -1 | cut -d= -f2; }

# Someone else's private server, as tests and the shop's day run them: a process called firebird,
# on the zone the command wants, not listening on the machine's port.
mkdir -p "$T/outro"
cp /bin/sleep "$T/outro/firebird"
TZ=America/Sao_Paulo "$T/outro/firebird" infinity &
outro=$!

# A second machine: a network namespace joined to this one by a veth pair.
ip netns add cliente
ip link add qsrv type veth peer name qcli
ip link set qcli netns cliente
ip addr add 10.77.0.1/24 dev qsrv
ip link set qsrv up
ip netns exec cliente ip addr add 10.77.0.2/24 dev qcli
ip netns exec cliente ip link set qcli up
ip netns exec cliente ip link set lo up
limpar() {
  /etc/init.d/firebird3.0 stop >/dev/null 2>&1
  ip netns del cliente 2>/dev/null
}
trap limpar EXIT

# The other machine asks the server for its version and then creates, writes and reads a database
# through it: what a terminal does with IP=<endereço> in its Banco.ini.
do_cliente() { # address
  ip netns exec cliente fbsvcmgr "$1:service_mgr" user SYSDBA password masterkey info_server_version >/dev/null 2>&1 || return 1
  local banco="$T/dados/c-$RANDOM.fdb" saida
  saida=$(ip netns exec cliente isql-fb -q -user SYSDBA -password masterkey 2>&1 <<SQL
CREATE DATABASE '$1:$banco';
CREATE TABLE T (N INTEGER);
INSERT INTO T VALUES (42);
COMMIT;
SELECT 'LIDO' || N FROM T;
DROP DATABASE;
SQL
)
  grep -q LIDO42 <<<"$saida"
}

# 1. Debian's configuration: after the command the server answers on every address, and says so.
saida=$(bash "$SCRIPT" 2>&1); rc=$?
[ "$rc" -eq 0 ] || falha "primeira execução: código $rc: $saida"
grep -qx 'RemoteBindAddress = ' /etc/firebird/3.0/firebird.conf || falha "configuração não escrita: $(grep RemoteBindAddress /etc/firebird/3.0/firebird.conf)"
[ -f /etc/firebird/3.0/firebird.conf.antes-quorel ] || falha "a configuração original não foi guardada"
grep -qE '(0\.0\.0\.0|\*|\[::\]):3050' <<<"$(escutando)" || falha "não escuta em todos os endereços: $(escutando)"
grep -q 'IP=10.77.0.1' <<<"$saida" || falha "o endereço para os terminais não foi mostrado: $saida"
grep -q 'Servidor Firebird pronto' <<<"$saida" || falha "não disse que o servidor está pronto: $saida"
do_cliente 10.77.0.1 || falha "a outra máquina não alcançou o servidor em 10.77.0.1"
pid1=$(servidor_pid)

# 2. Again: nothing to change, nothing restarted.
conf1=$(md5sum < /etc/firebird/3.0/firebird.conf)
saida=$(bash "$SCRIPT" 2>&1); rc=$?
[ "$rc" -eq 0 ] || falha "segunda execução: código $rc: $saida"
[ "$(servidor_pid)" = "$pid1" ] || falha "a segunda execução reiniciou o servidor ($pid1 -> $(servidor_pid))"
[ "$(md5sum < /etc/firebird/3.0/firebird.conf)" = "$conf1" ] || falha "a segunda execução mudou a configuração"
if grep -q 'Reiniciando\|Configuração:' <<<"$saida"; then falha "a segunda execução disse que mudou algo: $saida"; fi

# 3. One address named: the server moves there, and the other machine still reaches it.
saida=$(bash "$SCRIPT" --endereco 10.77.0.1 2>&1); rc=$?
[ "$rc" -eq 0 ] || falha "--endereco: código $rc: $saida"
[ "$(escutando)" = "10.77.0.1:3050 " ] || falha "--endereco: escuta em '$(escutando)', esperado só 10.77.0.1:3050"
grep -q 'IP=10.77.0.1' <<<"$saida" || falha "--endereco: o endereço não foi mostrado: $saida"
do_cliente 10.77.0.1 || falha "--endereco: a outra máquina não alcançou o servidor"

# 4. An address this machine does not have: refused, configuration and server untouched.
conf2=$(md5sum < /etc/firebird/3.0/firebird.conf); pid2=$(servidor_pid)
saida=$(bash "$SCRIPT" --endereco 10.99.99.99 2>&1); rc=$?
[ "$rc" -eq 2 ] || falha "endereço de outra máquina: código $rc, esperado 2"
grep -q 'não é desta máquina' <<<"$saida" || falha "endereço de outra máquina: mensagem: $saida"
[ "$(md5sum < /etc/firebird/3.0/firebird.conf)" = "$conf2" ] && [ "$(servidor_pid)" = "$pid2" ] \
  || falha "endereço de outra máquina: configuração ou servidor mudaram"

# 5. A server that does not come up: the command fails and says where it was to answer.
/etc/init.d/firebird3.0 stop >/dev/null 2>&1
mount --bind /bin/false /usr/sbin/firebird
saida=$(QUOREL_FB_ESPERA=3 bash "$SCRIPT" 2>&1); rc=$?
[ "$rc" -eq 1 ] || falha "servidor que não sobe: código $rc, esperado 1: $saida"
grep -qE 'O servidor Firebird não (pôde ser iniciado|respondeu em 127.0.0.1).*porta 3050' <<<"$saida" || falha "servidor que não sobe: mensagem: $saida"
/etc/init.d/firebird3.0 stop >/dev/null 2>&1
umount /usr/sbin/firebird

kill -0 "$outro" 2>/dev/null || falha "o outro processo firebird (de outro teste) foi parado"
kill "$outro" 2>/dev/null

[ "$falhou" -eq 0 ] && echo "firebird-servidor.sh: ok"
exit "$falhou"
