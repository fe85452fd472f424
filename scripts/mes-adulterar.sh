#!/usr/bin/env bash
# Tampers with a copy of a simulated month's database (scripts/mes-de-loja.sh, its run's folder
# kept with QUOREL_MES_PASTA) the way a fault could leave it, runs the month's checker on the copy
# and expects it to fail, naming the row tampered with. The run's own database is never touched.
#
#   bash scripts/mes-adulterar.sh PASTA-DA-RODADA CASO
#
# Cases (each lowers a stock to match, so that only a checker that keeps its own books sees it):
#   linha-dobrada    a sale line's quantity (and total) doubled, the product's stock lowered by as much
#   caixa-menos-10   a closed sale's cash-register movement reduced by R$ 10,00
#   nfce-linha       an authorised NFC-e's line quantity raised by one, the fiscal stock lowered by one
#   venda-dobrada    every line of a sale doubled, each product's stock lowered by as much
# and one row changed alone, nothing else adjusted to hide it:
#   sangria-apagada      a drawer withdrawal of a closed session deleted
#   nfce-total-5         an authorised NFC-e's total raised by R$ 5,00, its lines untouched
#   compra-qtd-2         a finished purchase line's quantity raised by 2
#   venda-preco-1        a closed sale line's price raised by R$ 1,00
#   venda-preco-total    a closed sale line's price, value and total raised by R$ 1,00 a unit, and the
#                        sale's total with them (the sale no longer equals its payments and drawer rows)
#   receber-dobrado      a settled receivable's amount received doubled, no cash row behind it
#
# Exit 0 when the checker caught it, 1 when it did not, 2 on bad arguments, 77 outside the server
# suite (QUOREL_MES_EXIGE_SERVIDOR set and no QUOREL_TEST_FB_SERVER), as the month run itself.
set -uo pipefail
cd "$(dirname "$0")/.."
ROOT=$(pwd)
PASTA="${1:-}"
CASO="${2:-}"

if [ -n "${QUOREL_MES_EXIGE_SERVIDOR:-}" ] && [ -z "${QUOREL_TEST_FB_SERVER:-}" ]; then
  echo "Adulteração pulada: roda com os testes do servidor Firebird (QUOREL_TEST_FB_SERVER)."
  exit 77
fi
CASOS="linha-dobrada caixa-menos-10 nfce-linha venda-dobrada sangria-apagada nfce-total-5 compra-qtd-2 venda-preco-1 venda-preco-total receber-dobrado"
case " $CASOS " in
  *" $CASO "*) ;;
  *) echo "Caso desconhecido: '$CASO' (${CASOS// /, })." >&2; exit 2 ;;
esac
[ -f "$PASTA/MES.FDB" ] && [ -d "$PASTA/razoes" ] && [ -d "$PASTA/sim" ] \
  || { echo "Pasta de rodada do mês incompleta: '$PASTA' (banco MES.FDB, razoes/, sim/)." >&2; exit 2; }
BIN="${QUOREL_BUILD_DIR:-$ROOT/build}/bin/quorel_dia_de_loja"
[ -x "$BIN" ] || { echo "Programa não encontrado: $BIN." >&2; exit 2; }
export TZ=America/Sao_Paulo

TRAB=$(mktemp -d /tmp/qma.XXXXXXXX)
trap 'rm -rf "$TRAB"' EXIT
mkdir -p "$TRAB/lock"
COPIA="$TRAB/copia.fdb"
cp "$PASTA/MES.FDB" "$COPIA"
export FIREBIRD_LOCK="$TRAB/lock"
sql() { isql-fb -q -user SYSDBA -password masterkey "$COPIA"; }
# One row of a query, its columns separated by blanks.
linha() { echo "SET HEADING OFF; $1" | sql | awk 'NF { print; exit }'; }

# The target: a sale closed by a terminal, products sold by the unit (no kit, variants or weighing).
SIMPLES="P.COMPOSICAO = 'N' AND P.GRADE = 'N' AND COALESCE(P.PRODUTO_PESADO, 'N') = 'N'"
case "$CASO" in
  linha-dobrada)
    read -r VENDA ITEM PRODUTO QTD < <(linha "SELECT FIRST 1 D.FKVENDA, D.ITEM, D.ID_PRODUTO, CAST(D.QTD AS NUMERIC(18,3)) FROM VENDAS_DETALHE D
      JOIN VENDAS_MASTER V ON V.CODIGO = D.FKVENDA JOIN PRODUTO P ON P.CODIGO = D.ID_PRODUTO
      WHERE V.SITUACAO = 'F' AND V.FK_USUARIO BETWEEN 100 AND 199 AND $SIMPLES ORDER BY D.FKVENDA, D.ITEM;")
    ADULTERACAO="UPDATE VENDAS_DETALHE SET QTD = QTD * 2, TOTAL = TOTAL * 2 WHERE FKVENDA = $VENDA AND ITEM = $ITEM;
      UPDATE PRODUTO SET QTD_ATUAL = QTD_ATUAL - $QTD WHERE CODIGO = $PRODUTO;"
    ESPERADO=("venda $VENDA, linha $ITEM:" "produto $PRODUTO: estoque ")
    ;;
  caixa-menos-10)
    read -r VENDA < <(linha "SELECT FIRST 1 V.CODIGO FROM VENDAS_MASTER V WHERE V.SITUACAO = 'F' AND V.FK_USUARIO BETWEEN 100 AND 199
      AND V.TOTAL > 10 ORDER BY V.CODIGO;")
    ADULTERACAO="UPDATE CONTAS_MOVIMENTO SET ENTRADA = ENTRADA - 10 WHERE FKVENDA = $VENDA;"
    ESPERADO=("venda $VENDA: movimento de caixa")
    ;;
  nfce-linha)
    read -r VENDA NFCE LINHA PRODUTO < <(linha "SELECT FIRST 1 N.FK_VENDA, N.NUMERO, D.CODIGO, D.ID_PRODUTO FROM NFCE_DETALHE D
      JOIN NFCE_MASTER N ON N.CODIGO = D.FKVENDA JOIN PRODUTO P ON P.CODIGO = D.ID_PRODUTO
      WHERE N.SITUACAO = 'T' AND $SIMPLES ORDER BY N.CODIGO, D.CODIGO;")
    ADULTERACAO="UPDATE NFCE_DETALHE SET QTD = QTD + 1 WHERE CODIGO = $LINHA;
      UPDATE PRODUTO SET QTD_FISCAL = QTD_FISCAL - 1 WHERE CODIGO = $PRODUTO;"
    ESPERADO=("venda $VENDA: as linhas gravadas da NFC-e $NFCE diferem do XML autorizado" "produto $PRODUTO: estoque fiscal ")
    ;;
  venda-dobrada)
    # A sale of two or more lines, all of products sold by the unit.
    read -r VENDA < <(linha "SELECT FIRST 1 V.CODIGO FROM VENDAS_MASTER V WHERE V.SITUACAO = 'F' AND V.FK_USUARIO BETWEEN 100 AND 199
      AND (SELECT COUNT(*) FROM VENDAS_DETALHE D WHERE D.FKVENDA = V.CODIGO) >= 2
      AND NOT EXISTS (SELECT 1 FROM VENDAS_DETALHE D JOIN PRODUTO P ON P.CODIGO = D.ID_PRODUTO WHERE D.FKVENDA = V.CODIGO
                      AND NOT ($SIMPLES)) ORDER BY V.CODIGO;")
    ADULTERACAO="UPDATE PRODUTO P SET P.QTD_ATUAL = P.QTD_ATUAL - (SELECT SUM(D.QTD) FROM VENDAS_DETALHE D WHERE D.FKVENDA = $VENDA
        AND D.ID_PRODUTO = P.CODIGO) WHERE P.CODIGO IN (SELECT D.ID_PRODUTO FROM VENDAS_DETALHE D WHERE D.FKVENDA = $VENDA);
      UPDATE VENDAS_DETALHE SET QTD = QTD * 2, TOTAL = TOTAL * 2 WHERE FKVENDA = $VENDA;"
    ESPERADO=("venda $VENDA, linha ")
    ;;
  sangria-apagada)
    read -r VENDA USU LOTE < <(linha "SELECT FIRST 1 M.CODIGO, M.ID_USUARIO, M.LOTE FROM CONTAS_MOVIMENTO M
      WHERE COALESCE(M.FKVENDA, 0) = 0 AND M.SAIDA > 0 AND EXISTS (SELECT 1 FROM RESUMO_CAIXA R WHERE R.USUARIO = M.ID_USUARIO
      AND R.LOTE = M.LOTE AND R.FLAG = 'B') ORDER BY M.CODIGO;")
    ADULTERACAO="DELETE FROM CONTAS_MOVIMENTO WHERE CODIGO = $VENDA;"
    ESPERADO=("(lote $LOTE): as linhas do caixa (operador $USU) somam" "(lote $LOTE): sangrias ")
    ;;
  nfce-total-5)
    read -r NFCE NUMERO VENDA < <(linha "SELECT FIRST 1 N.CODIGO, N.NUMERO, N.FK_VENDA FROM NFCE_MASTER N
      WHERE N.SITUACAO = 'T' AND N.FK_VENDA IS NOT NULL ORDER BY N.CODIGO;")
    ADULTERACAO="UPDATE NFCE_MASTER SET TOTAL = TOTAL + 5 WHERE CODIGO = $NFCE;"
    ESPERADO=("NFC-e $NUMERO (venda $VENDA): total ")
    ;;
  compra-qtd-2)
    read -r VENDA ITEM PRODUTO < <(linha "SELECT FIRST 1 I.FK_COMPRA, I.ID, I.FK_PRODUTO FROM COMPRA_ITENS I JOIN COMPRA C ON C.ID = I.FK_COMPRA
      WHERE C.STATUS = 'F' AND I.QTD > 0 AND I.FK_PRODUTO IS NOT NULL AND COALESCE(I.BLOQUEADO, '') = '' ORDER BY I.ID;")
    ADULTERACAO="UPDATE COMPRA_ITENS SET QTD = QTD + 2 WHERE ID = $ITEM;"
    ESPERADO=("compra $VENDA, linha $ITEM (produto $PRODUTO): quantidade x custo")
    ;;
  venda-preco-1|venda-preco-total)
    # A line of a whole quantity: its value moves by whole reais.
    read -r VENDA ITEM QTD < <(linha "SELECT FIRST 1 D.FKVENDA, D.ITEM, CAST(D.QTD AS INTEGER) FROM VENDAS_DETALHE D
      JOIN VENDAS_MASTER V ON V.CODIGO = D.FKVENDA WHERE V.SITUACAO = 'F' AND V.FK_USUARIO BETWEEN 100 AND 199
      AND D.QTD > 0 AND D.QTD = CAST(D.QTD AS INTEGER) ORDER BY D.FKVENDA, D.ITEM;")
    if [ "$CASO" = venda-preco-1 ]; then
      ADULTERACAO="UPDATE VENDAS_DETALHE SET PRECO = PRECO + 1 WHERE FKVENDA = $VENDA AND ITEM = $ITEM;"
      ESPERADO=("venda $VENDA, linha $ITEM: quantidade x preço")
    else
      ADULTERACAO="UPDATE VENDAS_DETALHE SET PRECO = PRECO + 1, VALOR_ITEM = VALOR_ITEM + $QTD, TOTAL = TOTAL + $QTD
          WHERE FKVENDA = $VENDA AND ITEM = $ITEM;
        UPDATE VENDAS_MASTER SET SUBTOTAL = SUBTOTAL + $QTD, TOTAL = TOTAL + $QTD WHERE CODIGO = $VENDA;"
      ESPERADO=("venda $VENDA: total " "os pagamentos somam")
    fi
    ;;
  receber-dobrado)
    read -r VENDA CLIENTE < <(linha "SELECT FIRST 1 T.CODIGO, COALESCE(T.FKCLIENTE, 0) FROM CRECEBER T WHERE T.VRECEBIDO > 0
      AND EXISTS (SELECT 1 FROM CRRECEBIMENTO R WHERE R.FKRECEBER = T.CODIGO) ORDER BY T.CODIGO;")
    ADULTERACAO="UPDATE CRECEBER SET VRECEBIDO = VRECEBIDO * 2 WHERE CODIGO = $VENDA;"
    ESPERADO=("título a receber $VENDA (pessoa $CLIENTE): recebido")
    ;;
esac
# VENDA holds the row the case tampers with (a sale, a drawer row, a purchase, a title).
if [ -z "${VENDA:-}" ]; then
  echo "FALHOU: a rodada não tem um documento que sirva ao caso $CASO."
  exit 1
fi
echo "Adulteração ($CASO): $ADULTERACAO" | tr -s ' \n' ' '
echo
echo "$ADULTERACAO COMMIT;" | sql || { echo "FALHOU: a adulteração não foi gravada."; exit 1; }

SEGURAR_OPC=()
[ -n "${QUOREL_MES_SEGURAR:-}" ] && SEGURAR_OPC=(--segurar "$QUOREL_MES_SEGURAR")
"$BIN" conferir --caminho "$COPIA" --razoes "$PASTA/razoes" --sim "$PASTA/sim" --home "$TRAB/home" "${SEGURAR_OPC[@]}" > "$TRAB/conferencia.txt" 2>&1
CONFERE=$?
sed -n '1,20p' "$TRAB/conferencia.txt"
if [ "$CONFERE" = 0 ]; then
  echo "FALHOU: o conferente não viu a adulteração $CASO."
  exit 1
fi
for e in "${ESPERADO[@]}"; do
  if ! grep -qF -- "$e" "$TRAB/conferencia.txt"; then
    echo "FALHOU: o conferente não nomeou a linha esperada: \"$e\""
    sed -n '21,80p' "$TRAB/conferencia.txt"
    exit 1
  fi
  echo "apontado: $(grep -F -- "$e" "$TRAB/conferencia.txt" | head -1 | sed 's/^ *//')"
done
exit 0
