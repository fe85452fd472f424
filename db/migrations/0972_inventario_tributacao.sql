-- The tax codes of the inventory book being generated, each with the whole number the book
-- stores for it (0 when the code is not a number) and its description as the book keeps it.
-- Filled from CSOSN or CST_ICMS at the start of the generation's transaction and gone at its
-- end: the book joins its 50,000 products to these few rows and reads the number, instead of
-- testing every product's code against a pattern.
CREATE GLOBAL TEMPORARY TABLE INVENTARIO_TRIBUTACAO (
  CODIGO VARCHAR(5) NOT NULL,
  NUMERO INTEGER NOT NULL,
  DESCRICAO VARCHAR(100),
  CONSTRAINT PK_INVENTARIO_TRIBUTACAO PRIMARY KEY (CODIGO)
) ON COMMIT DELETE ROWS;
