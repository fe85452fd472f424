-- The stored e-mail password is kept enciphered: two hex digits per character plus a two-digit
-- seed, so 30 characters held only 14-character passwords. Room for 49.
ALTER TABLE VENDAS_PARAMETROS ALTER COLUMN EMAILSENHA TYPE VARCHAR(100);
