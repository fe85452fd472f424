-- Defaults a shop on Linux can use. A new terminal's receipt printer port was "COM2", a Windows
-- name; it is now the first USB printer, the way most counters connect one. A new terminal's
-- scale read 5 data bits, which no scale sends; scales speak 8 data bits.
ALTER TABLE VENDAS_TERMINAIS ALTER COLUMN PORTA SET DEFAULT '/dev/usb/lp0';
ALTER TABLE VENDAS_TERMINAIS ALTER COLUMN BALANCA_DATABITS SET DEFAULT '8';
-- A terminal whose scale was never set up (no model chosen) takes the usable data bits too.
UPDATE VENDAS_TERMINAIS SET BALANCA_DATABITS = '8'
WHERE COALESCE(BALANCA_MARCA, '0') = '0' AND COALESCE(BALANCA_DATABITS, '5') = '5';
-- PIS/COFINS code 49 is "Outras Operações de Saída": an exit code, never an entry's. The company's
-- default for entries (copied into every new product) and the products that got it take 98,
-- "Outras Operações de Entrada".
UPDATE EMPRESA SET CST_ENTRADA = '98' WHERE CST_ENTRADA = '49';
UPDATE PRODUTO SET CSTE = '98' WHERE CSTE = '49';
