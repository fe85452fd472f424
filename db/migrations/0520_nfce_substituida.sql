-- An NFC-e sent without an answer, whose consult went unanswered too, keeps its number and key
-- in a row of its own while the sale's document is issued in contingency on a new number: the
-- kept row names the sale's row it was replaced by, until the authority says what became of it.
ALTER TABLE NFCE_MASTER ADD SUBSTITUIDA_POR INTEGER;
CREATE INDEX IX_NFCE_MASTER_SUBSTITUIDA ON NFCE_MASTER (SUBSTITUIDA_POR);
