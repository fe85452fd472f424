-- The receivable a return line found, recorded when the file is read: processing the return
-- and its report follow the line to that receivable instead of guessing it again from the
-- our-number.
ALTER TABLE CBR_RETORNO_TITULOS ADD ID_CRECEBER INTEGER;
-- A file read again is recognised by its digest.
CREATE INDEX IX_CBR_RETORNO_MD5 ON CBR_RETORNO (ARQUIVO_MD5);
-- A remittance's receivables are found by the remittance they are bound to.
CREATE INDEX IX_CRECEBER_REMESSA_UUID ON CRECEBER (ID_CBR_REMESSA_UUID);
