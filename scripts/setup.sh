#!/usr/bin/env bash
# Installs every Debian package Quorel needs to build, run and test.
# Idempotent: run it as root on a fresh Debian 12 machine, or again at any time.
#
#   --carimbo FILE   remember in FILE that every package was found; while FILE matches the list
#                    and the package database has not changed since, run no package tool at all
#                    (the run command uses it, so its later runs cost nothing).
set -euo pipefail

CARIMBO=
if [ "${1:-}" = "--carimbo" ]; then
  CARIMBO="${2:?--carimbo precisa de um arquivo}"
fi
# The package database; any install or removal changes it.
DPKG_STATUS="${QUOREL_DPKG_STATUS:-/var/lib/dpkg/status}"

PACKAGES=(
  # toolchain
  build-essential cmake ninja-build ccache pkg-config git lld
  # the fuzz build (scripts/fuzz.sh, also run by the test command): clang and its fuzzing runtime
  clang-14 libclang-rt-14-dev
  # the house style's check (scripts/formato.sh, a test of the suite)
  clang-format-14
  # Qt 6
  qt6-base-dev qt6-base-dev-tools libqt6sql6-ibase libqt6sql6-mysql libqt6sql6-sqlite
  qt6-serialport-dev qt6-charts-dev libqt6svg6 qt6-qpa-plugins
  # Firebird (embedded engine, server, client, tools)
  firebird3.0-server-core firebird3.0-server firebird3.0-utils firebird-dev libfbclient2
  # crypto, XML, transport (libcurl4, libcups2 and libxlsxwriter4, which the program opens when it
  # first sends, prints or exports rather than linking them, come with their -dev packages)
  libssl-dev libxml2-dev libxmlsec1-dev libxmlsec1-openssl libcurl4-openssl-dev
  # codes, archives, printing, devices
  libqrencode-dev libzint-dev libzip-dev zlib1g-dev libcups2-dev libusb-1.0-0-dev
  libbluetooth-dev libxlsxwriter-dev libjpeg-dev
  # fontconfig, which the program hands an empty configuration when it ends before drawing
  libfontconfig-dev
  # tests and benchmarks
  googletest libgtest-dev libgmock-dev libbenchmark-dev
  # judges used by the tests
  libxml2-utils xmlsec1 zbar-tools poppler-utils python3 python3-stdnum
  # a private message bus for the Bluetooth driver's tests (a stand-in system service on it)
  dbus-daemon
  # archives the program writes (the accountant's month, xlsx exports) are opened by the tests with it
  unzip
  # the authorities' certificates: every HTTPS call of the program, and the tests of its transport
  ca-certificates
  # makes the throw-away signing keys of the signature tests
  openssl
  # screens opened on a virtual display at 1024x768 for their pictures
  xvfb xauth
  # the virtual receipt printer (escpos-render) draws with Pillow and python3-qrcode
  python3-pil python3-qrcode
  # the tax-authority simulator (sefaz-sim) validates, signs and verifies with these
  python3-lxml python3-xmlsec python3-cryptography
  # the simulated month (scripts/mes-de-loja.sh) runs each of its days on that day's clock, and
  # talks to the simulator's control port and adds up its figures with these
  faketime curl bc
  # a private MariaDB server for the web-application connection test (started by the test)
  mariadb-server-core mariadb-client-core
  # a loopback FTP server the program updater's tests download from
  python3-pyftpdlib
  # fonts for rendering receipts, reports and offscreen widgets
  fonts-dejavu-core fonts-liberation
  # Qt's own texts in Brazilian Portuguese
  qt6-translations-l10n
  # what the project's scripts run besides: the shop's day starts the simulator's outages with
  # curl; the server set-up and the run command look at the addresses and ports of the machine
  # (ip, ss)
  curl iproute2
  # the first-run test types into the real program's windows on the virtual display
  xdotool
)

if [ -n "$CARIMBO" ] && [ -f "$CARIMBO" ] && [ "$(cat "$CARIMBO")" = "${PACKAGES[*]}" ] \
  && ! [ "$DPKG_STATUS" -nt "$CARIMBO" ]; then
  exit 0
fi

if [ "$(id -u)" -ne 0 ]; then
  SUDO=sudo
else
  SUDO=
fi
# Root installs the packages; another user needs sudo for it (a minimal Debian has none).
precisa_de_root() {
  if [ -n "$SUDO" ] && ! command -v sudo >/dev/null 2>&1; then
    echo "Para instalar $1, rode como root (entre como root, ou use su -, e rode: bash $0), ou instale o sudo." >&2
    exit 2
  fi
}

# One query for the whole list: a query (and a grep) per package cost two processes each, some
# seconds on every run of the run command after the packages changed.
declare -A instalado=()
while read -r nome estado; do
  [ "$estado" = "install ok installed" ] && instalado[$nome]=1
done < <(dpkg-query -W -f='${Package} ${Status}\n' "${PACKAGES[@]}" 2>/dev/null || true)
missing=()
for p in "${PACKAGES[@]}"; do
  [ -n "${instalado[$p]:-}" ] || missing+=("$p")
done
# npm fetches the independent bank-slip implementation the bar-code tests compare with. Debian's
# packages only where no npm is there: a Node.js from another source carries its own npm, and
# Debian's npm package conflicts with it.
if ! command -v npm >/dev/null 2>&1; then
  missing+=(nodejs npm)
fi

if [ ${#missing[@]} -gt 0 ]; then
  echo "Instalando pacotes: ${missing[*]}"
  export DEBIAN_FRONTEND=noninteractive
  # The server package asks for a SYSDBA password through debconf; keep the default.
  precisa_de_root "os pacotes ${missing[*]}"
  echo "firebird3.0-server shared/firebird/enabled boolean true" | $SUDO debconf-set-selections || true
  $SUDO apt-get update -qq
  $SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi

# Independent bank-slip implementations from the npm registry: the bank tests compare our bar
# codes, digitable lines and bank returns with them. The test command makes their absence a
# failure, so a failed download ends the set-up with an error there; the run command
# (--carimbo) only warns, since the program itself does not use them.
QUOREL_NPM="${QUOREL_NPM:-/var/cache/quorel-npm}"
NPM_PACOTES=(node-boleto@2.3.0 moment@2 @mrmgomes/boleto-utils@1.3.3 gerar-boletos@1.4.5 @banco-br/cnab_yaml@2.1.0 js-yaml@4)
npm_falta=()
for pacote in "${NPM_PACOTES[@]}"; do
  nome="${pacote%@*}"
  [ -d "$QUOREL_NPM/node_modules/$nome" ] || npm_falta+=("$pacote")
done
if [ ${#npm_falta[@]} -gt 0 ]; then
  if ! { $SUDO mkdir -p "$QUOREL_NPM" \
         && $SUDO npm install --silent --no-audit --no-fund --prefix "$QUOREL_NPM" "${NPM_PACOTES[@]}" >/dev/null; }; then
    echo "Erro: não foi possível instalar as bibliotecas de comparação de boletos (npm install ${npm_falta[*]} em $QUOREL_NPM)." >&2
    [ -n "$CARIMBO" ] || exit 1
  fi
fi

if [ -n "$CARIMBO" ]; then
  mkdir -p "$(dirname "$CARIMBO")"
  printf '%s' "${PACKAGES[*]}" > "$CARIMBO"
fi
