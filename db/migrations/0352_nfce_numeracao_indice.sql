-- The copy takes a series' next NFC-e number from the highest one already used: read through
-- this index it is a few pages, not a pass over every document the company ever issued.
CREATE DESCENDING INDEX IX_NFCE_MASTER_SERIE_NUMERO ON NFCE_MASTER (SERIE, FKEMPRESA, NUMERO);
