-- Purchases: entry, variant rows, instalments and finishing.
--
-- A purchase's line numbers never repeat: a line takes MAX(ITEM) + 1 while it holds its
-- purchase's row, and a unique index refuses a repeat whatever path wrote it. The index counts
-- a line without a number as a repeat of another one of the same purchase, so lines written
-- without one get the next number, now and from here on (trigger below). Lines written twice
-- with one number before the index existed (two terminals adding lines at once) are numbered
-- again after the last line of their purchase, the older line keeping its number.
SET TERM ^ ;
EXECUTE BLOCK AS
  DECLARE ID INTEGER;
  DECLARE COMPRA INTEGER;
BEGIN
  FOR SELECT C.ID, C.FK_COMPRA FROM COMPRA_ITENS C
      WHERE C.FK_COMPRA IS NOT NULL
        AND (C.ITEM IS NULL
             OR EXISTS (SELECT 1 FROM COMPRA_ITENS D WHERE D.FK_COMPRA = C.FK_COMPRA AND D.ITEM = C.ITEM AND D.ID < C.ID))
      ORDER BY C.ID
      INTO :ID, :COMPRA DO
    UPDATE COMPRA_ITENS SET ITEM = (SELECT COALESCE(MAX(ITEM), 0) + 1 FROM COMPRA_ITENS WHERE FK_COMPRA = :COMPRA) WHERE ID = :ID;
END^
SET TERM ; ^
CREATE UNIQUE INDEX UNQ_COMPRA_ITENS_ITEM ON COMPRA_ITENS (FK_COMPRA, ITEM);
SET TERM ^ ;
CREATE TRIGGER COMPRA_ITENS_NUMERO FOR COMPRA_ITENS ACTIVE BEFORE INSERT POSITION 0 AS
BEGIN
  IF (NEW.ITEM IS NULL AND NEW.FK_COMPRA IS NOT NULL) THEN
    NEW.ITEM = (SELECT COALESCE(MAX(ITEM), 0) + 1 FROM COMPRA_ITENS WHERE FK_COMPRA = NEW.FK_COMPRA);
END^
SET TERM ; ^
-- Finishing replaces a purchase's payables and its down payment; the variant rows of a line are
-- replaced at every post of the line.
CREATE INDEX IX_CPAGAR_FK_COMPRA ON CPAGAR (FK_COMPRA);
CREATE INDEX IX_CAIXA_FKCOMPRA ON CAIXA (FKCOMPRA);
CREATE INDEX IX_COMPRA_GRADE_FK_ITENS ON COMPRA_GRADE (FK_ITENS_COMPRA);
