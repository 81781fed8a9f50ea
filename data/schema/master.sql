-- Master.mdb: the service's catalogue, replaced as a whole by the master update.
-- The client only reads it, apart from maska.INSTALOVANO.
-- Codes and keys compare without case, as the catalogue's original database did.
-- No foreign keys: the service builds the file and the client tolerates loose rows.
-- Column names must stay unique across prace, popis_prace and prace_skupina (and across
-- maska and maska_preklad): the client selects "prace.*, prace_skupina.*" and similar joins.

CREATE TABLE prace (
    Prace           INTEGER PRIMARY KEY,
    Povolena        INTEGER DEFAULT 0,
    Hoby            INTEGER DEFAULT 0,
    Expres          INTEGER DEFAULT 0,
    Maska           INTEGER DEFAULT 0,       -- 7 surface, 24 format, 96 hobby placement
    Skupina         INTEGER,
    Vyhotoveni      TEXT
);

-- Not unique on (Prace, Jazyk): the catalogue is the service's, the client takes what is there.
CREATE TABLE popis_prace (
    Prace           INTEGER,
    Jazyk           TEXT COLLATE NOCASE,
    Popis           TEXT
);

CREATE TABLE prace_skupina (
    ID              INTEGER PRIMARY KEY,
    Min_x           INTEGER,
    Min_y           INTEGER,
    Sirka           INTEGER,                 -- 0 in Sirka or Vyska: a product without a size
    Vyska           INTEGER
);

-- Deliberately not unique on (Prace, ID_Obch_Skupina): the price list shows duplicates as they are.
CREATE TABLE cenik (
    Prace           INTEGER,
    ID_Obch_Skupina INTEGER,
    Cena            CURRENCY,
    Rezie           CURRENCY
);

CREATE TABLE kooperant (
    Kooperant       VARCHAR(15) NOT NULL PRIMARY KEY COLLATE NOCASE,
    Nazev           TEXT,
    Ulice           TEXT,
    Mesto           TEXT,
    PSC             TEXT,
    Telefon         TEXT,
    Fax             TEXT,
    EMail           TEXT,
    Kraj            TEXT COLLATE NOCASE,
    Okres           TEXT COLLATE NOCASE,
    Obec            TEXT COLLATE NOCASE,
    Povolen         INTEGER DEFAULT 0,
    Verejny         INTEGER DEFAULT 0,
    ID_Obch_Skupina INTEGER
);

-- Regions hang under the site code (IDWEBU), districts under regions, municipalities under districts.
CREATE TABLE lokace (
    Klic            TEXT NOT NULL PRIMARY KEY COLLATE NOCASE,
    Nazev           TEXT,
    Typ             TEXT COLLATE NOCASE,
    Umisteni        TEXT COLLATE NOCASE
);

CREATE TABLE maska (
    ID               INTEGER PRIMARY KEY,
    WIDTH            INTEGER,
    HEIGHT           INTEGER,
    PODKLAD          VARCHAR(100),
    PODKLAD_VELIKOST INTEGER,
    INSTALOVANO      INTEGER NOT NULL DEFAULT 0,  -- recomputed by the client at every start
    JAZYK_MASKY      VARCHAR(3)
);

CREATE TABLE maska_preklad (
    ID_MASKA        INTEGER,
    JAZYK           VARCHAR(3) COLLATE NOCASE,
    NAZEV           VARCHAR(50),
    POPIS           VARCHAR(255)
);

CREATE TABLE maska_okno (
    Maska_id        INTEGER,
    PORADI          INTEGER,
    X1              INTEGER,
    Y1              INTEGER,
    X2              INTEGER,
    Y2              INTEGER,
    MULTI           INTEGER DEFAULT 0
);

CREATE TABLE konfigurace (
    KOD             VARCHAR(50) NOT NULL UNIQUE COLLATE NOCASE,
    HODNOTA         VARCHAR(255)
);

CREATE INDEX popis_prace_prace_jazyk ON popis_prace (Prace, Jazyk);
CREATE INDEX cenik_prace_skupina ON cenik (Prace, ID_Obch_Skupina);
CREATE INDEX kooperant_kraj ON kooperant (Kraj);
CREATE INDEX kooperant_okres ON kooperant (Okres);
CREATE INDEX kooperant_obec ON kooperant (Obec);
CREATE INDEX lokace_typ_umisteni ON lokace (Typ, Umisteni);
CREATE INDEX lokace_umisteni ON lokace (Umisteni);
CREATE INDEX maska_preklad_maska ON maska_preklad (ID_MASKA, JAZYK);
CREATE INDEX maska_okno_maska ON maska_okno (Maska_id, PORADI);
