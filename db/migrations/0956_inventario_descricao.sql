-- The inventory book is shown and searched in description order: read through this index the
-- 50,000 rows of a book come in order without a sort of every row with its two texts.
CREATE INDEX IX_INVENTARIO_DESCRICAO ON INVENTARIO (DESCRICAO);
