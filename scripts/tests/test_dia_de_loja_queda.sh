#!/usr/bin/env bash
# The shop's day when the simulator's control cannot be reached: a scheduled outage that could not
# be started must fail the day, not pass it as a day with faults. The terminals, the shop builder
# and the checker are stand-ins that sell at once; curl answers every call with a refused
# connection. The private server and the simulator are the real ones the day starts.
set -uo pipefail
RAIZ=$(cd "$(dirname "$0")/../.." && pwd)
T=$(mktemp -d)
trap 'rm -rf "$T"' EXIT
mkdir -p "$T/build/bin" "$T/bin"
cat > "$T/build/bin/quorel_dia_de_loja" <<'PROG'
#!/usr/bin/env bash
case "$1" in
  montar) echo "loja montada" ;;
  terminal)
    # The run counts a terminal's sales in its ledger, as the real terminal writes them.
    razao=""; while [ $# -gt 0 ]; do [ "$1" = --razao ] && razao=$2; shift; done
    for i in $(seq 1 20); do
      [ -n "$razao" ] && echo "{\"op\":\"venda-fechada\",\"dia\":1,\"venda\":$i}" >> "$razao"
      echo venda-fim; sleep 0.05
    done ;;
  contingencia) echo "0 resolvida(s)" ;;
  conferir) printf 'conta|esperado|diferenca\n---|---|---\n' ;;
esac
exit 0
PROG
printf '#!/bin/sh\nexit 7\n' > "$T/bin/curl"
chmod +x "$T/build/bin/quorel_dia_de_loja" "$T/bin/curl"

saida=$(PATH="$T/bin:$PATH" QUOREL_BUILD_DIR="$T/build" QUOREL_DIA_SEMENTE=4242 QUOREL_DIA_LIMITE=120 \
  bash "$RAIZ/scripts/dia-de-loja.sh" 1 20 2>&1)
rc=$?
falhou=0
[ "$rc" -ne 0 ] || { echo "FALHOU: o dia passou (código 0) sem nenhuma queda do simulador iniciada" >&2; falhou=1; }
grep -q "FALHOU: a queda do simulador (.*) não pôde ser iniciada" <<<"$saida" \
  || { echo "FALHOU: a mensagem da queda que não começou não apareceu" >&2; falhou=1; }
if [ "$falhou" -ne 0 ]; then
  echo "--- saída:" >&2
  echo "$saida" >&2
  exit 1
fi
echo "dia de loja sem controle do simulador: falhou como devia"
