-- The SAT activation code is kept enciphered with the stored-credential cipher, as the other
-- fiscal credentials: two hexadecimal digits per character plus two, for the 32 characters the
-- settings screen accepts.
ALTER TABLE VENDAS_PARAMETROS ALTER CODIGO_ATIVACAO TYPE VARCHAR(66);
