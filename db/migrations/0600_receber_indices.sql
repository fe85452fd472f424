-- The receivables list is ordered by due date and searched by the customer's name;
-- the receipts of a receivable and of a batch are found by their keys. Without these every
-- keystroke in the list reads the whole table. The company gets no index of its own: with a
-- shop's two or three companies it selects little, and the engine would intersect it with every
-- other lookup.
CREATE INDEX IX_CRECEBER_VENC ON CRECEBER (DTVENCIMENTO, CODIGO);
CREATE INDEX IX_CRRECEBIMENTO_FKRECEBER ON CRRECEBIMENTO (FKRECEBER);
CREATE INDEX IX_CRRECEBIMENTO_FKLOTE ON CRRECEBIMENTO (FKLOTE);
CREATE INDEX IX_PESSOA_RAZAO_LISTAS ON PESSOA (RAZAO);
