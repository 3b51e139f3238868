-- The empty bank that a new bank is copied from. Column order matters: windows, packages and the
-- question grid address several tables by position. Text compares case-insensitively; dates are
-- 'yyyy-MM-dd HH:mm:ss' text, which sorts as dates; auto-numbers are never reused.
PRAGMA encoding = 'UTF-8';
BEGIN;

CREATE TABLE tkbz (
  编号 INTEGER PRIMARY KEY,
  id   TEXT COLLATE NOCASE
);
INSERT INTO tkbz (编号, id) VALUES (1, ''), (2, ''), (3, '1'), (4, '1');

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
  题型序     BLOB
);
-- 题型序: the zh sort key of 题型 (zh_key), kept by the programs' writes: the list's pinyin order
-- without a collation in the schema.
CREATE INDEX timu_章节 ON timu (教材版本, 章, 节);
CREATE INDEX timu_知识点 ON timu (知识点);
CREATE INDEX timu_题型 ON timu (题型, 题型序);
CREATE INDEX timu_题型序 ON timu (题型序);
CREATE INDEX timu_试题来源 ON timu (试题来源, 题号);
CREATE INDEX timu_升级包 ON timu (升级包);
-- The columns of an automatic assembly slot's condition: its count reads this index alone.
CREATE INDEX timu_条件 ON timu (题型, 教材版本, 章, 节, 难度, 考试类型, 最后引用, 知识点);

-- Original papers: the same columns as timu, in the same order.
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
  自定义4    NUMERIC
);
CREATE INDEX sjk_年级 ON sjk (年级);
CREATE INDEX sjk_考试类型 ON sjk (考试类型);
CREATE INDEX sjk_时间 ON sjk (时间);
CREATE INDEX sjk_试题来源 ON sjk (试题来源);

-- Papers: one header row (库编号 0) and one row per question. 试卷名 must stay at position 1.
CREATE TABLE 组卷 (
  编号           INTEGER PRIMARY KEY AUTOINCREMENT,
  试卷名         TEXT COLLATE NOCASE,
  库编号         NUMERIC DEFAULT 0,
  大题号         NUMERIC,
  小题号         NUMERIC,
  大题名称       TEXT COLLATE NOCASE,
  大题说明       TEXT COLLATE NOCASE,
  题型           TEXT COLLATE NOCASE,
  教材版本       TEXT COLLATE NOCASE,
  章             TEXT COLLATE NOCASE,
  节             TEXT COLLATE NOCASE,
  知识点         TEXT COLLATE NOCASE,
  考试类型       TEXT COLLATE NOCASE,
  难度           TEXT COLLATE NOCASE,
  试卷说明       TEXT COLLATE NOCASE,
  命题人         TEXT COLLATE NOCASE,
  试卷类型       TEXT COLLATE NOCASE,
  出卷时间       DATETIME,
  试卷格式       TEXT COLLATE NOCASE,
  大题名和大题说明 TEXT COLLATE NOCASE
);
CREATE INDEX 组卷_试卷名 ON 组卷 (试卷名, 库编号);

-- Word slide sets: built like 组卷, every column addressed by name.
CREATE TABLE 投影片 (
  编号       INTEGER PRIMARY KEY AUTOINCREMENT,
  幻灯片名   TEXT COLLATE NOCASE,
  库编号     NUMERIC DEFAULT 0,
  幻灯片说明 TEXT COLLATE NOCASE,
  命题人     TEXT COLLATE NOCASE,
  出卷时间   DATETIME,
  题型       TEXT COLLATE NOCASE,
  教材版本   TEXT COLLATE NOCASE,
  章         TEXT COLLATE NOCASE,
  节         TEXT COLLATE NOCASE,
  知识点     TEXT COLLATE NOCASE,
  考试类型   TEXT COLLATE NOCASE,
  难度       TEXT COLLATE NOCASE
);
CREATE INDEX 投影片_幻灯片名 ON 投影片 (幻灯片名, 库编号);

-- Named paper set-ups: one row per big question, columns by position.
CREATE TABLE 组卷设置 (
  编号     INTEGER PRIMARY KEY AUTOINCREMENT,
  szm      TEXT COLLATE NOCASE,
  试卷格式 TEXT COLLATE NOCASE,
  大题名称 TEXT COLLATE NOCASE,
  大题说明 TEXT COLLATE NOCASE,
  题型     TEXT COLLATE NOCASE,
  xts      NUMERIC
);
CREATE INDEX 组卷设置_szm ON 组卷设置 (szm);

-- Automatic-assembly schemes: one row per slot, columns by position.
CREATE TABLE 自动组卷设置 (
  编号     INTEGER PRIMARY KEY AUTOINCREMENT,
  szm      TEXT COLLATE NOCASE,
  序号     NUMERIC,
  题型     TEXT COLLATE NOCASE,
  出题范围 TEXT COLLATE NOCASE,
  考试类型 TEXT COLLATE NOCASE,
  难度     TEXT COLLATE NOCASE,
  知识点   TEXT COLLATE NOCASE
);
CREATE INDEX 自动组卷设置_szm ON 自动组卷设置 (szm, 序号);

CREATE TABLE 章节 (
  编号     INTEGER PRIMARY KEY AUTOINCREMENT,
  教材版本 TEXT COLLATE NOCASE,
  章       TEXT COLLATE NOCASE,
  节       TEXT COLLATE NOCASE,
  原教材   TEXT COLLATE NOCASE,
  原章     TEXT COLLATE NOCASE,
  原节     TEXT COLLATE NOCASE
);
CREATE INDEX 章节_教材版本 ON 章节 (教材版本, 章, 节);
CREATE INDEX 章节_原节 ON 章节 (原节, 原教材);

CREATE TABLE 知识点 (
  知识点 TEXT COLLATE NOCASE
);
CREATE INDEX 知识点_知识点 ON 知识点 (知识点);

CREATE TABLE 整卷 (
  编号     INTEGER PRIMARY KEY AUTOINCREMENT,
  考试类型 TEXT COLLATE NOCASE,
  试题来源 TEXT COLLATE NOCASE,
  考试时间 TEXT COLLATE NOCASE
);
CREATE INDEX 整卷_考试类型 ON 整卷 (考试类型, 考试时间);

CREATE TABLE dtxx (
  id   INTEGER PRIMARY KEY AUTOINCREMENT,
  dtmc TEXT COLLATE NOCASE,
  dtsm TEXT COLLATE NOCASE
);

-- Lookup lists: 编号 gives the list order, the value column bears the table's name.
CREATE TABLE 题型 (编号 INTEGER PRIMARY KEY AUTOINCREMENT, 题型 TEXT COLLATE NOCASE);
CREATE TABLE 难度 (编号 INTEGER PRIMARY KEY AUTOINCREMENT, 难度 TEXT COLLATE NOCASE);
CREATE TABLE 考试类型 (编号 INTEGER PRIMARY KEY AUTOINCREMENT, 考试类型 TEXT COLLATE NOCASE);
CREATE TABLE 年级 (编号 INTEGER PRIMARY KEY AUTOINCREMENT, 年级 TEXT COLLATE NOCASE);
CREATE TABLE 科类 (编号 INTEGER PRIMARY KEY AUTOINCREMENT, 科类 TEXT COLLATE NOCASE);
CREATE TABLE 试题属性 (编号 INTEGER PRIMARY KEY AUTOINCREMENT, 试题属性 TEXT COLLATE NOCASE);

INSERT INTO 题型 (题型) VALUES ('选择题'), ('多选题'), ('填空题'), ('判断题'), ('计算题'), ('解答题'),
  ('简答题'), ('实验题'), ('作图题'), ('阅读理解'), ('作文'), ('综合题');
INSERT INTO 难度 (难度) VALUES ('容易'), ('较易'), ('中等'), ('较难'), ('困难');
INSERT INTO 考试类型 (考试类型) VALUES ('同步练习'), ('单元测试'), ('月考'), ('期中考试'), ('期末考试'),
  ('模拟考试'), ('中考'), ('高考'), ('竞赛');
INSERT INTO 年级 (年级) VALUES ('一年级'), ('二年级'), ('三年级'), ('四年级'), ('五年级'), ('六年级'),
  ('七年级'), ('八年级'), ('九年级'), ('高一'), ('高二'), ('高三');
INSERT INTO 科类 (科类) VALUES ('不分科'), ('文科'), ('理科');
INSERT INTO 试题属性 (试题属性) VALUES ('基础题'), ('中档题'), ('提高题'), ('易错题'), ('创新题');

-- Imported update packages.
CREATE TABLE 升级 (
  sjbbz TEXT COLLATE NOCASE,
  sjbmc TEXT COLLATE NOCASE,
  sjzt  TEXT COLLATE NOCASE
);

COMMIT;
