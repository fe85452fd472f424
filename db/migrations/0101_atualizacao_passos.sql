-- Where an update-service version stopped: every command of the version with an ID below
-- ID_COMANDO ran, and statements 0..PASSO of command ID_COMANDO. A retried version resumes after
-- that point instead of running its finished statements again.
CREATE TABLE QUOREL_ATUALIZACAO_PASSOS (
  ID_VERSAO BIGINT NOT NULL,
  ID_COMANDO BIGINT NOT NULL,
  PASSO INTEGER NOT NULL,
  CONSTRAINT PK_QUOREL_ATUALIZACAO_PASSOS PRIMARY KEY (ID_VERSAO)
);
