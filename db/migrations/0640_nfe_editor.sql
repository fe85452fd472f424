-- The NF-e desk's tables as the editor writes them.
--
-- A stored NF-e always has one of seven status codes: 1 open, 2 transmitted, 3 cancelled,
-- 4 duplicate, 5 voided, 6 use denied, 7 contingency. Rows written before without one were open.
UPDATE NFE_MASTER SET SITUACAO = '1' WHERE SITUACAO IS NULL OR TRIM(SITUACAO) = '';
ALTER TABLE NFE_MASTER ALTER SITUACAO SET NOT NULL;
ALTER TABLE NFE_MASTER ALTER SITUACAO SET DEFAULT '1';
ALTER TABLE NFE_MASTER ADD CONSTRAINT CHK_NFE_MASTER_SITUACAO
  CHECK (SITUACAO IN ('1', '2', '3', '4', '5', '6', '7'));

-- An item belongs to an NF-e and names a product. Lines without either were left behind by an
-- insertion that failed half way (a bar code of no product): they belong to no document.
DELETE FROM NFE_DETALHE WHERE FKNFE IS NULL OR ID_PRODUTO IS NULL;
ALTER TABLE NFE_DETALHE ALTER FKNFE SET NOT NULL;
ALTER TABLE NFE_DETALHE ALTER ID_PRODUTO SET NOT NULL;

-- One row per company and series: the row a terminal updates (and so locks) while it takes the
-- next NF-e number of that series, so two terminals never take the same number.
CREATE TABLE NFE_NUMERACAO (
  FKEMPRESA INTEGER NOT NULL,
  SERIE VARCHAR(10) NOT NULL,
  ULTIMO INTEGER DEFAULT 0,
  CONSTRAINT PK_NFE_NUMERACAO PRIMARY KEY (FKEMPRESA, SERIE)
);

-- A number is used once per company and series, whoever writes the row.
CREATE UNIQUE INDEX UNQ_NFE_MASTER_NUMERO ON NFE_MASTER
  COMPUTED BY (CASE WHEN NUMERO > 0 THEN FKEMPRESA || '|' || TRIM(SERIE) || '|' || NUMERO END);

-- The highest number of a series is read through this index, and an NF-e's references by the NF-e.
CREATE DESCENDING INDEX IX_NFE_MASTER_SERIE_NUMERO ON NFE_MASTER (SERIE, FKEMPRESA, NUMERO);
CREATE INDEX IX_NFE_REFERENCIA_NFE ON NFE_REFERENCIA (FK_NFE);
CREATE INDEX IX_NFE_CARTA_NFE ON NFE_CARTA (FK_NFE);

-- The item keeps the product's type text as the product register holds it
-- ("00-MERCADORIA PARA REVENDA"): one character was too short for every product.
ALTER TABLE NFE_DETALHE ALTER TIPO TYPE VARCHAR(30) CHARACTER SET WIN1252;
