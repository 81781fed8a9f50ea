<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en">
<context>
    <name>Home</name>
    <message>
        <source>Nelze vytvořit složku %1</source>
        <translation>Cannot create the folder %1</translation>
    </message>
    <message>
        <source>Soubor %1 nelze vytvořit: %2</source>
        <translation>Cannot create the file %1: %2</translation>
    </message>
    <message>
        <source>Nelze určit složku pro data uživatele: nastavte proměnnou PIXLANE_HOME.</source>
        <translation>Cannot determine the folder for your data: set the PIXLANE_HOME variable.</translation>
    </message>
</context>
<context>
    <name>CliRunner</name>
    <message>
        <source>Domovská složka s databázemi: proměnná PIXLANE_HOME, jinak složka programu; program nainstalovaný do systému používá složku dat uživatele (v Linuxu ~/.local/share/ORVANE/Pixlane), kterou při prvním spuštění vytvoří a naplní.</source>
        <translation>Home folder with the databases: the PIXLANE_HOME variable, otherwise the program&apos;s folder; a program installed into the system uses the user&apos;s data folder (on Linux ~/.local/share/ORVANE/Pixlane), which it creates and fills on its first start.</translation>
    </message>
</context>
</TS>
