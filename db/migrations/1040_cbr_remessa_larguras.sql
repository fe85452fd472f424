-- A remittance keeps the collection settings it was made with at their full width: the settings
-- hold a modality (the wallet's variation, such as 019) of up to 15 characters, a payee code of 20
-- and an agreement of 15, and the remittance cut them to 2, 10 and 10 (019 was listed as 01).
-- Remittances already recorded keep what they hold.
ALTER TABLE CBR_REMESSA ALTER COLUMN MODALIDADE TYPE VARCHAR(15);
ALTER TABLE CBR_REMESSA ALTER COLUMN CODIGO_CEDENTE TYPE VARCHAR(20);
ALTER TABLE CBR_REMESSA ALTER COLUMN CONVENIO TYPE VARCHAR(15);
