-- The working list of manifests still open at the tax authority. Rows are written without a
-- status when a query answers and only the closing event marks one 'E'; a row without a status
-- is therefore an open manifest, and the list that reads "SITUACAO <> 'E'" must see it.
ALTER TABLE MDFE_ENCERRAR ALTER SITUACAO SET DEFAULT 'A';
UPDATE MDFE_ENCERRAR SET SITUACAO = 'A' WHERE SITUACAO IS NULL;

-- Each company reads and replaces only its own rows.
CREATE INDEX IX_MDFE_ENCERRAR_EMPRESA ON MDFE_ENCERRAR (FK_EMPRESA, SITUACAO);
