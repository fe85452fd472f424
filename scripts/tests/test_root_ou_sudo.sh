#!/usr/bin/env bash
# The server scripts as a newcomer meets them on a minimal Debian:
# - firebird-servidor.sh run by a user other than root on a machine without sudo says to run it as
#   root, and touches nothing (the README says "as root (or with sudo)");
# - the server script's own test, where namespaces cannot be made, prints the cause the system
#   gave (here a sandbox that forbids changing the mounts' propagation), not a guess.
#
#   bash scripts/tests/test_root_ou_sudo.sh
set -uo pipefail
RAIZ=$(cd "$(dirname "$0")/../.." && pwd)
T=$(mktemp -d)
chmod 0755 "$T"
trap 'rm -rf "$T"' EXIT
falhou=0
falha() { echo "FALHOU: $*" >&2; falhou=1; }

# 1. Another user, and no sudo on the machine: only "id" and the shell's own words are there.
if [ "$(id -u)" -eq 0 ] && command -v setpriv >/dev/null 2>&1; then
  mkdir -p "$T/semsudo"
  ln -s "$(command -v id)" "$T/semsudo/id"
  cp "$RAIZ/scripts/firebird-servidor.sh" "$T/firebird-servidor.sh"
  chmod 0644 "$T/firebird-servidor.sh"
  setpriv --reuid=65534 --regid=65534 --clear-groups env -i PATH="$T/semsudo" /bin/bash "$T/firebird-servidor.sh" \
    > "$T/saida.txt" 2>&1
  rc=$?
  [ "$rc" -eq 2 ] || falha "firebird-servidor.sh sem root e sem sudo terminou com $rc (esperado 2): $(cat "$T/saida.txt")"
  grep -q "Rode como root" "$T/saida.txt" || falha "a mensagem não diz para rodar como root: $(cat "$T/saida.txt")"
  grep -q "sudo: command not found\|sudo: comando não encontrado" "$T/saida.txt" && falha "o script chamou um sudo que não existe"
else
  echo "Parte 1 pulada: precisa de root e setpriv para rodar como outro usuário."
fi

# 2. The namespaces refused for another reason than rights: the test says the system's words.
mkdir -p "$T/falso"
cat > "$T/falso/unshare" <<'FALSO'
#!/bin/sh
echo "unshare: cannot change root filesystem propagation: Permission denied" >&2
exit 1
FALSO
chmod +x "$T/falso/unshare"
falta=""
for p in ip ss fbsvcmgr isql-fb /usr/sbin/firebird; do command -v "$p" >/dev/null 2>&1 || falta="$falta $p"; done
if [ -n "$falta" ]; then
  echo "Parte 2 pulada: faltam$falta."
else
  env -u QUOREL_EXIGE_SERVIDOR PATH="$T/falso:$PATH" bash "$RAIZ/scripts/tests/test_firebird_servidor.sh" > "$T/ns.txt" 2>&1
  rc=$?
  [ "$rc" -eq 77 ] || falha "o teste do servidor terminou com $rc (esperado 77, pulado): $(cat "$T/ns.txt")"
  grep -qF "cannot change root filesystem propagation: Permission denied" "$T/ns.txt" \
    || falha "o teste do servidor não mostrou a causa dada pelo sistema: $(cat "$T/ns.txt")"
  grep -q "rode como root" "$T/ns.txt" && falha "o teste do servidor culpou a falta de root: $(cat "$T/ns.txt")"
fi

[ "$falhou" -eq 0 ] && echo "scripts como root ou com sudo: ok"
exit "$falhou"
