-- Defaults a shop on Linux can use. A new terminal's receipt printer port was "COM2", a Windows
-- name; it is now the first USB printer, the way most counters connect one. A new terminal's
-- scale read 5 data bits, which no scale sends; scales speak 8 data bits.
ALTER TABLE VENDAS_TERMINAIS ALTER COLUMN PORTA SET DEFAULT '/dev/usb/lp0';
ALTER TABLE VENDAS_TERMINAIS ALTER COLUMN BALANCA_DATABITS SET DEFAULT '8';
-- A terminal whose scale was never set up (no model chosen) takes the usable data bits too.
UPDATE VENDAS_TERMINAIS SET BALANCA_DATABITS = '8'
WHERE COALESCE(BALANCA_MARCA, '0') = '0' AND COALESCE(BALANCA_DATABITS, '5') = '5';
-- PIS/COFINS code 49 is "Outras Operações de Saída": an exit code, never an entry's. The company's
-- default for entries, which every new product copies, takes 98, "Outras Operações de Entrada".
-- The products already registered keep the code they carry: what was declared with them stays
-- as it was, and the owner or the accountant changes them where needed.
UPDATE EMPRESA SET CST_ENTRADA = '98' WHERE CST_ENTRADA = '49';
