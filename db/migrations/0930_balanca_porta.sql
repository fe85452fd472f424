-- The scale's port is a device path ("/dev/ttyUSB0", "/dev/pts/12", "/dev/serial/by-id/..."):
-- ten characters do not hold one. The terminal row is near the engine's record limit, so the
-- column takes what a serial device path needs, not a printer's file path.
ALTER TABLE VENDAS_TERMINAIS ALTER BALANCA_PORTA TYPE VARCHAR(255);
