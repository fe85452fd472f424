-- Batch import of XML files: a document is looked up by its access key and the other party by
-- its punctuated CPF/CNPJ once per file.
CREATE INDEX IX_COMPRA_CHAVE ON COMPRA (CHAVE);
CREATE INDEX IX_NFE_MASTER_CHAVE ON NFE_MASTER (CHAVE);
CREATE INDEX IX_NFCE_MASTER_CHAVE ON NFCE_MASTER (CHAVE);
CREATE INDEX IX_PESSOA_CNPJ ON PESSOA (CNPJ);
-- Web-application exchange: a downloaded customer or order is found again by its web number.
CREATE INDEX IX_PESSOA_CODIGO_WEB ON PESSOA (CODIGO_WEB);
CREATE INDEX IX_ORCAMENTO_CODIGO_WEB ON ORCAMENTO (CODIGO_WEB);
