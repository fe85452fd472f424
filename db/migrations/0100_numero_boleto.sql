-- Slip numbers come from a generator: MAX()+1 read inside a transaction gave two terminals the
-- same number. The unique index proves it: no two slips (TIPO 'B') share a number, while other
-- receivables keep whatever NBOLETO they carry (NULL keys never collide).
CREATE SEQUENCE GEN_CRECEBER_NBOLETO;
CREATE UNIQUE INDEX UNQ_CRECEBER_NBOLETO ON CRECEBER COMPUTED BY (CASE WHEN TIPO = 'B' THEN NBOLETO END);
