#!/usr/bin/env bash
# Several terminals on the shop's Firebird server, as the README sets them up: the server
# machine's own terminal writes IP=127.0.0.1 in its Banco.ini, and a second terminal on another
# machine writes this machine's network address. The other machine is a network namespace
# joined to this one by a veth pair, so it reaches the server only through that non-loopback
# address. Each terminal is the real program, started with a host name of its own; both must
# start and register themselves in the one database the server keeps.
#
#   bash program/tests/segundo_terminal.sh <quorel program>
#
# Run by the server suite (QUOREL_TEST_FB_SERVER, QUOREL_TEST_FB_DIR, QUOREL_TEST_FB_PASSWORD, as
# scripts/test.sh sets them after scripts/firebird-servidor.sh); skipped with code 77 on the
# embedded-engine suite. Needs root, as CI runs it, to make the namespace.
set -uo pipefail
BIN="${1:?o programa quorel}"
if [ -z "${QUOREL_TEST_FB_SERVER:-}" ]; then
  echo "Pulado: roda com os testes do servidor Firebird (QUOREL_TEST_FB_SERVER)."
  exit 77
fi
[ -x "$BIN" ] || { echo "FALHOU: programa não encontrado: $BIN" >&2; exit 1; }
for p in ip unshare isql-fb; do
  command -v "$p" >/dev/null 2>&1 || { echo "FALHOU: falta $p (instale com scripts/setup.sh)." >&2; exit 1; }
done
PORTA=3050
case "$QUOREL_TEST_FB_SERVER" in */*) PORTA="${QUOREL_TEST_FB_SERVER##*/}" ;; esac
PASTA="${QUOREL_TEST_FB_DIR:-/var/lib/quorel-testes}"
SENHA="${QUOREL_TEST_FB_PASSWORD:-masterkey}"

N=$$
NS="qterm$N"
VETH="qt${N}"
T=$(mktemp -d)
BANCO="$PASTA/segundo-terminal-$N.fdb"
limpar() {
  ip link del "${VETH}a" 2>/dev/null
  ip netns del "$NS" 2>/dev/null
  rm -f "$BANCO"
  rm -rf "$T"
}
trap limpar EXIT

# The other machine. A /30 of 10.213.0.0/16 that no interface here uses yet.
if ! ip netns add "$NS" 2>"$T/ns.err"; then
  echo "Pulado: não foi possível criar um namespace de rede ($(cat "$T/ns.err")); rode como root."
  exit 77
fi
REDE=""
for i in $(seq $(( N % 200 )) $(( N % 200 + 50 ))); do
  cand="10.213.$(( i % 250 ))"
  ip -o addr show | grep -q " $cand\." || { REDE=$cand; break; }
done
[ -n "$REDE" ] || { echo "FALHOU: nenhuma sub-rede livre em 10.213.0.0/16." >&2; exit 1; }
SERVIDOR="$REDE.1"
ip link add "${VETH}a" type veth peer name "${VETH}b" \
  && ip link set "${VETH}b" netns "$NS" \
  && ip addr add "$SERVIDOR/30" dev "${VETH}a" \
  && ip link set "${VETH}a" up \
  && ip netns exec "$NS" ip addr add "$REDE.2/30" dev "${VETH}b" \
  && ip netns exec "$NS" ip link set "${VETH}b" up \
  && ip netns exec "$NS" ip link set lo up \
  || { echo "FALHOU: a rede entre as duas máquinas não foi montada." >&2; exit 1; }

ini() { # folder, IP
  mkdir -p "$1"
  printf '[BD]\nIP=%s\nPath=%s\nUsuario=SYSDBA\nSenha=%s\n' "$2" "$BANCO" "$SENHA" > "$1/Banco.ini"
}
export QT_QPA_PLATFORM=offscreen
falhou=0
falha() { echo "FALHOU: $*" >&2; falhou=1; }

# The database, created through the server by the server machine's terminal (README, step 3).
ini "$T/caixa1" "127.0.0.1/$PORTA"
"$BIN" --home "$T/caixa1" --criar-banco > "$T/criar.txt" 2>&1 || { falha "o banco não foi criado: $(cat "$T/criar.txt")"; exit 1; }

# Terminal 1, on the server machine; terminal 2, on the other one, through the network address.
ini "$T/caixa2" "$SERVIDOR/$PORTA"
unshare --uts sh -c 'hostname caixa-um && exec "$0" --home "$1" --sair-apos-iniciar' "$BIN" "$T/caixa1" > "$T/caixa1.txt" 2>&1 \
  || falha "o terminal do servidor não iniciou: $(cat "$T/caixa1.txt")"
ip netns exec "$NS" unshare --uts sh -c 'hostname caixa-dois && exec "$0" --home "$1" --sair-apos-iniciar' "$BIN" "$T/caixa2" \
  > "$T/caixa2.txt" 2>&1 || falha "o segundo terminal não iniciou: $(cat "$T/caixa2.txt")"
grep -q "inicialização concluída ($SERVIDOR/$PORTA:$BANCO)" "$T/caixa2.txt" \
  || falha "o segundo terminal não chegou ao fim da inicialização pelo endereço $SERVIDOR: $(cat "$T/caixa2.txt")"

# A database missing on the server, asked for from the other machine: the message names the
# server, the file (not "a pasta") and the engine's reason, with its accents.
mkdir -p "$T/caixa3"
printf '[BD]\nIP=%s\nPath=%s\nUsuario=SYSDBA\nSenha=%s\n' "$SERVIDOR/$PORTA" "$PASTA/NAOEXISTE-$N.FDB" "$SENHA" > "$T/caixa3/Banco.ini"
ip netns exec "$NS" "$BIN" --home "$T/caixa3" --sair-apos-iniciar > "$T/caixa3.txt" 2>&1 \
  && falha "iniciou com um banco que não existe no servidor"
grep -qF "Não foi possível conectar na base de dados!" "$T/caixa3.txt" || falha "mensagem sem o acento: $(cat "$T/caixa3.txt")"
grep -qF "Verifique o arquivo $PASTA/NAOEXISTE-$N.FDB no servidor $SERVIDOR/$PORTA." "$T/caixa3.txt" \
  || falha "a mensagem não nomeia o arquivo e o servidor: $(cat "$T/caixa3.txt")"
grep -q "Motivo: ..*" "$T/caixa3.txt" || falha "a mensagem não traz o motivo do servidor: $(cat "$T/caixa3.txt")"
grep -q "Verifique a pasta" "$T/caixa3.txt" && falha "a mensagem chama o arquivo de pasta"

# Both terminals registered in the one database, as the server sees it.
terminais=$(isql-fb -q -user SYSDBA -password "$SENHA" "localhost/$PORTA:$BANCO" 2>&1 <<'SQL'
SET HEADING OFF;
SELECT TRIM(NOME) FROM VENDAS_TERMINAIS WHERE NOME IN ('CAIXA-UM', 'CAIXA-DOIS') ORDER BY NOME;
SQL
)
terminais=$(awk 'NF { print $1 }' <<<"$terminais" | paste -sd, -)
[ "$terminais" = "CAIXA-DOIS,CAIXA-UM" ] || falha "terminais registrados no banco: '$terminais', esperados CAIXA-DOIS e CAIXA-UM"

[ "$falhou" -eq 0 ] && echo "segundo terminal pelo endereço $SERVIDOR: ok"
exit "$falhou"
