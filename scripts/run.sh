#!/usr/bin/env bash
# Builds Quorel and starts it on the database data/Banco.ini names (an embedded Firebird database
# in ./data by default).
# On the first run this script (not the program) writes data/Banco.ini with an empty IP and
# creates the empty database file; the program then builds its schema. A Banco.ini whose IP
# names this machine (a local Firebird server) gets its database created the same way.
set -euo pipefail
cd "$(dirname "$0")/.."
ROOT=$(pwd)
BUILD="${QUOREL_BUILD_DIR:-$ROOT/build}"
DATA="${QUOREL_DATA:-$ROOT/data}"

# Said before anything is built: a window program needs a screen.
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ] && [ -z "${QT_QPA_PLATFORM:-}" ]; then
  cat >&2 <<MSG
Nenhuma tela gráfica encontrada (DISPLAY e WAYLAND_DISPLAY estão vazios).
O Quorel é um programa de janelas: rode este comando dentro de uma sessão gráfica, ou
  xvfb-run bash scripts/run.sh            (tela virtual; instale o pacote xvfb)
  QT_QPA_PLATFORM=offscreen bash scripts/run.sh --sair-apos-iniciar   (sem tela: só verifica a inicialização)
MSG
  exit 2
fi

# Packages: checked once; later runs touch no package tool while the list and the installed
# packages stay as they were.
bash scripts/setup.sh --carimbo "$BUILD/.pacotes-instalados"
if [ ! -x "$BUILD/bin/quorel" ]; then
  # The first build compiles everything: said before the wait starts, with what it costs.
  cat <<MSG
Primeira compilação do Quorel: ela leva um bom tempo (numa máquina de 2 núcleos mediu-se
cerca de 70 minutos; esta tem $(nproc), e com mais núcleos leva menos). As próximas
compilações só refazem o que mudou. O progresso aparece abaixo: [feitos/total, %, segundos].
MSG
fi
cmake -S . -B "$BUILD" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
NINJA_STATUS="[%f/%t, %p, %e s] " cmake --build "$BUILD" --target quorel -j "$(nproc)"

mkdir -p "$DATA/Dados"
if [ ! -f "$DATA/Banco.ini" ]; then
  cat > "$DATA/Banco.ini" <<INI
[BD]
IP=
Path=$DATA/Dados/DADOS.FDB
Usuario=SYSDBA
Senha=masterkey
INI
  echo "Criado $DATA/Banco.ini (banco embarcado)."
fi
# It holds the database password: its owner alone may read it. So does the installation's key
# (made by the program on its first run; a copy brought from another terminal is closed here too).
chmod 600 "$DATA/Banco.ini"
[ ! -f "$DATA/Quorel.chave" ] || chmod 600 "$DATA/Quorel.chave"

# True when the host Banco.ini names is this machine (empty = embedded engine, no key =
# localhost).
esta_maquina() {
  local h="${1,,}"
  case "$h" in
    "" | localhost | localhost.* | 127.* | ::1) return 0 ;;
  esac
  [ "$h" = "$(hostname 2>/dev/null | tr '[:upper:]' '[:lower:]')" ] && return 0
  [ "$h" = "$(hostname -f 2>/dev/null | tr '[:upper:]' '[:lower:]')" ] && return 0
  local a
  for a in $(hostname -I 2>/dev/null); do
    [ "$h" = "$a" ] && return 0
  done
  return 1
}

ini_valor() { sed -n "s/^$1=//p" "$DATA/Banco.ini" | head -n1 | tr -d '\r'; }
DB_PATH=$(ini_valor Path)
if grep -q '^IP=' "$DATA/Banco.ini"; then IP=$(ini_valor IP); else IP=localhost; fi

if [ -n "$DB_PATH" ] && [ ! -f "$DB_PATH" ] && esta_maquina "$IP"; then
  if [ -n "$IP" ]; then
    # A server on this machine: it creates the file as its own user, in a folder it can write.
    # Running means listening on the server's port here: a process called firebird may be the
    # private server of some test, in a network of its own or on a port of its own.
    if [ -z "$(ss -Hltn 'sport = :3050' 2>/dev/null)" ]; then
      echo "O servidor Firebird desta máquina não está rodando (IP=$IP no Banco.ini)." >&2
      echo "Inicie-o (bash scripts/firebird-servidor.sh, como root ou com sudo) e rode este comando de novo." >&2
      exit 1
    fi
    pasta=$(dirname "$DB_PATH")
    mkdir -p "$pasta"
    if [ "$(id -u)" -eq 0 ] && id firebird >/dev/null 2>&1; then
      chown firebird:firebird "$pasta"
    fi
  fi
  "$BUILD/bin/quorel" --home "$DATA" --criar-banco
fi

# The official fiscal schemas the program validates with travel with it (fiscal/schemas), and go
# where the settings point (Fiscal/DFe/Schemas/<NFe|NFCe|MDFe|CTe>): the NFC-e is validated
# against the NF-e package (model 65 of the same layout), and each of the two models reads the
# other's folder, so both get it. Folders that already hold schemas are left as they are.
SCHEMAS_FONTE="$ROOT/fiscal/schemas"
for par in nfe:NFe nfe:NFCe mdfe:MDFe cte:CTe; do
  origem="$SCHEMAS_FONTE/${par%%:*}"
  destino="$DATA/Fiscal/DFe/Schemas/${par##*:}"
  if ! ls "$destino"/*.xsd >/dev/null 2>&1; then
    mkdir -p "$destino"
    cp -r "$origem/." "$destino/"
  fi
done

exec "$BUILD/bin/quorel" --home "$DATA" "$@"
