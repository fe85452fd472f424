-- The cash book is read by company and period (the list, its sums and the balance before the
-- period), by company and account, and transfers are deleted by their number. Without these
-- every search reads the whole table.
CREATE INDEX IX_CAIXA_EMPRESA_EMISSAO ON CAIXA (EMPRESA, EMISSAO);
CREATE INDEX IX_CAIXA_CONTA_EMISSAO ON CAIXA (FKCONTA, EMISSAO);
CREATE INDEX IX_CAIXA_TRANSFERENCIA ON CAIXA (TRANSFERENCIA);
CREATE INDEX IX_RECIBO_EMPRESA ON RECIBO (FKEMPRESA, DATA_EMISSAO);
