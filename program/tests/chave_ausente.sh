#!/usr/bin/env bash
# A terminal given the shop's Banco.ini without its Quorel.chave: the real program must say which
# password needs the key and the full path where the copied file goes, write that to the log, and
# make no key of its own (which would stand in the way of the copy). With the copy in place it
# starts.
#
#   bash program/tests/chave_ausente.sh <quorel program>
set -uo pipefail
BIN="${1:?o programa quorel}"
[ -x "$BIN" ] || { echo "FALHOU: programa não encontrado: $BIN" >&2; exit 1; }
T=$(mktemp -d)
trap 'rm -rf "$T"' EXIT
export FIREBIRD_LOCK="${FIREBIRD_LOCK:-$T/lock}"
mkdir -p "$FIREBIRD_LOCK" "$T/loja" "$T/caixa"
export QT_QPA_PLATFORM=offscreen
falhou=0
falha() { echo "FALHOU: $*" >&2; falhou=1; }

# The shop's first terminal: its start enciphers the password under the key it makes.
printf '[BD]\nIP=\nPath=%s/DADOS.FDB\nUsuario=SYSDBA\nSenha=masterkey\n' "$T" > "$T/loja/Banco.ini"
"$BIN" --home "$T/loja" --criar-banco > "$T/criar.txt" 2>&1 || { echo "FALHOU: o banco não foi criado: $(cat "$T/criar.txt")" >&2; exit 1; }
"$BIN" --home "$T/loja" --sair-apos-iniciar > "$T/loja.txt" 2>&1 || falha "o primeiro terminal não iniciou: $(cat "$T/loja.txt")"
grep -q '^Senha=\$QC1\$' "$T/loja/Banco.ini" || falha "a senha do primeiro terminal não foi cifrada: $(cat "$T/loja/Banco.ini")"

# The new terminal: Banco.ini copied, the key left out.
cp "$T/loja/Banco.ini" "$T/caixa/Banco.ini"
"$BIN" --home "$T/caixa" --sair-apos-iniciar > "$T/caixa.txt" 2>&1 && falha "iniciou sem a chave da loja"
grep -qF "$T/caixa/Quorel.chave" "$T/caixa.txt" || falha "a mensagem não diz onde pôr a chave: $(cat "$T/caixa.txt")"
grep -q "Senha de .*Banco.ini" "$T/caixa.txt" || grep -q "\[BD\] Senha" "$T/caixa.txt" \
  || falha "a mensagem não diz qual senha precisa da chave: $(cat "$T/caixa.txt")"
grep -rqF "$T/caixa/Quorel.chave" "$T/caixa/Log" 2>/dev/null || falha "a falta da chave não foi escrita no log"
[ ! -e "$T/caixa/Quorel.chave" ] || falha "o terminal criou uma chave própria"
grep -q '^Senha=\$QC1\$' "$T/caixa/Banco.ini" || falha "o Banco.ini copiado foi alterado"

# With the shop's key copied, the same terminal starts.
cp "$T/loja/Quorel.chave" "$T/caixa/Quorel.chave"
"$BIN" --home "$T/caixa" --sair-apos-iniciar > "$T/caixa2.txt" 2>&1 || falha "não iniciou com a chave copiada: $(cat "$T/caixa2.txt")"
grep -q "inicialização concluída" "$T/caixa2.txt" || falha "não chegou ao fim da inicialização: $(cat "$T/caixa2.txt")"

[ "$falhou" -eq 0 ] && echo "terminal sem a chave da loja: ok"
exit "$falhou"
