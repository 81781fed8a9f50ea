-- The client only updates the last customer's data and never creates these rows,
-- so a delivered User.mdb must already hold them.
INSERT INTO konfigurace (KOD, HODNOTA) VALUES ('ZAKAZNIK', '');
INSERT INTO konfigurace (KOD, HODNOTA) VALUES ('EMAIL', '');
INSERT INTO konfigurace (KOD, HODNOTA) VALUES ('SMS', '');
