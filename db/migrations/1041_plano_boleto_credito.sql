-- The starter chart's entry 16, "BOLETO BANCÁRIO", is where the settlements of the company's bank
-- slips go (EMPRESA.ID_PLANO_BOLETO): money received, a credit. It came as a debit, so every slip
-- paid was booked as an expense. The entry is turned into a credit where it is still the starter
-- one and nothing was paid out under it; a shop that uses it for payments keeps it as it is, and
-- the return reading then asks for a credit entry.
UPDATE PLANO SET DC = 'C'
WHERE CODIGO = 16 AND DESCRICAO = 'BOLETO BANCÁRIO' AND DC = 'D'
  AND NOT EXISTS (SELECT 1 FROM CAIXA WHERE FKPLANO = 16 AND COALESCE(SAIDA, 0) <> 0)
  AND NOT EXISTS (SELECT 1 FROM CPPAGAMENTO WHERE FKPLANO = 16);
