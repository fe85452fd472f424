#!/usr/bin/env bash
# Builds Quorel and starts it on an embedded Firebird database in ./data.
# On the first run this script (not the program) writes data/Banco.ini with an empty IP and
# creates the empty database file; the program then builds its schema.
set -euo pipefail
cd "$(dirname "$0")/.."
ROOT=$(pwd)
BUILD="${QUOREL_BUILD_DIR:-$ROOT/build}"
DATA="${QUOREL_DATA:-$ROOT/data}"

bash scripts/setup.sh
cmake -S . -B "$BUILD" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$BUILD" --target quorel -j "$(nproc)"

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
DB_PATH=$(sed -n 's/^Path=//p' "$DATA/Banco.ini" | head -n1)
if [ -n "$DB_PATH" ] && [ ! -f "$DB_PATH" ] && grep -q '^IP=$' "$DATA/Banco.ini"; then
  "$BUILD/bin/quorel" --home "$DATA" --criar-banco
fi

# Fiscal schemas for the program's Fiscal/DFe/Schemas folder, when the shared fixtures are here.
if [ -d "$ROOT/../shared/fixtures/schemas" ] && [ ! -d "$DATA/Fiscal/DFe/Schemas/.preenchido" ]; then
  mkdir -p "$DATA/Fiscal/DFe/Schemas"
  cp -r "$ROOT/../shared/fixtures/schemas/." "$DATA/Fiscal/DFe/Schemas/" 2>/dev/null || true
  mkdir -p "$DATA/Fiscal/DFe/Schemas/.preenchido"
fi

if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ] && [ -z "${QT_QPA_PLATFORM:-}" ]; then
  cat >&2 <<MSG
Nenhuma tela gráfica encontrada (DISPLAY e WAYLAND_DISPLAY estão vazios).
O Quorel é um programa de janelas: rode este comando dentro de uma sessão gráfica, ou
  xvfb-run bash scripts/run.sh            (tela virtual; instale o pacote xvfb)
  QT_QPA_PLATFORM=offscreen bash scripts/run.sh --sair-apos-iniciar   (sem tela: só verifica a inicialização)
MSG
  exit 2
fi
exec "$BUILD/bin/quorel" --home "$DATA" "$@"
