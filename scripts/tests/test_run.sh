#!/usr/bin/env bash
# The run command, with the package tools, the build tool, the server check and the program
# replaced by recorders: a second run calls no package tool; without a display nothing is built;
# the first build is announced with what it costs, later ones are not; Banco.ini and the
# installation key are readable by their owner only; an IP naming this machine gets its database created as an empty one does,
# another host's never; the program's own schemas reach a fresh data folder, and a schema folder
# the shop filled is left alone.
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
# Every package asked for is installed except those named in FALTA (one line each, as
# dpkg-query -W -f='${Package} ${Status}\n' prints them; a name it does not know, none).
gravador dpkg-query 'for p in "$@"; do
  case "$p" in -*) continue ;; esac
  case " $FALTA " in *" $p "*) ;; *) echo "$p install ok installed" ;; esac
done'
# The machine's server listens on its port unless SEM_SERVIDOR is set.
gravador ss '[ -n "${SEM_SERVIDOR:-}" ] || echo "LISTEN 0 4096 0.0.0.0:3050 0.0.0.0:*"'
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
mkdir -p "$T/data/Fiscal/DFe/Schemas/CTe"
echo '<xs:schema xmlns:xs="http://www.w3.org/2001/XMLSchema"/>' > "$T/data/Fiscal/DFe/Schemas/CTe/da_loja.xsd"
saida=$(FALTA=libzip-dev rodar --sair-apos-iniciar)
grep -q "Primeira compilação" <<<"$saida" || falha "primeira execução: não avisou que a primeira compilação demora"
grep -q "2 núcleos mediu-se" <<<"$saida" && grep -qE "^cerca de [0-9]+ minutos" <<<"$saida" || falha "primeira execução: o aviso não diz o tempo medido: $saida"
grep -q '^apt-get install .*libzip-dev' "$LOG" || falha "primeira execução: o pacote que faltava não foi instalado"
grep -q -- "--criar-banco" "$LOG" || falha "primeira execução: o banco embarcado não foi criado"
grep -q -- "^quorel --home $T/data --sair-apos-iniciar" "$LOG" || falha "primeira execução: o programa não foi iniciado"
[ "$(stat -c %a "$T/data/Banco.ini")" = 600 ] || falha "Banco.ini legível por outros: $(stat -c %a "$T/data/Banco.ini")"

# The official schemas, from the project itself, where the settings point; the NF-e package in
# both the NF-e and the NFC-e folders; the shop's own CT-e folder untouched.
for par in nfe/nfe_v4.00.xsd:NFe nfe/nfe_v4.00.xsd:NFCe nfe/consStatServ_v4.00.xsd:NFCe \
           mdfe/mdfe_v3.00.xsd:MDFe; do
  cmp -s "$RAIZ/fiscal/schemas/${par%%:*}" "$T/data/Fiscal/DFe/Schemas/${par##*:}/$(basename "${par%%:*}")" \
    || falha "schema ${par%%:*} ausente ou diferente em Schemas/${par##*:}"
done
[ "$(ls "$T/data/Fiscal/DFe/Schemas/CTe")" = da_loja.xsd ] || falha "a pasta de schemas do CT-e da loja foi mexida: $(ls "$T/data/Fiscal/DFe/Schemas/CTe" | head -3)"

# Second run: no package tool at all, and the program still starts; no word about the first build;
# the installation's key, copied in from another terminal with wider rights, is closed to its owner.
printf 'QUOREL-CHAVE-1\n' > "$T/data/Quorel.chave"
chmod 644 "$T/data/Quorel.chave"
saida=$(rodar --sair-apos-iniciar)
if grep -q "Primeira compilação" <<<"$saida"; then falha "segunda execução: repetiu o aviso da primeira compilação"; fi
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
# This machine's server not running: said, with how to start it, and nothing created.
rm -rf "$T/srv"
printf '[BD]\nIP=localhost\nPath=%s/srv/DADOS.FDB\n' "$T" > "$T/data/Banco.ini"
set +e
saida=$(SEM_SERVIDOR=1 rodar --sair-apos-iniciar 2>&1); rc=$?
set -e
[ "$rc" -eq 1 ] || falha "servidor parado: código $rc, esperado 1"
grep -q "firebird-servidor.sh" <<<"$saida" || falha "servidor parado: não disse como iniciá-lo: $saida"
if grep -q -- "^quorel" "$LOG"; then falha "servidor parado: o programa foi chamado"; fi
# Another machine's server is never asked to create anything from here.
rm -rf "$T/srv"
printf '[BD]\nIP=servidor-da-loja.exemplo\nPath=%s/srv/DADOS.FDB\n' "$T" > "$T/data/Banco.ini"
rodar --sair-apos-iniciar
if grep -q -- "--criar-banco" "$LOG"; then falha "IP de outra máquina: tentou criar o banco"; fi

[ "$falhou" -eq 0 ] && echo "run.sh: ok"
exit "$falhou"
