-- A CT-e OS names the carrier's own chartering term (or its state registration): a new row no
-- longer gets a made-up one from the column's default.
ALTER TABLE CTE_MASTER ALTER COLUMN TAF DROP DEFAULT;
