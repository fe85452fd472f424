#!/usr/bin/env bash
# The run command, with the package tools, the build tool, the server check and the program
# replaced by recorders: a second run calls no package tool; without a display nothing is built;
# Banco.ini and the installation key are readable by their owner only; an IP naming this machine
# gets its database created as an empty one does, another host's never.
set -euo pipefail
RAIZ=$(cd "$(dirname "$0")/../.." && pwd)
T=$(mktemp -d)
trap 'rm -rf "$T"' EXIT
LOG="$T/chamadas.log"
mkdir -p "$T/bin"
touch "$LOG" "$T/dpkg-status"

gravador() { # name, body run after the call is recorded
  printf '#!/usr/bin/env bash\necho "%s $*" >> "%s"\n%s\n' "$1" "$LOG" "${2:-}" > "$T/bin/$1"
  chmod +x "$T/bin/$1"
}
for f in apt-get apt dpkg debconf-set-selections; do gravador "$f"; done
gravador sudo 'exec "$@"'
# Every package is installed except those named in FALTA.
gravador dpkg-query 'for p in $FALTA; do [ "${@: -1}" = "$p" ] && exit 1; done; printf "install ok installed"'
gravador pgrep 'exit 0'
# The build leaves a program that records its calls and creates the database Banco.ini names.
gravador cmake 'case "$*" in *--build*)
  mkdir -p "$QUOREL_BUILD_DIR/bin"
  cat > "$QUOREL_BUILD_DIR/bin/quorel" <<PROG
#!/usr/bin/env bash
echo "quorel \$*" >> "$LOG"
if [ "\$3" = "--criar-banco" ]; then touch "\$(sed -n "s/^Path=//p" "\$2/Banco.ini")"; fi
PROG
  chmod +x "$QUOREL_BUILD_DIR/bin/quorel" ;;
esac'

export LOG PATH="$T/bin:$PATH" QUOREL_BUILD_DIR="$T/build" QUOREL_DATA="$T/data" QUOREL_DPKG_STATUS="$T/dpkg-status"
falhou=0
falha() { echo "FALHOU: $*" >&2; echo "--- chamadas:" >&2; grep -v "^dpkg-query" "$LOG" >&2; falhou=1; }
pacotes() { grep -E '^(apt-get|apt|dpkg|dpkg-query|debconf-set-selections) ' "$LOG" || true; }
rodar() { : > "$LOG"; bash "$RAIZ/scripts/run.sh" "$@"; }

# Without a display: said at once, nothing built, no package looked at.
set +e
saida=$(env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM bash -c ': > "$0"; bash "$1/scripts/run.sh"' "$LOG" "$RAIZ" 2>&1)
rc=$?
set -e
[ "$rc" -eq 2 ] || falha "sem tela: código $rc, esperado 2"
grep -q "Nenhuma tela gráfica" <<<"$saida" || falha "sem tela: a mensagem não apareceu"
if grep -q '^cmake ' "$LOG" || [ -n "$(pacotes)" ]; then falha "sem tela: compilou ou consultou pacotes"; fi

export QT_QPA_PLATFORM=offscreen
# First run with a package missing: it is installed, the embedded database created.
FALTA=libzip-dev rodar --sair-apos-iniciar
grep -q '^apt-get install .*libzip-dev' "$LOG" || falha "primeira execução: o pacote que faltava não foi instalado"
grep -q -- "--criar-banco" "$LOG" || falha "primeira execução: o banco embarcado não foi criado"
grep -q -- "^quorel --home $T/data --sair-apos-iniciar" "$LOG" || falha "primeira execução: o programa não foi iniciado"
[ "$(stat -c %a "$T/data/Banco.ini")" = 600 ] || falha "Banco.ini legível por outros: $(stat -c %a "$T/data/Banco.ini")"

# Second run: no package tool at all, and the program still starts; the installation's key, copied
# in from another terminal with wider rights, is closed to its owner.
printf 'QUOREL-CHAVE-1\n' > "$T/data/Quorel.chave"
chmod 644 "$T/data/Quorel.chave"
rodar --sair-apos-iniciar
[ "$(stat -c %a "$T/data/Quorel.chave")" = 600 ] || falha "Quorel.chave legível por outros: $(stat -c %a "$T/data/Quorel.chave")"
[ -z "$(pacotes)" ] || falha "segunda execução chamou ferramentas de pacotes: $(pacotes)"
grep -q '^quorel --home' "$LOG" || falha "segunda execução: o programa não foi iniciado"
if grep -q -- "--criar-banco" "$LOG"; then falha "segunda execução: criou o banco de novo"; fi

# A change in the installed packages makes the next run look again.
touch -d '+1 minute' "$T/dpkg-status"
rodar --sair-apos-iniciar
grep -q '^dpkg-query ' "$LOG" || falha "pacotes mudaram e a lista não foi conferida"

# Banco.ini pointing at this machine's server: the database is created as for the embedded one;
# a Banco.ini made readable by others is closed again.
for ip in 127.0.0.1 localhost "$(hostname)"; do
  rm -rf "$T/srv"
  printf '[BD]\nIP=%s\nPath=%s/srv/DADOS.FDB\n' "$ip" "$T" > "$T/data/Banco.ini"
  chmod 644 "$T/data/Banco.ini"
  rodar --sair-apos-iniciar
  grep -q -- "--criar-banco" "$LOG" || falha "IP=$ip: o banco não foi criado"
  [ -f "$T/srv/DADOS.FDB" ] || falha "IP=$ip: arquivo do banco ausente"
  [ "$(stat -c %a "$T/data/Banco.ini")" = 600 ] || falha "IP=$ip: Banco.ini não voltou a 600"
done
# Another machine's server is never asked to create anything from here.
rm -rf "$T/srv"
printf '[BD]\nIP=servidor-da-loja.exemplo\nPath=%s/srv/DADOS.FDB\n' "$T" > "$T/data/Banco.ini"
rodar --sair-apos-iniciar
if grep -q -- "--criar-banco" "$LOG"; then falha "IP de outra máquina: tentou criar o banco"; fi

[ "$falhou" -eq 0 ] && echo "run.sh: ok"
exit "$falhou"
