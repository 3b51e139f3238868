-- The empty resource package (".udb") that each package export copies. sjbbz holds the one header
-- row; timu and sjk carry the bank's 29 columns in the bank's order and types, then the item's index
-- values (m0 seed, m1 and m2 length fields) and its two stored blocks as the containers hold them.
-- Importers address columns by position and by name: neither may change.
PRAGMA encoding = 'UTF-8';
-- Large pages: packages are mostly stored Word documents.
PRAGMA page_size = 65536;
BEGIN;

CREATE TABLE sjbbz (
  info BLOB,
  科目 TEXT COLLATE NOCASE
);

CREATE TABLE timu (
  库编号     INTEGER PRIMARY KEY AUTOINCREMENT,
  教材版本   TEXT COLLATE NOCASE,
  章         TEXT COLLATE NOCASE,
  节         TEXT COLLATE NOCASE,
  题号       NUMERIC,
  题数       NUMERIC,
  题型       TEXT COLLATE NOCASE,
  题目文本   TEXT COLLATE NOCASE,
  答案文本   TEXT COLLATE NOCASE,
  知识点     TEXT COLLATE NOCASE,
  题号字母   TEXT COLLATE NOCASE,
  难度       TEXT COLLATE NOCASE,
  时间       TEXT COLLATE NOCASE,
  地区       TEXT COLLATE NOCASE,
  考试类型   TEXT COLLATE NOCASE,
  年级       TEXT COLLATE NOCASE,
  科类       TEXT COLLATE NOCASE,
  最后引用   DATETIME,
  引用次数   NUMERIC,
  试题来源   TEXT COLLATE NOCASE,
  自定义1    TEXT COLLATE NOCASE,
  自定义2    TEXT COLLATE NOCASE,
  录入时间   DATETIME,
  更新时间   DATETIME,
  升级包     TEXT COLLATE NOCASE,
  试题属性   TEXT COLLATE NOCASE,
  自定义3    TEXT COLLATE NOCASE,
  升级包序号 NUMERIC,
  自定义4    NUMERIC,
  m0         INTEGER,
  m1         REAL,
  m2         REAL,
  t2         BLOB,
  t3         BLOB
);

CREATE TABLE sjk (
  库编号     INTEGER PRIMARY KEY AUTOINCREMENT,
  教材版本   TEXT COLLATE NOCASE,
  章         TEXT COLLATE NOCASE,
  节         TEXT COLLATE NOCASE,
  题号       NUMERIC,
  题数       NUMERIC,
  题型       TEXT COLLATE NOCASE,
  题目文本   TEXT COLLATE NOCASE,
  答案文本   TEXT COLLATE NOCASE,
  知识点     TEXT COLLATE NOCASE,
  题号字母   TEXT COLLATE NOCASE,
  难度       TEXT COLLATE NOCASE,
  时间       TEXT COLLATE NOCASE,
  地区       TEXT COLLATE NOCASE,
  考试类型   TEXT COLLATE NOCASE,
  年级       TEXT COLLATE NOCASE,
  科类       TEXT COLLATE NOCASE,
  最后引用   DATETIME,
  引用次数   NUMERIC,
  试题来源   TEXT COLLATE NOCASE,
  自定义1    TEXT COLLATE NOCASE,
  自定义2    TEXT COLLATE NOCASE,
  录入时间   DATETIME,
  更新时间   DATETIME,
  升级包     TEXT COLLATE NOCASE,
  试题属性   TEXT COLLATE NOCASE,
  自定义3    TEXT COLLATE NOCASE,
  升级包序号 NUMERIC,
  自定义4    NUMERIC,
  m0         INTEGER,
  m1         REAL,
  m2         REAL,
  t2         BLOB,
  t3         BLOB
);

COMMIT;
