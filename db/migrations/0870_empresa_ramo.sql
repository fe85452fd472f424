-- The company's line of business ("PADRÃO", "ÓTICA", "SUPERMERCADO", "RESTAURANTE\SELF-SERVICE")
-- has a column of its own: kept in CRT, choosing it would change the company's tax regime.
-- '0' (or empty) is the standard line.
ALTER TABLE EMPRESA ADD RAMO_SISTEMA CHAR(1) CHARACTER SET WIN1252 DEFAULT '0';
