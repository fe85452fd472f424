-- The MDF-e desk's numbering and look-ups.
--
-- One row per company and series: the row a terminal updates (and so locks) while it takes the
-- next manifest number of that series, so two terminals never take the same number.
CREATE TABLE MDFE_NUMERACAO (
  FK_EMPRESA INTEGER NOT NULL,
  SERIE INTEGER NOT NULL,
  ULTIMO INTEGER DEFAULT 0,
  CONSTRAINT PK_MDFE_NUMERACAO PRIMARY KEY (FK_EMPRESA, SERIE)
);

-- A number is used once per company and series, whoever writes the row.
CREATE UNIQUE INDEX UNQ_MDFE_MASTER_NUMERO ON MDFE_MASTER
  COMPUTED BY (CASE WHEN NUMERO_MDFE > 0 THEN FK_EMPRESA || '|' || COALESCE(SERIE, 0) || '|' || NUMERO_MDFE END);

-- The highest number of a series is read through this index; the detail tables by their manifest.
CREATE DESCENDING INDEX IX_MDFE_MASTER_SERIE_NUMERO ON MDFE_MASTER (SERIE, FK_EMPRESA, NUMERO_MDFE);
CREATE INDEX IX_MDFE_DETALHE_MDFE ON MDFE_DETALHE (FK_MDFE_MASTER);
CREATE INDEX IX_MDFE_PERCURSO_MDFE ON MDFE_PERCURSO (FK_MDFE_MASTER);
CREATE INDEX IX_MDFE_SEGURADORA_MDFE ON MDFE_SEGURADORA (FK_MDFE);
CREATE INDEX IX_MDFE_AVERBACAO_SEGURADORA ON MDFE_AVERBACAO (FK_MDFE_SEGURADORA);
