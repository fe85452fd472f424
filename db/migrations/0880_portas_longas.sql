-- A printer port may be a file or a device path ("file:/home/loja/.../impressora.prn", "RAW:fila"):
-- the columns hold a prefix and a path as long as Linux allows (4096 bytes), not 50 or 100 characters.
ALTER TABLE VENDAS_TERMINAIS ALTER PORTA TYPE VARCHAR(4200);
ALTER TABLE VENDAS_TERMINAIS ALTER CAMINHO_COZINHA TYPE VARCHAR(4200);
ALTER TABLE VENDAS_TERMINAIS ALTER CAMINHO_BAR TYPE VARCHAR(4200);
