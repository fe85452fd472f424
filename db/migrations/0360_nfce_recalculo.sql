-- The recalculation of an NFC-e copies the product's codes into its lines: each line column is
-- as wide as the product column it takes (a 20-character bar code, a CEST with its points, the
-- register's five-character tax codes), so a valid product never fails the recalculation.
ALTER TABLE NFCE_DETALHE ALTER COD_BARRA TYPE VARCHAR(20);
ALTER TABLE NFCE_DETALHE ALTER CEST TYPE VARCHAR(10);
ALTER TABLE NFCE_DETALHE ALTER CST TYPE VARCHAR(5);
ALTER TABLE NFCE_DETALHE ALTER CSOSN TYPE VARCHAR(5);
ALTER TABLE NFCE_DETALHE ALTER CST_PIS TYPE VARCHAR(5);
ALTER TABLE NFCE_DETALHE ALTER CST_COFINS TYPE VARCHAR(5);

-- The management screen lists a company's documents of a period.
CREATE INDEX IX_NFCE_MASTER_EMPRESA_DATA ON NFCE_MASTER (FKEMPRESA, DATA_EMISSAO);
