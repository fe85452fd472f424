-- The product list reads a company's products in description order and stops at its first 200
-- rows. Through the description alone it also walks past every other company's products on the
-- way: with two companies sharing the register, a common word in "anywhere in the description"
-- read twice the rows it keeps. With the company leading the key the walk stays inside the
-- company. Equal descriptions still come in the order the rows were stored, as before.
CREATE INDEX IX_PRODUTO_EMPRESA_DESCRICAO ON PRODUTO (EMPRESA, DESCRICAO);
