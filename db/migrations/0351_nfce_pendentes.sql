-- The documents on their way to the authority ("O" stored by a sale's closing or contingency,
-- "G" recorded) hold the fiscal stock they declare until they are authorised: the sale's copy
-- reads them by status, a handful among every document ever issued.
CREATE INDEX IX_NFCE_MASTER_SITUACAO ON NFCE_MASTER (SITUACAO);
