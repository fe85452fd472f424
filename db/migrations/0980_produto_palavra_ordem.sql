-- The product list shows the first 200 matches of "anywhere in the description" in description
-- order. A word that many products hold, but only late in that order, made the list read every
-- description before it (a common word among 50,000 products: 7,143 rows of another word read
-- before the first of its 200). Each word entry now carries its product's description, and the
-- entries of one suffix are indexed in description order: when every entry a typed word can
-- reach holds one and the same suffix, the list reads that suffix's entries in order and stops
-- at its 200th row.
--
-- The description here is declared as PRODUTO.DESCRICAO is (same length, character set and
-- collation): the entries must sort exactly as the products do. A product lists a suffix once
-- (a word written twice in a description gave two entries, and the in-order read would list
-- the product twice).
ALTER TABLE PRODUTO_PALAVRA ADD DESCRICAO VARCHAR(100);

SET TERM ^ ;
ALTER TRIGGER PRODUTO_PALAVRAS ACTIVE AFTER INSERT OR UPDATE OR DELETE POSITION 90 AS
BEGIN
  IF (UPDATING) THEN
    IF (NEW.DESCRICAO IS NOT DISTINCT FROM OLD.DESCRICAO AND NEW.EMPRESA IS NOT DISTINCT FROM OLD.EMPRESA
        AND NEW.CODIGO IS NOT DISTINCT FROM OLD.CODIGO) THEN
      EXIT;
  IF (NOT INSERTING) THEN
    DELETE FROM PRODUTO_PALAVRA WHERE PRODUTO = OLD.CODIGO;
  IF (NOT DELETING) THEN
    INSERT INTO PRODUTO_PALAVRA (PRODUTO, EMPRESA, SUFIXO, DESCRICAO)
    WITH RECURSIVE POSICAO (I) AS (
      SELECT 1 FROM RDB$DATABASE
      UNION ALL
      SELECT I + 1 FROM POSICAO WHERE I < CHAR_LENGTH(NEW.DESCRICAO)
    )
    SELECT DISTINCT NEW.CODIGO, NEW.EMPRESA,
           SUBSTRING(NEW.DESCRICAO FROM I FOR MINVALUE(POSITION(' ', NEW.DESCRICAO || ' ', I) - I, 30)), NEW.DESCRICAO
      FROM POSICAO WHERE SUBSTRING(NEW.DESCRICAO FROM I FOR 1) <> ' ';
END^
SET TERM ; ^

-- The entries again, by the same rule, with the indexes built once over them.
DROP INDEX IX_PRODUTO_PALAVRA;
DELETE FROM PRODUTO_PALAVRA;
INSERT INTO PRODUTO_PALAVRA (PRODUTO, EMPRESA, SUFIXO, DESCRICAO)
WITH RECURSIVE POSICAO (I) AS (
  SELECT 1 FROM RDB$DATABASE
  UNION ALL
  SELECT I + 1 FROM POSICAO WHERE I < 100
)
SELECT DISTINCT P.CODIGO, P.EMPRESA,
       SUBSTRING(P.DESCRICAO FROM POSICAO.I FOR MINVALUE(POSITION(' ', P.DESCRICAO || ' ', POSICAO.I) - POSICAO.I, 30)),
       P.DESCRICAO
  FROM PRODUTO P JOIN POSICAO ON POSICAO.I <= CHAR_LENGTH(P.DESCRICAO)
 WHERE SUBSTRING(P.DESCRICAO FROM POSICAO.I FOR 1) <> ' ';

-- Ascending: a suffix's entries in description order (the code settles equal descriptions),
-- and the first suffix a typed word reaches. Descending: the last one it reaches; the two
-- equal say the word reaches one suffix only. The descending one also serves the range count
-- and the candidates of a rare word.
CREATE INDEX IX_PRODUTO_PALAVRA_ORDEM ON PRODUTO_PALAVRA (EMPRESA, SUFIXO, DESCRICAO, PRODUTO);
CREATE DESCENDING INDEX IX_PRODUTO_PALAVRA ON PRODUTO_PALAVRA (EMPRESA, SUFIXO);
