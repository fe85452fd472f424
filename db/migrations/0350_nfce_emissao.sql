-- The NFC-e line keeps the product's type text as the product register holds it
-- ("00-MERCADORIA PARA REVENDA"): one character was too short for every product.
ALTER TABLE NFCE_DETALHE ALTER TIPO TYPE VARCHAR(30) CHARACTER SET WIN1252;

-- One row per company and series: the row a terminal updates (and so locks) while it takes the
-- next NFC-e number of that series, so two terminals never take the same number.
CREATE TABLE NFCE_NUMERACAO (
  FKEMPRESA INTEGER NOT NULL,
  SERIE VARCHAR(10) NOT NULL,
  ULTIMO INTEGER DEFAULT 0,
  CONSTRAINT PK_NFCE_NUMERACAO PRIMARY KEY (FKEMPRESA, SERIE)
);

-- A document number is used once per company and series, whoever writes the row.
CREATE UNIQUE INDEX UNQ_NFCE_MASTER_NUMERO ON NFCE_MASTER
  COMPUTED BY (CASE WHEN NUMERO > 0 THEN FKEMPRESA || '|' || TRIM(SERIE) || '|' || NUMERO END);
