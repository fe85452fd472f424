-- Routine upkeep of the database the terminals share: the day the index statistics were last
-- worked out (the first terminal started each day does it, in the background).
CREATE TABLE QUOREL_MANUTENCAO (ID INTEGER NOT NULL PRIMARY KEY, ESTATISTICAS DATE);
INSERT INTO QUOREL_MANUTENCAO (ID, ESTATISTICAS) VALUES (1, NULL);
