-- A document replaced in contingency that the authority turns out to have authorised is
-- cancelled, but only within the authority's window (7 days from its authorisation); past it the
-- cancel is refused and the sale stays declared twice, which only the accountant can settle. The
-- kept row records when the authority authorised it and whether it now waits for the accountant
-- ('S'); it keeps its status "O" meanwhile, so it is never counted as settled.
ALTER TABLE NFCE_MASTER ADD AUTORIZADA_EM TIMESTAMP;
ALTER TABLE NFCE_MASTER ADD PRECISA_CONTADOR CHAR(1) CHARACTER SET WIN1252;
