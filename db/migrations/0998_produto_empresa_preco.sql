-- The product list ordered by sale price reads a company's products from the typed price up and
-- stops at its first 200 rows. Without an index on the price the engine read and sorted every
-- product of the register first; with the company leading the key the read starts at the typed
-- price, inside the company, already in order.
CREATE INDEX IX_PRODUTO_EMPRESA_PR_VENDA ON PRODUTO (EMPRESA, PR_VENDA);
