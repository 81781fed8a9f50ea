-- User.mdb: the customer's orders, their items, the picture archive and local settings.
-- Counters use AUTOINCREMENT because package and archive file names are built from them
-- and a reused number could pick up a stale file.

CREATE TABLE zakazka (
    ZakazkaID       INTEGER PRIMARY KEY AUTOINCREMENT,
    Status          INTEGER DEFAULT 0,       -- the client never writes it on insert
    DatumZalozeni   DATETIME DEFAULT (datetime('now', 'localtime')),  -- local time, like the rest of the dates
    DatumPotvrzeni  DATETIME,
    DatumOdeslani   DATETIME,
    Kooperant       VARCHAR(15),
    Prace           INTEGER,
    Velikost        INTEGER,
    Souboru         INTEGER,
    Cena            CURRENCY,                -- decimal crowns, Money rounds to 1/10000 on reading
    Pozn            VARCHAR(255),
    Special         INTEGER DEFAULT 0,       -- 0 rather than NULL so order.xml says special="0"
    Zakaznik        VARCHAR(32),
    EMail           VARCHAR(128),
    SMS             VARCHAR(128),
    Typ             INTEGER,
    IDCentra        INTEGER DEFAULT 0
);

CREATE TABLE soubor (
    SouborID        INTEGER PRIMARY KEY AUTOINCREMENT,
    -- Cascade so that deleting an order also releases its pictures' use counts.
    ZakazkaID       INTEGER REFERENCES zakazka (ZakazkaID) ON DELETE CASCADE,
    Poradi          INTEGER,
    Mnozstvi        INTEGER,
    ArchivID        INTEGER,
    Odeslano        INTEGER DEFAULT 0,
    Prace           INTEGER,
    Modifikator     INTEGER
);

CREATE TABLE archiv (
    ArchivID        INTEGER PRIMARY KEY AUTOINCREMENT,
    Nazev           TEXT,
    Popis           TEXT,
    Pripona         TEXT,
    Velikost        INTEGER,
    Sirka           INTEGER,
    Vyska           INTEGER
);

-- One row per key. Keys compare without case because some readers pass them as written.
CREATE TABLE konfigurace (
    KOD             VARCHAR(50) NOT NULL UNIQUE COLLATE NOCASE,
    HODNOTA         VARCHAR(255)
);

CREATE INDEX soubor_zakazka_poradi ON soubor (ZakazkaID, Poradi);
CREATE INDEX soubor_archiv ON soubor (ArchivID);
CREATE INDEX zakazka_status ON zakazka (Status);
