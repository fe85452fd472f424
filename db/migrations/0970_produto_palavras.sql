-- The words of each product's description, for the product list's "anywhere in the description"
-- search: with 100,000 products a LIKE '%text%' reads every description, and a rare text reads
-- them all before it has its 200 rows.
--
-- A row per place a word can be entered from: every suffix of every word (words split at
-- spaces), cut to 30 characters. A description contains a typed word exactly when one of its
-- suffixes starts with it, so the search reads a range of this index instead of the table, and
-- the LIKE over the description still decides (the rows found here are candidates, never more
-- than the scan would give). The text is kept as written: the column compares as the
-- description does (case and accents count), so a candidate is never lost to a folding the
-- search does not make.
--
-- Kept by the trigger below whatever writes a product, in the writer's transaction.
CREATE TABLE PRODUTO_PALAVRA (
  PRODUTO INTEGER NOT NULL,
  EMPRESA SMALLINT,
  SUFIXO VARCHAR(30) NOT NULL
);
CREATE INDEX IX_PRODUTO_PALAVRA ON PRODUTO_PALAVRA (EMPRESA, SUFIXO);
CREATE INDEX IX_PRODUTO_PALAVRA_PRODUTO ON PRODUTO_PALAVRA (PRODUTO);

SET TERM ^ ;
-- Only a change of description, company or code touches the rows: the stock move of every sale
-- item updates the product too, and leaves at the first test. A position I starts a suffix when
-- it holds no space, and the suffix ends at the next space. (Statements without PSQL variables:
-- the program's driver would take ":NAME" for a parameter.)
CREATE TRIGGER PRODUTO_PALAVRAS FOR PRODUTO ACTIVE AFTER INSERT OR UPDATE OR DELETE POSITION 90 AS
BEGIN
  IF (UPDATING) THEN
    IF (NEW.DESCRICAO IS NOT DISTINCT FROM OLD.DESCRICAO AND NEW.EMPRESA IS NOT DISTINCT FROM OLD.EMPRESA
        AND NEW.CODIGO IS NOT DISTINCT FROM OLD.CODIGO) THEN
      EXIT;
  IF (NOT INSERTING) THEN
    DELETE FROM PRODUTO_PALAVRA WHERE PRODUTO = OLD.CODIGO;
  IF (NOT DELETING) THEN
    INSERT INTO PRODUTO_PALAVRA (PRODUTO, EMPRESA, SUFIXO)
    WITH RECURSIVE POSICAO (I) AS (
      SELECT 1 FROM RDB$DATABASE
      UNION ALL
      SELECT I + 1 FROM POSICAO WHERE I < CHAR_LENGTH(NEW.DESCRICAO)
    )
    SELECT NEW.CODIGO, NEW.EMPRESA, SUBSTRING(NEW.DESCRICAO FROM I FOR MINVALUE(POSITION(' ', NEW.DESCRICAO || ' ', I) - I, 30))
      FROM POSICAO WHERE SUBSTRING(NEW.DESCRICAO FROM I FOR 1) <> ' ';
END^
SET TERM ; ^

-- The products the database already holds, by the same rule.
INSERT INTO PRODUTO_PALAVRA (PRODUTO, EMPRESA, SUFIXO)
WITH RECURSIVE POSICAO (I) AS (
  SELECT 1 FROM RDB$DATABASE
  UNION ALL
  SELECT I + 1 FROM POSICAO WHERE I < 100
)
SELECT P.CODIGO, P.EMPRESA, SUBSTRING(P.DESCRICAO FROM POSICAO.I FOR MINVALUE(POSITION(' ', P.DESCRICAO || ' ', POSICAO.I) - POSICAO.I, 30))
  FROM PRODUTO P JOIN POSICAO ON POSICAO.I <= CHAR_LENGTH(P.DESCRICAO)
 WHERE SUBSTRING(P.DESCRICAO FROM POSICAO.I FOR 1) <> ' ';
