-- The payables list is ordered by due date; the payments of a payable and of a batch, and the
-- cash-book outflow of a payment, are found by their keys. Without these every keystroke in the
-- list and every reversal reads the whole table.
CREATE INDEX IX_CPAGAR_VENC ON CPAGAR (DTVENCIMENTO, CODIGO);
CREATE INDEX IX_CPPAGAMENTO_FKPAGAR ON CPPAGAMENTO (FKPAGAR);
CREATE INDEX IX_CPPAGAMENTO_FK_LOTE ON CPPAGAMENTO (FK_LOTE);
CREATE INDEX IX_CAIXA_FKPAGAR ON CAIXA (FKPAGAR);
