-- The database the environment check reads: its first row's second column must read "brennac".
CREATE TABLE tktest (id INTEGER PRIMARY KEY AUTOINCREMENT, name TEXT COLLATE NOCASE);
INSERT INTO tktest (name) VALUES ('brennac');
