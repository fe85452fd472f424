-- A sale's NFC-e is read by its sale in the code's order (the copy, the issue's first look, the
-- filling). With the sale alone in the index the engine walked the primary key in order over every
-- document the company ever issued, checking each against the sale; with the code beside the sale it
-- reads the sale's few entries, already in order.
DROP INDEX IX_NFCE_MASTER_VENDA;
CREATE INDEX IX_NFCE_MASTER_VENDA ON NFCE_MASTER (FK_VENDA, CODIGO);
