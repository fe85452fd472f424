-- Two terminals downloading the web application's customers or orders at once take turns on
-- these rows: the second finds what the first wrote (by its web number) instead of a second copy.
INSERT INTO QUOREL_TRAVA_CADASTRO (NOME) VALUES ('WEB_CLIENTE');
INSERT INTO QUOREL_TRAVA_CADASTRO (NOME) VALUES ('WEB_PEDIDO');
