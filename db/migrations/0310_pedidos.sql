-- Orders taken by phone, pre-sale orders and imports into the sale.
-- The delivery page looks up the caller's open order at every call; the import of a service
-- order checks whether a sale already carries it; the import list reads the saved pre-sale
-- orders of a company by date; quote lines are read by their quote.
CREATE INDEX IX_VENDAS_MASTER_CLIENTE ON VENDAS_MASTER (ID_CLIENTE, SITUACAO);
CREATE INDEX IX_VENDAS_MASTER_FK_OS ON VENDAS_MASTER (FK_OS);
CREATE INDEX IX_VENDAS_MASTER_SITUACAO_DATA ON VENDAS_MASTER (SITUACAO, FKEMPRESA, DATA_EMISSAO);
CREATE INDEX IX_ORCAMENTO_ITEM_FK_ORCAMENTO ON ORCAMENTO_ITEM (FK_ORCAMENTO);
