-- The file of certification authorities (PEM) the tax authority's HTTPS is checked against: the
-- ICP-Brasil chain, which the system's store does not carry. Empty: the system's store.
ALTER TABLE VENDAS_PARAMETROS ADD ARQUIVO_CA VARCHAR(255);
