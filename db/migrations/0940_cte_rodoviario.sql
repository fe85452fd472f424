-- The road CT-e desk's tables as its screens write them.
--
-- One row per company and series: the row a terminal updates (and so locks) while it takes the
-- next CT-e number of that series, so two terminals never take the same number. The road CT-e
-- and the CT-e OS draw from the same row.
CREATE TABLE CTE_NUMERACAO (
  FKEMPRESA INTEGER NOT NULL,
  SERIE INTEGER NOT NULL,
  ULTIMO INTEGER DEFAULT 0,
  CONSTRAINT PK_CTE_NUMERACAO PRIMARY KEY (FKEMPRESA, SERIE)
);

-- A number is used once per company and series, whoever writes the row.
CREATE UNIQUE INDEX UNQ_CTE_MASTER_NUMERO ON CTE_MASTER
  COMPUTED BY (CASE WHEN NUMERO > 0 THEN FKEMPRESA || '|' || COALESCE(SERIE, 0) || '|' || NUMERO END);

-- The highest number of a series is read through this index; the browser lists a company's rows
-- by status and date; the detail tables are read by their CT-e.
CREATE DESCENDING INDEX IX_CTE_MASTER_SERIE_NUMERO ON CTE_MASTER (SERIE, FKEMPRESA, NUMERO);
CREATE INDEX IX_CTE_MASTER_LISTA ON CTE_MASTER (FKEMPRESA, SITUACAO, DATA);
CREATE INDEX IX_CTE_DETALHE_CTE ON CTE_DETALHE (FK_CTE_MASTER);
CREATE INDEX IX_CTE_SEGURADORA_CTE ON CTE_SEGURADORA (FK_CTE);
CREATE INDEX IX_CTE_CARTA_CTE ON CTE_CARTA (FK_CTE);
