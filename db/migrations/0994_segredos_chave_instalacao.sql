-- Stored credentials are now enciphered under this installation's key (base/segredo.h): the
-- cipher text of n characters takes up to 54 + 4n characters. Each column keeps the length the
-- settings screen accepted before (two hexadecimal digits per character plus two): e-mail and
-- web-application credentials 49 characters, the certificate and proxy passwords 129, the CSC
-- token 64, the SAT activation code 32. Values stored before keep their old form and are read
-- as they are.
ALTER TABLE VENDAS_PARAMETROS ALTER EMAILSENHA TYPE VARCHAR(250);
ALTER TABLE VENDAS_PARAMETROS ALTER SENHACERTIFICADO TYPE VARCHAR(570);
ALTER TABLE VENDAS_PARAMETROS ALTER TOKEN TYPE VARCHAR(310);
ALTER TABLE VENDAS_PARAMETROS ALTER PROXY_SENHA TYPE VARCHAR(570);
ALTER TABLE VENDAS_PARAMETROS ALTER CODIGO_ATIVACAO TYPE VARCHAR(182);
ALTER TABLE CONFIG ALTER USUARIO_APP TYPE VARCHAR(250);
ALTER TABLE CONFIG ALTER SENHA_APP TYPE VARCHAR(250);
ALTER TABLE CONFIG ALTER DATABASE_APP TYPE VARCHAR(250);
