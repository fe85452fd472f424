-- Terminals importing folders of XML files at once take turns on this row for each file, so a
-- supplier, a product or a document two files carry is registered once.
INSERT INTO QUOREL_TRAVA_CADASTRO (NOME) VALUES ('IMPORTA_XML');
