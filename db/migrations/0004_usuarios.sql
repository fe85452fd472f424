-- Enciphered passwords take 2 + 2n hex digits: room for passwords of up to 64 characters.
ALTER TABLE USUARIOS ALTER COLUMN SENHA TYPE VARCHAR(130);
