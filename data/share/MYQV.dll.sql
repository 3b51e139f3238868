-- The empty projection document that projection documents (".QVTY") and electronic papers (".QVSJ")
-- are copied from. Table and column names and their order are those every reader and writer uses;
-- names compare without regard to case ("SetBin" and "setbin" are one table). SetBin is left empty:
-- each writer adds its one row.
PRAGMA encoding = 'UTF-8';
-- Large pages: documents are mostly Word files and media, and copying or deleting them goes page by page.
PRAGMA page_size = 65536;
PRAGMA user_version = 1;
BEGIN;

CREATE TABLE tm (
  id      INTEGER PRIMARY KEY AUTOINCREMENT,
  xh      INTEGER,
  z       TEXT COLLATE NOCASE,
  j       TEXT COLLATE NOCASE,
  zsd     TEXT COLLATE NOCASE,
  km      TEXT COLLATE NOCASE,
  tmbin   BLOB,
  tmwb    TEXT COLLATE NOCASE,
  dabin   BLOB,
  dawb    TEXT COLLATE NOCASE,
  das     INTEGER,
  ksdaxh,
  tmmtm   TEXT COLLATE NOCASE,
  tmmtbin BLOB,
  damtm   TEXT COLLATE NOCASE,
  damtbin BLOB,
  DTSJ    INTEGER DEFAULT 0
);
CREATE INDEX tm_xh ON tm (xh);

CREATE TABLE SetBin (
  id     INTEGER PRIMARY KEY AUTOINCREMENT,
  SETBin BLOB,
  moban  BLOB,
  guid   TEXT COLLATE NOCASE,
  exet   TEXT COLLATE NOCASE
);

COMMIT;
