-- The product register and its stock corrections.
--
-- Groups and brands are found by name or created (a product's default group "DIVERSOS", the
-- supplier import): the creator holds the row of its register here while it looks and inserts,
-- so two terminals asking for the same new name at once end with one row, not two.
CREATE TABLE QUOREL_TRAVA_CADASTRO (
  NOME VARCHAR(31) NOT NULL,
  CONSTRAINT PK_QUOREL_TRAVA_CADASTRO PRIMARY KEY (NOME)
);
INSERT INTO QUOREL_TRAVA_CADASTRO (NOME) VALUES ('GRUPO');
INSERT INTO QUOREL_TRAVA_CADASTRO (NOME) VALUES ('MARCA');
-- A product's variants, components and serials are read by product; the adjustments by period
-- and by product; a product is deleted only when no document line names it.
CREATE INDEX IX_PRODUTO_GRADE_PRODUTO ON PRODUTO_GRADE (FK_PRODUTO);
CREATE INDEX IX_PRODUTO_SERIAL_PRODUTO ON PRODUTO_SERIAL (ID_PRODUTO);
CREATE INDEX IX_PRODUTO_COMPOSICAO_ITEM ON PRODUTO_COMPOSICAO (ID_PRODUTO);
CREATE INDEX IX_ACERTA_ESTOQUE_DATA ON ACERTA_ESTOQUE (DATA);
CREATE INDEX IX_ACERTA_ESTOQUE_PRODUTO ON ACERTA_ESTOQUE (FKPRODUTO);
CREATE INDEX IX_VENDAS_DETALHE_PRODUTO ON VENDAS_DETALHE (ID_PRODUTO);
CREATE INDEX IX_COMPRA_ITENS_PRODUTO ON COMPRA_ITENS (FK_PRODUTO);
CREATE INDEX IX_NFCE_DETALHE_PRODUTO ON NFCE_DETALHE (ID_PRODUTO);
CREATE INDEX IX_NFE_DETALHE_PRODUTO ON NFE_DETALHE (ID_PRODUTO);
-- A new product's relief reason is 9 ("Outros" of the NF-e's list): the list the product screen
-- offers must hold it.
INSERT INTO MOTIVO_DESONERACAO (CODIGO, DESCRICAO) SELECT 9, 'OUTROS' FROM RDB$DATABASE WHERE NOT EXISTS (SELECT 1 FROM MOTIVO_DESONERACAO WHERE CODIGO = 9);
