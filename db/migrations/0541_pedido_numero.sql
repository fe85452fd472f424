-- The number shown on seed and salt orders comes from its own generator (kept at or above the
-- highest number in use when a new order takes one): one sequence for both kinds and all
-- companies, and two terminals opening new orders at the same moment never show the same number.
CREATE SEQUENCE GEN_PEDIDO_NUMERO;
-- The order list reads one kind of one company by date.
CREATE INDEX IX_PEDIDO_MASTER_TIPO_DATA ON PEDIDO_MASTER (FKEMPRESA, TIPO, DATA);
CREATE INDEX IX_PEDIDO_DETALHE_PEDIDO ON PEDIDO_DETALHE (FKPEDIDO);
