<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en">
<context>
    <name>MaskInstall</name>
    <message>
        <source>Maska %1 má v katalogu neplatný název souboru podkladu „%2“, proto ji nelze stáhnout ani použít.</source>
        <translation>Mask %1 has an invalid background file name “%2” in the catalogue, so it can be neither downloaded nor used.</translation>
    </message>
    <message>
        <source>Tyto masky se nepodařilo stáhnout:</source>
        <translation>These masks could not be downloaded:</translation>
    </message>
    <message>
        <source>Příznaky nainstalovaných masek nelze uložit, nabídka masek proto nemusí odpovídat staženým souborům.</source>
        <translation>The record of installed masks could not be saved, so the list of masks may not match the downloaded files.</translation>
    </message>
    <message>
        <source>Nastavuji vzdálený FTP adresář</source>
        <translation>Setting the remote FTP folder</translation>
    </message>
    <message>
        <source>Přijímám soubor</source>
        <translation>Receiving file</translation>
    </message>
    <message>
        <source>Stažení přerušeno.</source>
        <translation>Download interrupted.</translation>
    </message>
    <message>
        <source>Složka masky %1 není obyčejná složka; maska se nestáhne.</source>
        <translation>The mask folder %1 is not an ordinary folder; the mask will not be downloaded.</translation>
    </message>
    <message>
        <source>V místě podkladu masky leží %1, který není obyčejný soubor; maska se nestáhne a soubor zůstává, jak je.</source>
        <translation>%1 is in the place of the mask background and is not an ordinary file; the mask will not be downloaded and the file is left as it is.</translation>
    </message>
    <message>
        <source>Podklad masky %1 má na serveru %2 bajtů, katalog uvádí %3; soubor se nestáhne.</source>
        <translation>The mask background %1 has %2 bytes on the server, but the catalogue says %3; the file will not be downloaded.</translation>
    </message>
    <message>
        <source>Nelze vytvořit složku %1</source>
        <translation>Cannot create the folder %1</translation>
    </message>
    <message>
        <source>Ve složce %1 nelze vytvořit dočasný soubor: %2</source>
        <translation>Cannot create a temporary file in the folder %1: %2</translation>
    </message>
    <message>
        <source>Stažený podklad masky %1 má %2 bajtů místo %3, proto nebyl použit.</source>
        <translation>The downloaded mask background %1 has %2 bytes instead of %3, so it was not used.</translation>
    </message>
    <message>
        <source>Podklad masky nelze uložit jako %1: %2</source>
        <translation>Cannot save the mask background as %1: %2</translation>
    </message>
    <message>
        <source>Maska není v katalogu.</source>
        <translation>The mask is not in the catalogue.</translation>
    </message>
    <message>
        <source>maska %1: %2</source>
        <translation>mask %1: %2</translation>
    </message>
    <message>
        <source>maska %1 „%2“: %3</source>
        <translation>mask %1 “%2”: %3</translation>
    </message>
</context>
<context>
    <name>TMaskaDownloadF</name>
    <message>
        <source>Ano</source>
        <translation>Yes</translation>
    </message>
    <message>
        <source>Ne</source>
        <translation>No</translation>
    </message>
    <message>
        <source>Stažení masek</source>
        <translation>Download masks</translation>
    </message>
    <message>
        <source>&amp;Stáhni</source>
        <translation>&amp;Download</translation>
    </message>
    <message>
        <source>Zavři</source>
        <translation>Close</translation>
    </message>
    <message>
        <source>Instalováno</source>
        <translation>Installed</translation>
    </message>
    <message>
        <source>Jazyk</source>
        <translation>Language</translation>
    </message>
    <message>
        <source>Velikost</source>
        <translation>Size</translation>
    </message>
    <message>
        <source>Název</source>
        <translation>Name</translation>
    </message>
    <message>
        <source>Popis</source>
        <translation>Description</translation>
    </message>
</context>
<context>
    <name>CliMaskInstall</name>
    <message>
        <source>Ano</source>
        <translation>Yes</translation>
    </message>
    <message>
        <source>Ne</source>
        <translation>No</translation>
    </message>
    <message>
        <source>Maska %1 má v katalogu neplatný název souboru podkladu, proto ji nelze stáhnout ani použít.</source>
        <translation>Mask %1 has an invalid background file name in the catalogue, so it can be neither downloaded nor used.</translation>
    </message>
    <message>
        <source>Neplatné číslo masky: %1</source>
        <translation>Invalid mask number: %1</translation>
    </message>
</context>
<context>
    <name>CliCommands</name>
    <message>
        <source>určí, které masky jsou nainstalované, uloží to a vypíše ID&lt;TAB&gt;Ano|Ne</source>
        <translation>works out which masks are installed, saves it and prints ID&lt;TAB&gt;Ano|Ne</translation>
    </message>
    <message>
        <source>stáhne podklady masek z laboratoře a vypíše ID&lt;TAB&gt;Ano|Ne (2 = některou se nepodařilo stáhnout)</source>
        <translation>downloads the mask backgrounds from the laboratory and prints ID&lt;TAB&gt;Ano|Ne (2 = some could not be downloaded)</translation>
    </message>
</context>
</TS>
