#!/usr/bin/env bash
# A shop's day, simulated: the one-day case of the simulated month (scripts/mes-de-loja.sh), the
# counter alone. Several terminals on one Firebird server selling through the counter's own logic,
# the tax-authority simulator of the shared tools as the authority, faults on a schedule drawn from
# a seed, the contingency documents sent, the month's SPED Fiscal, EFD-Contribuições and Sintegra
# files written from the day, and the books rebuilt from the terminals' ledgers and the
# authority's records checked against the database and the files.
#
#   bash scripts/dia-de-loja.sh [terminais] [vendas]          (defaults 4 and 500 per terminal)
#
# Environment (each passed on to the month's own variable):
#   QUOREL_DIA_SEMENTE   the seed (printed at the start; the same seed draws the same day)
#   QUOREL_DIA_PORTA     the private server's port (never 3050; a port in use is refused)
#   QUOREL_DIA_BANCO     where the day's database is created; a file that already exists is refused
#   QUOREL_DIA_FALHAS    0 = a day without faults (default 1)
#   QUOREL_DIA_LIMITE    seconds the day may take before it is stopped as failed
#   QUOREL_DIA_MANTER    1 = keep the run's folder (ledgers, logs, database) also on success
#   QUOREL_DIA_SEGURAR   checks held back, QUOREL_DIA_SEM behaviours left out (see scripts/mes-de-loja.sh)
#   QUOREL_DIA_EXIGE_SERVIDOR  set by CTest: without QUOREL_TEST_FB_SERVER the run is skipped (77)
#
# Faults, drawn from the seed: each terminal killed several times at random sales (3, or 6 from
# 100 sales a terminal), the simulator out of service or misbehaving over stretches of the day's
# sales (4, or 8), the Firebird server stopped once under load.
set -uo pipefail
cd "$(dirname "$0")/.."
TERMINAIS="${1:-4}"
VENDAS="${2:-500}"
[[ "$TERMINAIS" =~ ^[0-9]+$ ]] && [ "$TERMINAIS" -ge 1 ] && [ "$TERMINAIS" -le 16 ] \
  || { echo "Número de terminais inválido: '$TERMINAIS' (de 1 a 16)." >&2; exit 2; }
[[ "$VENDAS" =~ ^[0-9]+$ ]] && [ "$VENDAS" -ge 1 ] && [ "$VENDAS" -le 5000 ] \
  || { echo "Número de vendas inválido: '$VENDAS' (de 1 a 5000 por terminal)." >&2; exit 2; }

export QUOREL_MES_TERMINAIS="$TERMINAIS"
export QUOREL_MES_RETAGUARDA=0
export QUOREL_MES_MORTES=$(( VENDAS >= 100 ? 6 : 3 ))
export QUOREL_MES_QUEDAS=$(( VENDAS >= 100 ? 8 : 4 ))
for v in SEMENTE PORTA BANCO FALHAS LIMITE MANTER SEGURAR SEM EXIGE_SERVIDOR; do
  dia="QUOREL_DIA_$v"
  [ -n "${!dia:-}" ] && export "QUOREL_MES_$v=${!dia}"
done
exec bash scripts/mes-de-loja.sh 1 $(( TERMINAIS * VENDAS ))
