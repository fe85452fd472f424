#!/usr/bin/env bash
# A newcomer's first run of the real program, as the run command suggests it without a display:
# under xvfb-run, on a new embedded database. The program is xvfb-run's own child, and xvfb-run
# takes its virtual display down as soon as that child ends. Beside the program an operator types
# on the display (xdotool): the wizard's pages, then "Finalizar". The program must come back in
# the same process, so that the display stays up and the login appears: the login window must
# belong to the process xvfb-run started, take the new user's password and open the main window.
# The restarted process keeps the program's name (/proc/PID/comm).
#
#   bash program/tests/primeira_execucao.sh <quorel program>
#
# QUOREL_CAPTURA_TELA (a folder): the login after the restart is saved there as
# "reinicio-login.png".
set -uo pipefail

if [ "${1:-}" = --operador ]; then
  # --- the operator, on the program's display ----------------------------------------------------
  # Parent: the shell that became the program (exec), so $PPID is the program's process.
  T="$2"
  programa=$PPID
  echo $$ > "$T/operador.pid"
  echo "$programa" > "$T/programa.pid"
  achar() { timeout 90 xdotool search --sync --onlyvisible --name "$1" 2>/dev/null | head -n1; }
  teclar() { xdotool key --delay 40 "$@"; }
  digitar() { xdotool type --delay 15 "$1"; }
  w=$(achar "Bem vindo ao Quorel")
  [ -n "$w" ] || { echo "o assistente não apareceu" > "$T/operador.erro"; exit 1; }
  xdotool windowfocus --sync "$w"
  # CNPJ, then the company typed by hand (no registry service configured), Enter field to field.
  digitar 06157250000116; teclar Return
  for campo in "LOJA DO TESTE LTDA" "" "RUA DAS FLORES" "100" "CENTRO" "01001000" "SAO PAULO" "SP" ""; do
    [ -n "$campo" ] && digitar "$campo"
    teclar Return
  done
  digitar 1133334444; teclar Return
  digitar LOJA@EXEMPLO.COM.BR; teclar Return
  teclar Down; teclar Return # the tax regime: the first of the list
  digitar GERENTE; teclar Return
  digitar 1234; teclar Return
  digitar 1234; teclar Return
  teclar Return # "Finalizar" on the last page
  w=$(achar "Bem vindo de volta")
  [ -n "$w" ] || { echo "a tela de acesso não apareceu depois de Finalizar" > "$T/operador.erro"; exit 1; }
  xdotool getwindowpid "$w" > "$T/acesso.pid" 2>/dev/null
  # The name the system gives the restarted process (what pgrep -x, pidof and top show).
  cat "/proc/$programa/comm" > "$T/comm.txt" 2>/dev/null
  if [ -n "${QUOREL_CAPTURA_TELA:-}" ]; then
    mkdir -p "$QUOREL_CAPTURA_TELA"
    /usr/bin/python3 -c 'import os, sys; from PIL import ImageGrab; ImageGrab.grab(xdisplay=os.environ["DISPLAY"]).save(sys.argv[1])' \
      "$QUOREL_CAPTURA_TELA/reinicio-login.png" 2>>"$T/operador.erro"
  fi
  xdotool windowfocus --sync "$w"
  digitar 1234; teclar Return
  # In: the program says its start-up is over; then it is ended as a shop closes a session.
  for _ in $(seq 1 600); do
    grep -q "inicialização concluída" "$T/saida.txt" 2>/dev/null && break
    kill -0 "$programa" 2>/dev/null || break
    sleep 0.1
  done
  echo ok > "$T/operador.fim"
  kill -TERM "$programa" 2>/dev/null
  exit 0
fi

# --- the test ----------------------------------------------------------------------------------------
BIN="${1:?o programa quorel}"
[ -x "$BIN" ] || { echo "FALHOU: programa não encontrado: $BIN" >&2; exit 1; }
falta=()
for p in xvfb-run xdotool timeout; do command -v "$p" >/dev/null 2>&1 || falta+=("$p"); done
/usr/bin/python3 -c 'from PIL import ImageGrab' 2>/dev/null || falta+=(python3-pil)
if [ ${#falta[@]} -gt 0 ]; then
  echo "Faltam: ${falta[*]} (instale com scripts/setup.sh)."
  [ -n "${QUOREL_JUIZES_OBRIGATORIOS:-}" ] && exit 1
  exit 77
fi

T=$(mktemp -d)
trap 'rm -rf "$T"' EXIT
export FIREBIRD_LOCK="${FIREBIRD_LOCK:-$T/lock}"
mkdir -p "$FIREBIRD_LOCK"
unset QT_QPA_PLATFORM
printf '[BD]\nIP=\nPath=%s/DADOS.FDB\nUsuario=SYSDBA\nSenha=masterkey\n' "$T" > "$T/Banco.ini"
"$BIN" --home "$T" --criar-banco > "$T/criar.txt" 2>&1 || { echo "FALHOU: o banco não foi criado: $(cat "$T/criar.txt")" >&2; exit 1; }

# The program replaces the shell xvfb-run started (exec): it is xvfb-run's child itself.
timeout 240 xvfb-run -a -s "-screen 0 1024x768x24" \
  bash -c 'bash "$0" --operador "$1" & exec "$2" --home "$1"' "$0" "$T" "$BIN" > "$T/saida.txt" 2>&1
rc=$?
# An operator still waiting (for a login that never came) is stopped before its folder goes.
operador=$(cat "$T/operador.pid" 2>/dev/null)
[ -n "$operador" ] && kill "$operador" 2>/dev/null

falhou=0
falha() { echo "FALHOU: $*" >&2; falhou=1; }
[ -f "$T/operador.erro" ] && [ -s "$T/operador.erro" ] && falha "operador: $(cat "$T/operador.erro")"
[ -f "$T/operador.fim" ] || falha "o operador não chegou ao fim"
programa=$(cat "$T/programa.pid" 2>/dev/null)
acesso=$(cat "$T/acesso.pid" 2>/dev/null)
[ -n "$acesso" ] && [ "$acesso" = "$programa" ] \
  || falha "a tela de acesso é do processo '${acesso:-nenhum}', não do que o xvfb-run iniciou ($programa)"
grep -q "inicialização concluída" "$T/saida.txt" || falha "o programa não passou da tela de acesso"
# The kernel keeps the first 15 bytes of the file's name.
nome=$(basename "$BIN" | cut -c1-15)
comm=$(cat "$T/comm.txt" 2>/dev/null)
[ "$comm" = "$nome" ] || falha "depois de Finalizar o processo se chama '${comm:-?}', não '$nome'"
# Ended by the operator's SIGTERM (128 + 15) once the main window was open.
[ "$rc" -eq 143 ] || falha "código de saída $rc (esperado 143, o término pedido pelo operador)"
if [ "$falhou" -ne 0 ]; then
  echo "--- saída do programa:" >&2
  cat "$T/saida.txt" >&2
  exit 1
fi
echo "primeira execução: ok"
