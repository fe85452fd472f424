-- A sale's payment rows and its cash movement are read by the sale at every closing (the payment
-- screen, the NFC-e's payments, the closing itself). Without an index each of those reads passed
-- over every payment row the shop ever recorded (or walked the key's order over all of them), and
-- the movement was found by walking the key's order over every movement; with the code beside the
-- sale the engine reads the sale's entries, already in order.
CREATE INDEX IX_VENDAS_FPG_VENDA ON VENDAS_FPG (VENDAS_MASTER, CODIGO);
DROP INDEX IX_CONTAS_MOVIMENTO_FKVENDA;
CREATE INDEX IX_CONTAS_MOVIMENTO_FKVENDA ON CONTAS_MOVIMENTO (FKVENDA, CODIGO);
