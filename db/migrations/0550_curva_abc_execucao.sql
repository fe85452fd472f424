-- The ABC work table kept every terminal's rows together: one run emptied the table while
-- another was filling it. Each run now writes under a key of its own (from the generator) and
-- reads back only its rows; a run's time lets a later run clear what an abandoned one left.
ALTER TABLE CURVA_ABC ADD EXECUCAO INTEGER;
ALTER TABLE CURVA_ABC ADD CRIADA TIMESTAMP;
CREATE INDEX IX_CURVA_ABC_EXECUCAO ON CURVA_ABC (EXECUCAO);
CREATE SEQUENCE GEN_CURVA_ABC_EXECUCAO;
