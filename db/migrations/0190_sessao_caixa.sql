-- Cash sessions and the counter's open sale.
-- The lot of a cash session comes from its own generator (kept at or above the highest lot in use
-- when the program first takes one), so two terminals opening at the same moment never share a lot.
CREATE SEQUENCE GEN_LOTE_CAIXA;
-- The sale screen looks up the operator's open sale of a company and mode at every show.
CREATE INDEX IX_VENDAS_MASTER_ABERTA ON VENDAS_MASTER (FK_USUARIO, SITUACAO);
