-- Kestrel scratch database ("temp"): the domains of the bank-slip work tables.
--
-- Slip printing creates one work table per print, named CTR_BOL_ followed by the
-- print stamp ddmmyyhhmmss, with its columns declared on these domains. Each domain is
-- wide enough for every value written into the columns that use it:
--   TX_60       receivable description (100), payer name and address (60), typeable
--               line (up to 55), barcode digits (up to 45)
--   TX_20       agency and beneficiary code text (up to 31), due-date text (19)
--   CD_20       slip document number CD_CREDITO (20), printed bank code (5)
--   CD_10       customer code (10), portfolio (3)
--   TX_10       bank code with its digit (5)
--   TX_EXTENSO  amount in words in parentheses (up to 400)
-- SQL dialect 1, default character set WIN1252. DATE holds date and time.

CREATE DOMAIN ID AS INTEGER;
CREATE DOMAIN NI AS INTEGER;
CREATE DOMAIN DT AS DATE;
CREATE DOMAIN VL AS DOUBLE PRECISION;
CREATE DOMAIN TL AS BLOB SUB_TYPE 1;
CREATE DOMAIN CD_10 AS VARCHAR(10);
CREATE DOMAIN CD_20 AS VARCHAR(20);
CREATE DOMAIN TX_10 AS VARCHAR(10);
CREATE DOMAIN TX_20 AS VARCHAR(40);
CREATE DOMAIN TX_60 AS VARCHAR(100);
CREATE DOMAIN TX_EXTENSO AS VARCHAR(400);

-- The layout of a slip work table, kept as a permanent empty table so that the layout
-- is checked together with the domains. Work tables have exactly these columns.
CREATE TABLE CTR_BOL_MODELO (
  CD_CREDITO CD_20 NOT NULL,
  ID_CLIENTE ID,
  CD_CLIENTE CD_10,
  TX_COBRANCA_NOME TX_60,
  TX_COBRANCA_SACADO TX_60,
  TX_COBRANCA_ENDERECO TX_60,
  NR_COBRANCA_NUMERO TX_60,
  TX_COBRANCA_COMPLEMENTO TX_60,
  TX_COBRANCA_BAIRRO TX_60,
  TX_COBRANCA_CIDADE TX_60,
  TX_COBRANCA_ESTADO TX_60,
  TX_COBRANCA_CEP TX_60,
  TX_COBRANCA_DOCUMENTO TX_60,
  CD_BANCO CD_20,
  TX_CEDENTE TX_60,
  TX_LOCALPAGAMENTO_1 TX_60,
  TX_LOCALPAGAMENTO_2 TX_60,
  TX_DESCRICAO TX_60,
  TX_REFERENCIA TX_60,
  DT_VENCIMENTO DT,
  DT_EMISSAO DT,
  VL_DOCUMENTO VL,
  TX_VENCIMENTO TX_20,
  NR_PARCELA NI,
  NR_PARCELAS NI,
  TL_MENSAGENS TL,
  TL_INSTRUCOES TL,
  TL_OBSERVACAO TL,
  TX_REPRESENTACAO TX_60,
  TX_CODIGO_BARRAS TX_60,
  TX_NOSSO_NUMERO TX_60,
  TX_AGENCIA_CODIGO TX_20,
  TX_CODIGO_BANCO TX_10,
  TX_EXTENSO TX_EXTENSO,
  TX_CARTEIRA CD_10,
  CONSTRAINT XPKCTR_BOL_MODELO PRIMARY KEY (CD_CREDITO)
);
