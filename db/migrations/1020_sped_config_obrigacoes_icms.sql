-- The ICMS the EFD ICMS/IPI file leaves to pay is declared with its due date and the state's
-- revenue code (E116 for the own operations, E250 for the tax withheld by substitution). Both are
-- the company's choice under its state's rules: the due day (of the month after the period) and
-- the revenue code are kept with the company's bookkeeping profile, never guessed by the writer.
ALTER TABLE SPED_CONFIG ADD DIA_VENC_ICMS SMALLINT;
ALTER TABLE SPED_CONFIG ADD COD_REC_ICMS VARCHAR(20) CHARACTER SET WIN1252;
ALTER TABLE SPED_CONFIG ADD DIA_VENC_ICMS_ST SMALLINT;
ALTER TABLE SPED_CONFIG ADD COD_REC_ICMS_ST VARCHAR(20) CHARACTER SET WIN1252;
