-- Demo catalogue of the Lumora service, for development and tests. Runs after master.sql.
-- Yes/no columns hold 1/0. Prices are in crowns.

-- Work groups: minimum picture size for a print without a quality warning (roughly 200 dpi)
-- and the print's proportions, larger side first. 0 × 0 is a product without a size.
INSERT INTO prace_skupina (ID, Min_x, Min_y, Sirka, Vyska) VALUES
    (1, 1000,  700, 13,  9),   -- 9×13
    (2, 1200,  800, 15, 10),   -- 10×15
    (3, 1400, 1000, 18, 13),   -- 13×18
    (4, 1600, 1200, 21, 15),   -- 15×21
    (5, 2400, 1600, 30, 20),   -- 20×30
    (6, 3000, 2000, 45, 30),   -- 30×45
    (7, 4000, 2800, 70, 50),   -- poster 50×70
    (8, 1600,  700, 20,  9),   -- mug wrap
    (9,    0,    0,  0,  0),   -- CD: no size
    (10, 1400, 1100, 23, 19),  -- mouse pad
    (11, 1900, 1400, 24, 18);  -- 18×24, discontinued

-- Works. Normal: Hoby=0 Expres=0, Express: Hoby=0 Expres=1, Hobby: Hoby=1 Expres=0.
-- Maska: 31 surface and format, 24 format only, 96 cup placement, 0 nothing to choose.
INSERT INTO prace (Prace, Povolena, Hoby, Expres, Maska, Skupina, Vyhotoveni) VALUES
    (101, 1, 0, 0, 31,  1, 'do 3 dnů'),
    (102, 1, 0, 0, 31,  2, 'do 3 dnů'),
    (103, 1, 0, 0, 31,  3, 'do 3 dnů'),
    (104, 1, 0, 0, 31,  4, 'do 3 dnů'),
    (105, 1, 0, 0, 31,  5, 'do 5 dnů'),
    (106, 1, 0, 0, 31,  6, 'do 5 dnů'),
    (107, 1, 0, 0, 24,  7, 'do 7 dnů'),
    (109, 0, 0, 0, 31, 11, 'do 5 dnů'),
    (190, 1, 0, 0,  0,  9, 'do 3 dnů'),
    (201, 1, 0, 1, 31,  1, 'do 24 hodin'),
    (202, 1, 0, 1, 31,  2, 'do 24 hodin'),
    (203, 1, 0, 1, 31,  3, 'do 24 hodin'),
    (204, 1, 0, 1, 31,  4, 'do 24 hodin'),
    (301, 1, 1, 0, 96,  8, 'do 5 dnů'),
    (302, 1, 1, 0, 96,  8, 'do 5 dnů'),
    (303, 1, 1, 0, 96,  8, 'do 7 dnů'),
    (304, 1, 1, 0,  0, 10, 'do 7 dnů');

INSERT INTO popis_prace (Prace, Jazyk, Popis) VALUES
    (101, 'CZ', 'Fotografie 9×13'),
    (102, 'CZ', 'Fotografie 10×15'),
    (103, 'CZ', 'Fotografie 13×18'),
    (104, 'CZ', 'Fotografie 15×21'),
    (105, 'CZ', 'Fotografie 20×30'),
    (106, 'CZ', 'Fotografie 30×45'),
    (107, 'CZ', 'Plakát 50×70'),
    (109, 'CZ', 'Fotografie 18×24'),
    (190, 'CZ', 'Vypálení na CD'),
    (201, 'CZ', 'Expres fotografie 9×13'),
    (202, 'CZ', 'Expres fotografie 10×15'),
    (203, 'CZ', 'Expres fotografie 13×18'),
    (204, 'CZ', 'Expres fotografie 15×21'),
    (301, 'CZ', 'Hrnek s potiskem, bílý'),
    (302, 'CZ', 'Hrnek s potiskem, barevný vnitřek'),
    (303, 'CZ', 'Kouzelný hrnek (obrázek se objeví po nalití horkého nápoje)'),
    (304, 'CZ', 'Podložka pod myš s fotografií'),
    (101, 'EN', 'Photo print 9×13'),
    (102, 'EN', 'Photo print 10×15'),
    (103, 'EN', 'Photo print 13×18'),
    (104, 'EN', 'Photo print 15×21'),
    (105, 'EN', 'Photo print 20×30'),
    (106, 'EN', 'Photo print 30×45'),
    (107, 'EN', 'Poster 50×70'),
    (109, 'EN', 'Photo print 18×24'),
    (190, 'EN', 'CD burning'),
    (201, 'EN', 'Express photo print 9×13'),
    (202, 'EN', 'Express photo print 10×15'),
    (203, 'EN', 'Express photo print 13×18'),
    (204, 'EN', 'Express photo print 15×21'),
    (301, 'EN', 'Printed mug, white'),
    (302, 'EN', 'Printed mug, coloured inside'),
    (303, 'EN', 'Magic mug (the picture appears when a hot drink is poured in)'),
    (304, 'EN', 'Mouse pad with a photo');

-- Business group 1 is the retail price list, 2 the partners' one. Rezie is the handling
-- charge added once per order. For the CD work (master key CD) it is the CD burning charge.
INSERT INTO cenik (Prace, ID_Obch_Skupina, Cena, Rezie) VALUES
    (101, 1,   3.9,  0),   (101, 2,   3.5,  0),
    (102, 1,   4.9,  0),   (102, 2,   4.4,  0),
    (103, 1,   9.9,  0),   (103, 2,   8.9,  0),
    (104, 1,  14.9,  0),   (104, 2,  13.5,  0),
    (105, 1,  29,   20),   (105, 2,  26,   20),
    (106, 1,  69,   20),   (106, 2,  62,   20),
    (107, 1, 199,   35),   (107, 2, 179,   35),
    (109, 1,  24.9,  0),
    (190, 1,   0,   50),   (190, 2,   0,   45),
    (201, 1,   5.9, 20),   (201, 2,   5.4, 20),
    (202, 1,   6.9, 20),   (202, 2,   6.2, 20),
    (203, 1,  12.9, 20),   (203, 2,  11.6, 20),
    (204, 1,  19.9, 20),   (204, 2,  17.9, 20),
    (301, 1, 249,   35),   (301, 2, 229,   35),
    (302, 1, 279,   35),   (302, 2, 259,   35),
    (303, 1, 349,   35),   (303, 2, 319,   35),
    (304, 1, 159,   20),   (304, 2, 149,   20);

-- Places. Regions hang under the site code LUM (IDWEBU). The Slovak region belongs to
-- another site and must never appear in this client's guide.
INSERT INTO lokace (Klic, Nazev, Typ, Umisteni) VALUES
    ('STC', 'Středočeský kraj', 'Kraj', 'LUM'),
    ('PHA', 'Hlavní město Praha', 'Kraj', 'LUM'),
    ('JHM', 'Jihomoravský kraj', 'Kraj', 'LUM'),
    ('JHC', 'Jihočeský kraj', 'Kraj', 'LUM'),
    ('BA', 'Bratislavský kraj', 'Kraj', 'LUMSK'),

    ('STC-PV', 'Praha-východ', 'Okres', 'STC'),
    ('STC-PZ', 'Praha-západ', 'Okres', 'STC'),
    ('STC-KL', 'Kladno', 'Okres', 'STC'),
    ('PHA-PR', 'Praha', 'Okres', 'PHA'),
    ('JHM-BM', 'Brno-město', 'Okres', 'JHM'),
    ('JHM-BV', 'Brno-venkov', 'Okres', 'JHM'),
    ('JHC-CB', 'České Budějovice', 'Okres', 'JHC'),
    ('JHC-JH', 'Jindřichův Hradec', 'Okres', 'JHC'),
    ('BA-BA', 'Bratislava I', 'Okres', 'BA'),

    ('STC-PV-RIC', 'ŘÍČANY', 'Obec', 'STC-PV'),
    ('STC-PV-BRA', 'Brandýs nad Labem-Stará Boleslav', 'Obec', 'STC-PV'),
    ('STC-PV-UVA', 'Úvaly', 'Obec', 'STC-PV'),
    ('STC-PZ-CER', 'Černošice', 'Obec', 'STC-PZ'),
    ('STC-PZ-JES', 'Jesenice', 'Obec', 'STC-PZ'),
    ('STC-KL-KLA', 'Kladno', 'Obec', 'STC-KL'),
    ('STC-KL-SLA', 'Slaný', 'Obec', 'STC-KL'),
    ('PHA-PR-PRA', 'Praha', 'Obec', 'PHA-PR'),
    ('JHM-BM-BRN', 'Brno', 'Obec', 'JHM-BM'),
    ('JHM-BV-KUR', 'Kuřim', 'Obec', 'JHM-BV'),
    ('JHM-BV-TIS', 'Tišnov', 'Obec', 'JHM-BV'),
    ('JHM-BV-IVA', 'Ivančice', 'Obec', 'JHM-BV'),
    ('JHC-CB-CBU', 'ČESKÉ BUDĚJOVICE', 'Obec', 'JHC-CB'),
    ('JHC-CB-HLU', 'Hluboká nad Vltavou', 'Obec', 'JHC-CB'),
    ('JHC-JH-JHR', 'Jindřichův Hradec', 'Obec', 'JHC-JH'),
    ('JHC-JH-DAC', 'Dačice', 'Obec', 'JHC-JH'),
    ('BA-BA-BRA', 'Bratislava', 'Obec', 'BA-BA');

-- Collection points. Codes are IDWEBU + '-' + number, so a customer can type just the number.
-- Not public (Verejny=0): LUM-103, 115, 117, 120, 129 (Dačice then has no public point).
-- Disabled (Povolen=0): LUM-107, 120, 126.
INSERT INTO kooperant (Kooperant, Nazev, Ulice, Mesto, PSC, Telefon, Fax, EMail, Kraj, Okres, Obec, Povolen, Verejny, ID_Obch_Skupina) VALUES
    ('LUM-101', 'Foto Novák', 'Masarykovo náměstí 52', 'Říčany', '251 01', '+420 323 602 114', '+420 323 602 115', 'ricany@fotonovak.example.cz', 'STC', 'STC-PV', 'STC-PV-RIC', 1, 1, 1),
    ('LUM-102', 'Papírnictví U Radnice', 'Olivova 12', 'ŘÍČANY', '251 01', '+420 323 631 870', '', 'radnice@papir-ricany.example.cz', 'STC', 'STC-PV', 'STC-PV-RIC', 1, 1, 2),
    ('LUM-103', 'Drogerie Lenka', 'Černokostelecká 2021', 'Říčany', '251 01', '+420 731 455 620', '', 'drogerie.lenka@example.cz', 'STC', 'STC-PV', 'STC-PV-RIC', 1, 0, 1),
    ('LUM-104', 'Foto Brandýs', 'Masarykovo náměstí 8', 'Brandýs nad Labem-Stará Boleslav', '250 01', '+420 326 902 331', '+420 326 902 332', 'foto@brandys.example.cz', 'STC', 'STC-PV', 'STC-PV-BRA', 1, 1, 1),
    ('LUM-105', 'Trafika Na Nádraží', 'Nádražní 1280', 'Brandýs n. L.-St. Boleslav', '250 01', '+420 604 218 377', '', 'trafika.nadrazi@example.cz', 'STC', 'STC-PV', 'STC-PV-BRA', 1, 1, 2),
    ('LUM-106', 'Fotoateliér Úvaly', 'Pražská 95', 'Úvaly', '250 82', '+420 281 981 240', '', 'atelier@uvaly-foto.example.cz', 'STC', 'STC-PV', 'STC-PV-UVA', 1, 1, 1),
    ('LUM-107', 'Foto Černošice', 'Karlštejnská 259', 'Černošice', '252 28', '+420 251 641 902', '+420 251 641 903', 'cernosice@example.cz', 'STC', 'STC-PZ', 'STC-PZ-CER', 0, 1, 1),
    ('LUM-108', 'Papírnictví Jesenice', 'Budějovická 171', 'Jesenice', '252 42', '+420 241 930 517', '', 'papirnictvi.jesenice@example.cz', 'STC', 'STC-PZ', 'STC-PZ-JES', 1, 1, 2),
    ('LUM-109', 'Fotoslužba Kladno', 'T. G. Masaryka 1764', 'Kladno', '272 01', '+420 312 248 655', '+420 312 248 656', 'fotosluzba@kladno.example.cz', 'STC', 'STC-KL', 'STC-KL-KLA', 1, 1, 1),
    ('LUM-110', 'Fotostudio Kročehlavy', 'Americká 3140', 'Kladno', '272 01', '+420 312 661 904', '', 'krocehlavy@example.cz', 'STC', 'STC-KL', 'STC-KL-KLA', 1, 1, 2),
    ('LUM-111', 'Foto Slaný', 'Masarykovo náměstí 160', 'Slaný', '274 01', '+420 312 522 018', '', 'foto.slany@example.cz', 'STC', 'STC-KL', 'STC-KL-SLA', 1, 1, 1),
    ('LUM-112', 'Foto-Optika Vodičkova', 'Vodičkova 34', 'Praha 1', '110 00', '+420 224 947 310', '+420 224 947 311', 'vodickova@fotooptika.example.cz', 'PHA', 'PHA-PR', 'PHA-PR-PRA', 1, 1, 1),
    ('LUM-113', 'Fotolab Vinohrady', 'Vinohradská 48', 'Praha 2', '120 00', '+420 222 513 664', '', 'vinohrady@fotolab.example.cz', 'PHA', 'PHA-PR', 'PHA-PR-PRA', 1, 1, 1),
    ('LUM-114', 'Foto Žižkov', 'Seifertova 21', 'Praha 3', '130 00', '+420 222 780 145', '', 'zizkov@example.cz', 'PHA', 'PHA-PR', 'PHA-PR-PRA', 1, 1, 2),
    ('LUM-115', 'Papírnictví Chodov', 'Roztylská 2321', 'Praha 4', '148 00', '+420 272 913 408', '', 'chodov@papirnictvi.example.cz', 'PHA', 'PHA-PR', 'PHA-PR-PRA', 1, 0, 2),
    ('LUM-116', 'Foto Dejvice', 'Dejvická 12', 'Praha 6', '160 00', '+420 233 322 871', '+420 233 322 872', 'dejvice@example.cz', 'PHA', 'PHA-PR', 'PHA-PR-PRA', 1, 1, 1),
    ('LUM-117', 'Lumora, firemní výdejna', 'Na Pankráci 1690', 'Praha 4', '140 00', '+420 261 090 500', '+420 261 090 501', 'vydejna@lumora.example.cz', 'PHA', 'PHA-PR', 'PHA-PR-PRA', 1, 0, 2),
    ('LUM-118', 'Foto Brno Centrum', 'Masarykova 25', 'Brno', '602 00', '+420 542 213 390', '+420 542 213 391', 'centrum@fotobrno.example.cz', 'JHM', 'JHM-BM', 'JHM-BM-BRN', 1, 1, 1),
    ('LUM-119', 'Fotoslužba Královo Pole', 'Palackého třída 120', 'BRNO', '612 00', '+420 541 248 073', '', 'kralovopole@example.cz', 'JHM', 'JHM-BM', 'JHM-BM-BRN', 1, 1, 2),
    ('LUM-120', 'Foto Líšeň', 'Jírova 2', 'Brno', '628 00', '+420 544 210 655', '', 'lisen@example.cz', 'JHM', 'JHM-BM', 'JHM-BM-BRN', 0, 0, 1),
    ('LUM-121', 'Foto Kuřim', 'Legionářská 1110', 'Kuřim', '664 34', '+420 541 230 486', '', 'foto.kurim@example.cz', 'JHM', 'JHM-BV', 'JHM-BV-KUR', 1, 1, 1),
    ('LUM-122', 'Papírnictví Tišnov', 'náměstí Míru 8', 'Tišnov', '666 01', '+420 549 410 227', '', 'tisnov@papirnictvi.example.cz', 'JHM', 'JHM-BV', 'JHM-BV-TIS', 1, 1, 2),
    ('LUM-123', 'Drogerie Ivančice', 'Palackého náměstí 6', 'Ivančice', '664 91', '+420 546 451 938', '', 'drogerie.ivancice@example.cz', 'JHM', 'JHM-BV', 'JHM-BV-IVA', 1, 1, 1),
    ('LUM-124', 'Foto Budějovice', 'Lannova třída 15', 'České Budějovice', '370 01', '+420 386 352 441', '+420 386 352 442', 'lannova@fotocb.example.cz', 'JHC', 'JHC-CB', 'JHC-CB-CBU', 1, 1, 1),
    ('LUM-125', 'Fotoateliér Na Sadech', 'Na Sadech 27', 'ČESKÉ BUDĚJOVICE', '370 01', '+420 387 311 506', '', 'nasadech@example.cz', 'JHC', 'JHC-CB', 'JHC-CB-CBU', 1, 1, 2),
    ('LUM-126', 'Trafika Hluboká', 'Masarykova 36', 'Hluboká nad Vltavou', '373 41', '+420 387 965 120', '', 'trafika.hluboka@example.cz', 'JHC', 'JHC-CB', 'JHC-CB-HLU', 0, 1, 1),
    ('LUM-127', 'Foto Jindřichův Hradec', 'náměstí Míru 140', 'Jindřichův Hradec', '377 01', '+420 384 361 218', '+420 384 361 219', 'foto@jhradec.example.cz', 'JHC', 'JHC-JH', 'JHC-JH-JHR', 1, 1, 1),
    ('LUM-128', 'Papírnictví Panská', 'Panská 112', 'Jindřichův Hradec', '377 01', '+420 384 322 740', '', 'panska@example.cz', 'JHC', 'JHC-JH', 'JHC-JH-JHR', 1, 1, 2),
    ('LUM-129', 'Foto Dačice', 'Palackého náměstí 2', 'Dačice', '380 01', '+420 384 420 163', '', 'foto.dacice@example.cz', 'JHC', 'JHC-JH', 'JHC-JH-DAC', 1, 0, 1),
    ('LUM-130', 'Drogerie U Kostela', 'Husovo náměstí 5', 'Úvaly', '250 82', '+420 281 982 077', '', 'ukostela@example.cz', 'STC', 'STC-PV', 'STC-PV-UVA', 1, 1, 2);

-- Masks. INSTALOVANO is recomputed by the client from the files under masky/<ID>/.
-- The background files are written by scripts/make-masks (byte for byte the same on every
-- machine, so PODKLAD_VELIKOST holds); scripts/demo-lab publishes them, make-home --masks
-- installs them. Mask 1: a PNG with transparent windows and a recorded background colour;
-- mask 2: a JPEG with black windows, its name spelled in capitals on purpose (the client
-- finds it without case); mask 3: no background, a white canvas; mask 4: only in the
-- English catalogue; mask 5: listed here, but the laboratory does not have its file.
INSERT INTO maska (ID, WIDTH, HEIGHT, PODKLAD, PODKLAD_VELIKOST, INSTALOVANO, JAZYK_MASKY) VALUES
    (1, 1800, 1200, 'vanoce.png', 108039, 0, 'CZ'),
    (2, 1800, 1200, 'DOVOLENA.JPG', 77618, 0, 'CZ'),
    (3, 1800, 1200, '', 0, 0, 'CZ'),
    (4, 1200, 1800, 'frame-en.png', 86248, 0, 'EN'),
    (5, 1800, 1200, 'kalendar.jpg', 245760, 0, 'CZ');

INSERT INTO maska_preklad (ID_MASKA, JAZYK, NAZEV, POPIS) VALUES
    (1, 'CZ', 'Vánoční přání', 'Dva snímky vedle sebe ve vánočním rámečku; do pravého okna celá série'),
    (2, 'CZ', 'Pozdrav z dovolené', 'Velký snímek (série) a malý snímek v rohu, pohlednice s mořem a sluncem'),
    (3, 'CZ', 'Koláž 2×2', 'Čtyři snímky na bílém podkladu bez rámečku'),
    (5, 'CZ', 'Kalendář', 'Snímek nad kalendářním listem'),
    (1, 'EN', 'Christmas card', 'Two pictures side by side in a Christmas frame'),
    (3, 'EN', 'Collage 2×2', 'Four pictures on white, no frame'),
    (4, 'EN', 'Portrait frame', 'One picture in a cream frame');

-- Windows in mask pixels, edges included. MULTI windows take every picture of a series.
INSERT INTO maska_okno (Maska_id, PORADI, X1, Y1, X2, Y2, MULTI) VALUES
    (1, 1,  100,  150,  850, 1050, 0),
    (1, 2,  950,  150, 1700, 1050, 1),
    (2, 1,   60,   60, 1140, 1140, 1),
    (2, 2, 1220,  640, 1740, 1140, 0),
    (3, 1,   40,   40,  880,  580, 0),
    (3, 2,  920,   40, 1760,  580, 0),
    (3, 3,   40,  620,  880, 1160, 0),
    (3, 4,  920,  620, 1760, 1160, 0),
    (4, 1,  150,  150, 1050, 1450, 0),
    (5, 1,  200,  100, 1600,  700, 0);

-- Service settings.
-- Passwords are scrambled with the scrambler defaults (K=47143, M=52845, A=22719), demo only:
-- FTPPASSWORD is 'ftp-demo-heslo', HTTPPASSWORD is 'http-demo-heslo'.
-- FORMATMENY is a Delphi Format pattern with one currency argument.
-- MAKERNAME, MAKERURL and WEBURL fill the about box: the maker's line (a click opens
-- MAKERURL) and the service's web address; only http and https addresses are opened.
INSERT INTO konfigurace (KOD, HODNOTA) VALUES
    ('MAKERNAME', 'ORVANE'),
    ('MAKERURL', 'https://www.orvane.example/'),
    ('WEBURL', 'www.lumora.example'),
    ('PRACE_NORMAL', '102'),
    ('PRACE_EXPRESS', '202'),
    ('PRACE_HOBBY', '301'),
    ('IDWEBU', 'LUM'),
    ('CD', '190'),
    ('FORMATMENY', '%.2f Kč'),
    ('ZDROJ', 'LUMORA'),
    ('DATUMDB', '2025-06-02'),
    ('URL', 'http://127.0.0.1:18080/lab/'),
    ('FTPHOST', '127.0.0.1'),
    ('FTPPORT', '2121'),
    ('FTPUSER', 'pixlane'),
    ('FTPDBDIR', '/upload/'),
    ('FTPPASSWORD', '222;81;121;164;178;197;185;219;48;3;81;19;135;7;'),
    ('HTTPUSER', 'pixlane'),
    ('HTTPPASSWORD', '208;175;23;148;6;164;164;82;177;144;201;54;109;171;29;');
