<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en">
<context>
    <name>MaskComposer</name>
    <message>
        <source>Načítám podklad </source>
        <translation>Loading the background </translation>
    </message>
    <message>
        <source>Načítám okno</source>
        <translation>Loading the window picture</translation>
    </message>
    <message>
        <source>Přizpůsobuji</source>
        <translation>Fitting</translation>
    </message>
    <message>
        <source>Ukládám výsledek</source>
        <translation>Saving the result</translation>
    </message>
    <message>
        <source>Přidávám do zakázky</source>
        <translation>Adding to the order</translation>
    </message>
    <message>
        <source>Maska %1 není v katalogu.</source>
        <translation>Mask %1 is not in the catalogue.</translation>
    </message>
    <message>
        <source>Maska %1 má neplatný název podkladu „%2“ a nelze ji použít.</source>
        <translation>Mask %1 has an invalid background file name “%2” and cannot be used.</translation>
    </message>
    <message>
        <source>Podklad masky %1 (%2) nebyl nalezen. Stáhněte masku znovu.</source>
        <translation>The background of mask %1 (%2) was not found. Please download the mask again.</translation>
    </message>
    <message>
        <source>Podklad masky %1 nelze načíst.</source>
        <translation>The background of mask %1 cannot be loaded.</translation>
    </message>
    <message>
        <source>Maska %1 má nepřípustnou velikost %2 × %3 bodů.</source>
        <translation>Mask %1 has an unacceptable size of %2 × %3 pixels.</translation>
    </message>
    <message>
        <source>Okno %1 masky %2 je prázdné nebo převrácené (%3, %4 – %5, %6) a bylo vynecháno.</source>
        <translation>Window %1 of mask %2 is empty or inverted (%3, %4 – %5, %6) and has been left out.</translation>
    </message>
    <message>
        <source>Okno %1 masky %2 leží mimo plochu masky a bylo vynecháno.</source>
        <translation>Window %1 of mask %2 lies outside the mask and has been left out.</translation>
    </message>
    <message>
        <source>Okno %1 masky %2 přesahuje plochu masky a bylo oříznuto.</source>
        <translation>Window %1 of mask %2 reaches beyond the mask and has been trimmed.</translation>
    </message>
    <message>
        <source>Podklad masky %1 nemá velikost, kterou udává jeho hlavička.</source>
        <translation>The background of mask %1 does not have the size its header states.</translation>
    </message>
    <message>
        <source>Pro masku %1 není dost paměti.</source>
        <translation>There is not enough memory for mask %1.</translation>
    </message>
    <message>
        <source>Pro snímek %1 není dost paměti.</source>
        <translation>There is not enough memory for picture %1.</translation>
    </message>
    <message>
        <source>Maska nemá okno číslo %1.</source>
        <translation>The mask has no window number %1.</translation>
    </message>
    <message>
        <source>Maska není načtena.</source>
        <translation>No mask is loaded.</translation>
    </message>
    <message>
        <source>Sestavení série se zastavilo u snímku %1 z %2 (%3). Do zakázky bylo přidáno položek: %4.</source>
        <translation>Composing the series stopped at picture %1 of %2 (%3). Items added to the order: %4.</translation>
    </message>
    <message>
        <source>Snímek %1 nelze načíst.</source>
        <translation>Picture %1 cannot be loaded.</translation>
    </message>
    <message>
        <source>Snímek %1 nelze načíst: není to obrázek, který umíme přečíst, nebo je poškozen.</source>
        <translation>Picture %1 cannot be loaded: it is not a picture we can read, or it is damaged.</translation>
    </message>
    <message>
        <source>Snímek %1 nelze otevřít.</source>
        <translation>Picture %1 cannot be opened.</translation>
    </message>
</context>
<context>
    <name>ClientTemp</name>
    <message>
        <source>Nelze vytvořit dočasnou složku programu v %1.</source>
        <translation>The program's temporary folder cannot be created in %1.</translation>
    </message>
</context>
<context>
    <name>CliMaskCompose</name>
    <message>
        <source>%1 musí být kladné celé číslo: %2</source>
        <translation>%1 must be a positive whole number: %2</translation>
    </message>
    <message>
        <source>Číslo masky</source>
        <translation>Mask number</translation>
    </message>
    <message>
        <source>Číslo okna</source>
        <translation>Window number</translation>
    </message>
    <message>
        <source>Číslo zakázky</source>
        <translation>Order number</translation>
    </message>
    <message>
        <source>Snímek do okna se zadává jako OKNO=SOUBOR, ne %1.</source>
        <translation>A picture for a window is given as WINDOW=FILE, not %1.</translation>
    </message>
    <message>
        <source>Maska %1 nemá okno %2.</source>
        <translation>Mask %1 has no window %2.</translation>
    </message>
    <message>
        <source>Do formátu souboru %1 neumím zapisovat (JPG, GIF, TIF, PCX, PNG, BMP).</source>
        <translation>Cannot write the format of file %1 (JPG, GIF, TIF, PCX, PNG, BMP).</translation>
    </message>
    <message>
        <source>Volby --order a --out nelze použít zároveň.</source>
        <translation>The options --order and --out cannot be used together.</translation>
    </message>
    <message>
        <source>Bez --order je třeba výsledek uložit volbou --out SOUBOR.</source>
        <translation>Without --order the result must be saved with --out FILE.</translation>
    </message>
    <message>
        <source>Zakázka %1 neexistuje.</source>
        <translation>Order %1 does not exist.</translation>
    </message>
    <message>
        <source>Nemáte vybranou práci pro vložení snímku !</source>
        <translation>You have not chosen a print product for the picture!</translation>
    </message>
    <message>
        <source>Série snímků se použije jen s volbou --order.</source>
        <translation>A series of pictures is used only with --order.</translation>
    </message>
    <message>
        <source>Složený snímek nebyl do zakázky přidán.</source>
        <translation>The composed picture was not added to the order.</translation>
    </message>
</context>
</TS>
