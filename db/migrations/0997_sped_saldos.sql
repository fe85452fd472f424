-- The balances a month's SPED run leaves for the next month's file: the ICMS credit balance of
-- the EFD ICMS/IPI assessment (E110) and the PIS/COFINS credits of the EFD-Contribuições with
-- what is left of them (registers 1100 and 1500 of the following months). A row with an empty
-- COD_CRED marks that the month's tribute was assessed, whatever is left.
CREATE TABLE SPED_SALDOS (
  FK_SPED INTEGER NOT NULL,
  TRIBUTO VARCHAR(6) NOT NULL,
  PERIODO DATE NOT NULL,
  COD_CRED VARCHAR(3) DEFAULT '' NOT NULL,
  VL_APURADO NUMERIC(18,2) DEFAULT 0 NOT NULL,
  VL_USADO NUMERIC(18,2) DEFAULT 0 NOT NULL,
  SALDO NUMERIC(18,2) DEFAULT 0 NOT NULL,
  CONSTRAINT PK_SPED_SALDOS PRIMARY KEY (FK_SPED, TRIBUTO, PERIODO, COD_CRED)
);
