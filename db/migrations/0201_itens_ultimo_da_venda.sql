-- Every item written takes the number after the highest of its sale. Firebird reads a MAX
-- through an index only when the index runs in descending order: with it the number comes from
-- the sale's last entry instead of from every line of the sale, so a scan costs the same on the
-- first item and on the thousandth. The same index still serves every look-up by sale (and by
-- sale and item number).
DROP INDEX IX_VENDAS_DETALHE_VENDA;
CREATE DESCENDING INDEX IX_VENDAS_DETALHE_VENDA ON VENDAS_DETALHE (FKVENDA, ITEM);
