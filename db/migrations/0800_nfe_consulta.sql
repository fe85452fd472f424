-- The NF-e browser lists a company's NF-e of a period; cancelling one removes its receivables.
CREATE INDEX IX_NFE_MASTER_EMPRESA_EMISSAO ON NFE_MASTER (FKEMPRESA, DATA_EMISSAO);
CREATE INDEX IX_CRECEBER_FK_NFE ON CRECEBER (FK_NFE);
