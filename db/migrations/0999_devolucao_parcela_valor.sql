-- A return that reversed part of a sale's instalment used to record the amount as the
-- instalment's discount. A settlement rewrites that discount as the sum of its receipts'
-- discounts, so the next receipt (or the undoing of one) brought the returned amount back as
-- debt. The amount now comes off the instalment's value; instalments reversed before keep their
-- balance and have the part of the discount no receipt accounts for moved into their value.
UPDATE CRECEBER CR SET
  CR.VALOR = CR.VALOR - (CR.DESCONTO - COALESCE((SELECT SUM(R.DESCONTO) FROM CRRECEBIMENTO R WHERE R.FKRECEBER = CR.CODIGO), 0)),
  CR.DESCONTO = COALESCE((SELECT SUM(R.DESCONTO) FROM CRRECEBIMENTO R WHERE R.FKRECEBER = CR.CODIGO), 0)
WHERE CR.FK_VENDA IN (SELECT D.FK_VENDA FROM DEVOLUCAO_MASTER D WHERE D.TIPO_DEVOLUCAO = 'ESTORNA PARCELA' AND D.SITUACAO = 'F')
  AND COALESCE(CR.DESCONTO, 0) > COALESCE((SELECT SUM(R.DESCONTO) FROM CRRECEBIMENTO R WHERE R.FKRECEBER = CR.CODIGO), 0);
