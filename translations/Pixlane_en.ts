<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en" sourcelanguage="cs">
<context>
    <name>AdjustDialog</name>
    <message>
        <source>Úprava barev</source>
        <translation>Colour adjustment</translation>
    </message>
    <message>
        <source>Efekty</source>
        <translation>Effects</translation>
    </message>
    <message>
        <source>&amp;Původní</source>
        <translation>&amp;Original</translation>
    </message>
    <message>
        <source>Ukáže snímek bez úpravy</source>
        <translation>Shows the picture without the adjustment</translation>
    </message>
    <message>
        <source>&amp;Výchozí</source>
        <translation>&amp;Defaults</translation>
    </message>
    <message>
        <source>Vrátí hodnoty této stránky na výchozí</source>
        <translation>Resets the values of this page to their defaults</translation>
    </message>
    <message>
        <source>OK</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>Zrušit</source>
        <translation>Cancel</translation>
    </message>
    <message>
        <source>Probíhá úprava snímku…</source>
        <translation>Adjusting the picture…</translation>
    </message>
    <message>
        <source>Kontrast</source>
        <translation>Contrast</translation>
    </message>
    <message>
        <source>&amp;Jas:</source>
        <translation>&amp;Brightness:</translation>
    </message>
    <message>
        <source>&amp;Kontrast:</source>
        <translation>&amp;Contrast:</translation>
    </message>
    <message>
        <source>&amp;Odstín:</source>
        <translation>&amp;Hue:</translation>
    </message>
    <message>
        <source>&amp;Sytost:</source>
        <translation>&amp;Saturation:</translation>
    </message>
    <message>
        <source>&amp;Hodnota:</source>
        <translation>&amp;Value:</translation>
    </message>
    <message>
        <source>S&amp;větlost:</source>
        <translation>&amp;Lightness:</translation>
    </message>
    <message>
        <source>Č&amp;ervená:</source>
        <translation>&amp;Red:</translation>
    </message>
    <message>
        <source>&amp;Zelená:</source>
        <translation>&amp;Green:</translation>
    </message>
    <message>
        <source>&amp;Modrá:</source>
        <translation>&amp;Blue:</translation>
    </message>
    <message>
        <source>Ekvalizace</source>
        <translation>Equalisation</translation>
    </message>
    <message>
        <source>Rozprostře jas každého barevného kanálu rovnoměrně po celém rozsahu (vyrovnání histogramu).</source>
        <translation>Spreads the brightness of each colour channel evenly over the whole range (histogram equalisation).</translation>
    </message>
    <message>
        <source>FFT filtr</source>
        <translation>FFT filter</translation>
    </message>
    <message>
        <source>&amp;Dolní mez:</source>
        <translation>&amp;Lower limit:</translation>
    </message>
    <message>
        <source>&amp;Horní mez:</source>
        <translation>&amp;Upper limit:</translation>
    </message>
    <message>
        <source>Ponechá prostorové frekvence mezi dolní a horní mezí (v procentech nejvyšší frekvence). Nízká horní mez rozostří, vyšší dolní mez ponechá jen jemné detaily; průměrný jas zůstává.</source>
        <translation>Keeps the spatial frequencies between the lower and the upper limit (in per cent of the highest frequency). A low upper limit blurs, a higher lower limit keeps only fine detail; the average brightness stays.</translation>
    </message>
    <message>
        <source>Uživatelský filtr</source>
        <translation>User filter</translation>
    </message>
    <message>
        <source>&amp;Předvolba:</source>
        <translation>&amp;Preset:</translation>
    </message>
    <message>
        <source>&amp;Matice 3×3:</source>
        <translation>&amp;Matrix 3×3:</translation>
    </message>
    <message>
        <source>&amp;Dělitel:</source>
        <translation>&amp;Divisor:</translation>
    </message>
    <message>
        <source>P&amp;osun:</source>
        <translation>O&amp;ffset:</translation>
    </message>
    <message>
        <source>Každý bod = součet (matice × okolí) ÷ dělitel + posun.</source>
        <translation>Each pixel = sum (matrix × neighbourhood) ÷ divisor + offset.</translation>
    </message>
    <message>
        <source>Reliéf</source>
        <translation>Relief</translation>
    </message>
    <message>
        <source>&amp;Směr světla:</source>
        <translation>Light &amp;direction:</translation>
    </message>
    <message>
        <source>&amp;Výška světla:</source>
        <translation>Light &amp;elevation:</translation>
    </message>
    <message>
        <source>&amp;Hloubka:</source>
        <translation>&amp;Depth:</translation>
    </message>
    <message>
        <source>Jas snímku poslouží jako plastický povrch nasvícený z daného směru.</source>
        <translation>The brightness of the picture serves as a raised surface lit from the given direction.</translation>
    </message>
    <message>
        <source>Čočka</source>
        <translation>Lens</translation>
    </message>
    <message>
        <source>Střed &amp;X:</source>
        <translation>Centre &amp;X:</translation>
    </message>
    <message>
        <source>Střed &amp;Y:</source>
        <translation>Centre &amp;Y:</translation>
    </message>
    <message>
        <source>&amp;Poloměr:</source>
        <translation>&amp;Radius:</translation>
    </message>
    <message>
        <source>&amp;Lom:</source>
        <translation>Re&amp;fraction:</translation>
    </message>
    <message>
        <source>Vlna</source>
        <translation>Wave</translation>
    </message>
    <message>
        <source>&amp;Amplituda:</source>
        <translation>&amp;Amplitude:</translation>
    </message>
    <message>
        <source>&amp;Vlnová délka:</source>
        <translation>&amp;Wavelength:</translation>
    </message>
    <message>
        <source>Amplituda v promilích výšky snímku, vlnová délka v procentech jeho šířky.</source>
        <translation>Amplitude in per mille of the picture height, wavelength in per cent of its width.</translation>
    </message>
    <message>
        <source>Morfologické filtry</source>
        <translation>Morphological filters</translation>
    </message>
    <message>
        <source>Eroze (zmenší světlé plochy)</source>
        <translation>Erosion (shrinks light areas)</translation>
    </message>
    <message>
        <source>Dilatace (zvětší světlé plochy)</source>
        <translation>Dilation (grows light areas)</translation>
    </message>
    <message>
        <source>Otevření (odstraní světlé body)</source>
        <translation>Opening (removes light specks)</translation>
    </message>
    <message>
        <source>Uzavření (odstraní tmavé body)</source>
        <translation>Closing (removes dark specks)</translation>
    </message>
    <message>
        <source>Hrany</source>
        <translation>Edges</translation>
    </message>
    <message>
        <source>&amp;Operace:</source>
        <translation>&amp;Operation:</translation>
    </message>
    <message>
        <source>Náhled používá poloměr zmenšený v poměru náhledu ke snímku.</source>
        <translation>The preview uses the radius reduced in the ratio of the preview to the picture.</translation>
    </message>
    <message>
        <source>Rotace</source>
        <translation>Rotation</translation>
    </message>
    <message>
        <source>Ú&amp;hel:</source>
        <translation>&amp;Angle:</translation>
    </message>
    <message>
        <source>&amp;Barva pozadí...</source>
        <translation>&amp;Background colour...</translation>
    </message>
    <message>
        <source>Barva pozadí</source>
        <translation>Background colour</translation>
    </message>
    <message>
        <source>Otočí snímek o libovolný úhel proti směru hodinových ručiček; snímek se zvětší a rohy vyplní barva pozadí.</source>
        <translation>Rotates the picture anticlockwise by any angle; the picture grows and the background colour fills the corners.</translation>
    </message>
    <message>
        <source>Na náhled úpravy není dost paměti.</source>
        <translation>There is not enough memory for the preview of the adjustment.</translation>
    </message>
    <message>
        <source>Na úpravu snímku není dost paměti.</source>
        <translation>There is not enough memory to adjust the picture.</translation>
    </message>
</context>
<context>
    <name>AdjustDialogs</name>
    <message>
        <source>Beze změny</source>
        <translation>No change</translation>
    </message>
    <message>
        <source>Zaostření</source>
        <translation>Sharpen</translation>
    </message>
    <message>
        <source>Rozostření</source>
        <translation>Blur</translation>
    </message>
    <message>
        <source>Reliéf</source>
        <translation>Relief</translation>
    </message>
    <message>
        <source>Hrany</source>
        <translation>Edges</translation>
    </message>
    <message>
        <source>Vyrytí</source>
        <translation>Engrave</translation>
    </message>
</context>
<context>
    <name>ArchiveRelease</name>
    <message>
        <source>Nelze zapsat soubor %1: %2</source>
        <translation>Cannot write the file %1: %2</translation>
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
    <message>
        <source>vypíše ceník prací v jazyce překladu (práce, popis, cena, režie, termín)</source>
        <translation>prints the price list in the language of the translation (work, description, price, handling charge, production time)</translation>
    </message>
    <message>
        <source>vypíše nabídku Preklad (název položky, popisek)</source>
        <translation>prints the Preklad (language) menu (item name, caption)</translation>
    </message>
    <message>
        <source>zvolí překlad jako nabídka Preklad (platí od dalšího spuštění)</source>
        <translation>chooses a translation as the Preklad menu does (applies from the next start)</translation>
    </message>
</context>
<context>
    <name>CliLang</name>
    <message>
        <source>Nabídka Preklad nemá položku %1 (položky vypíše: pixlane-cli lang list).</source>
        <translation>The Preklad (language) menu has no item %1 (pixlane-cli lang list shows the items).</translation>
    </message>
</context>
<context>
    <name>CliMaskCompose</name>
    <message>
        <source>%1 musí být kladné celé číslo: %2</source>
        <translation>%1 must be a positive whole number: %2</translation>
    </message>
    <message>
        <source>Snímek do okna se zadává jako OKNO=SOUBOR, ne %1.</source>
        <translation>A picture for a window is given as WINDOW=FILE, not %1.</translation>
    </message>
    <message>
        <source>Číslo okna</source>
        <translation>Window number</translation>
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
        <source>Číslo masky</source>
        <translation>Mask number</translation>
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
        <source>Číslo zakázky</source>
        <translation>Order number</translation>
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
    <name>CliRunner</name>
    <message>
        <source>Domovská složka s databázemi: proměnná PIXLANE_HOME, jinak složka programu; program nainstalovaný do systému používá složku dat uživatele (v Linuxu ~/.local/share/ORVANE/Pixlane), kterou při prvním spuštění vytvoří a naplní.</source>
        <translation>Home folder with the databases: the PIXLANE_HOME variable, otherwise the program's folder; a program installed into the system uses the user's data folder (on Linux ~/.local/share/ORVANE/Pixlane), which it creates and fills on its first start.</translation>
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
    <name>ConnectionSettings</name>
    <message>
        <source>Heslo v nastavení %1 není platně uložené.</source>
        <translation>The password in the setting %1 is not stored validly.</translation>
    </message>
    <message>
        <source>'%1' není platná celočíselná hodnota</source>
        <translation>'%1' is not a valid integer value</translation>
    </message>
</context>
<context>
    <name>DM</name>
    <message>
        <source>Nelze vytvořit složku %1</source>
        <translation>Cannot create the folder %1</translation>
    </message>
</context>
<context>
    <name>DatabaseLayer</name>
    <message>
        <source>Je potřeba nainstalovat ADO 2.1, nebo vyšší!</source>
        <translation>ADO 2.1 or newer must be installed!</translation>
    </message>
</context>
<context>
    <name>DriverCheck</name>
    <message>
        <source>NENALEZENO</source>
        <translation>NOT FOUND</translation>
    </message>
    <message>
        <source>Master databáze </source>
        <translation>Master database </translation>
    </message>
    <message>
        <source>nalezena</source>
        <translation>found</translation>
    </message>
    <message>
        <source>NENALEZENA</source>
        <translation>NOT FOUND</translation>
    </message>
    <message>
        <source>User databáze</source>
        <translation>User database</translation>
    </message>
    <message>
        <source>Připojení master</source>
        <translation>Master connection</translation>
    </message>
    <message>
        <source>v pořádku</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>CHYBA</source>
        <translation>ERROR</translation>
    </message>
    <message>
        <source>Připojení user</source>
        <translation>User connection</translation>
    </message>
    <message>
        <source>Musí být 2.5 a vyšší</source>
        <translation>Must be 2.5 or newer</translation>
    </message>
</context>
<context>
    <name>EditorCommands</name>
    <message>
        <source>Uzavřít</source>
        <translation>Close</translation>
    </message>
    <message>
        <source>Uzavřít zakázku</source>
        <translation>Close the order</translation>
    </message>
    <message>
        <source>Potvrdit k odeslání</source>
        <translation>Confirm for sending</translation>
    </message>
    <message>
        <source>Potvrdit k odeslání a uzavřít</source>
        <translation>Confirm for sending and close</translation>
    </message>
    <message>
        <source>Smazat zakázku</source>
        <translation>Delete order</translation>
    </message>
    <message>
        <source>Zpět do rozpracovaných</source>
        <translation>Back to orders in progress</translation>
    </message>
    <message>
        <source>Výběr sběrny</source>
        <translation>Choose collection point</translation>
    </message>
    <message>
        <source>Změna sběrny</source>
        <translation>Change the collection point</translation>
    </message>
    <message>
        <source>Náhled</source>
        <translation>Preview</translation>
    </message>
    <message>
        <source>Náhled snímku</source>
        <translation>Preview of the picture</translation>
    </message>
    <message>
        <source>U&amp;pravit snímek</source>
        <translation>&amp;Edit picture</translation>
    </message>
    <message>
        <source>Upravit snímek</source>
        <translation>Edit the picture</translation>
    </message>
    <message>
        <source>&amp;Vytvořit z masky</source>
        <translation>Create from &amp;mask</translation>
    </message>
    <message>
        <source>Vytvořit snímek z masky</source>
        <translation>Create a picture from a mask</translation>
    </message>
    <message>
        <source>Vlož soubor</source>
        <translation>Add file</translation>
    </message>
    <message>
        <source>Vložit nový soubor</source>
        <translation>Add a new file</translation>
    </message>
    <message>
        <source>O&amp;dstraň soubor</source>
        <translation>&amp;Remove file</translation>
    </message>
    <message>
        <source>Dostraň soubor ze zakázky</source>
        <translation>Remove the file from the order</translation>
    </message>
    <message>
        <source>Duplikuj snímek</source>
        <translation>Duplicate picture</translation>
    </message>
    <message>
        <source>Vytvořit duplikát snímku</source>
        <translation>Create a duplicate of the picture</translation>
    </message>
    <message>
        <source>Zakázka</source>
        <translation>Order</translation>
    </message>
    <message>
        <source>Soubor</source>
        <translation>File</translation>
    </message>
</context>
<context>
    <name>EditorData</name>
    <message>
        <source>Práce není v katalogu</source>
        <translation>Product not in the catalogue</translation>
    </message>
    <message>
        <source>Mat</source>
        <translation>Matt</translation>
    </message>
    <message>
        <source>Lesk</source>
        <translation>Glossy</translation>
    </message>
    <message>
        <source>Panorama</source>
        <translation>Panorama</translation>
    </message>
    <message>
        <source>Ořez</source>
        <translation>Crop</translation>
    </message>
    <message>
        <source>Okraje</source>
        <translation>Borders</translation>
    </message>
</context>
<context>
    <name>GuiInteraction</name>
    <message>
        <source>Lumora - Offline client</source>
        <translation>Lumora - Offline client</translation>
    </message>
    <message>
        <source>Složka %1 již obsahuje soubor s názvem „%2“.

Chcete existující soubor nahradit?</source>
        <translation>The folder %1 already contains a file named “%2”.

Do you want to replace the existing file?</translation>
    </message>
</context>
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
    <name>ItemListView</name>
    <message>
        <source>Kvalita / Popis</source>
        <translation>Quality / Description</translation>
    </message>
    <message>
        <source>Název</source>
        <translation>Name</translation>
    </message>
    <message>
        <source>Velikost</source>
        <translation>Size</translation>
    </message>
    <message>
        <source>Množství</source>
        <translation>Quantity</translation>
    </message>
    <message>
        <source>Práce</source>
        <translation>Product</translation>
    </message>
    <message>
        <source>Povrch</source>
        <translation>Surface</translation>
    </message>
    <message>
        <source>Formát</source>
        <translation>Format</translation>
    </message>
</context>
<context>
    <name>ItemSettingsPanel</name>
    <message>
        <source>Mat</source>
        <translation>Matt</translation>
    </message>
    <message>
        <source>Lesk</source>
        <translation>Glossy</translation>
    </message>
    <message>
        <source>Panoráma</source>
        <translation>Panorama</translation>
    </message>
    <message>
        <source>Ořez</source>
        <translation>Crop</translation>
    </message>
    <message>
        <source>Bílé okraje</source>
        <translation>White borders</translation>
    </message>
    <message>
        <source>Obr. uprostřed</source>
        <translation>Picture centred</translation>
    </message>
    <message>
        <source>Obr. vlevo ucha</source>
        <translation>Picture left of handle</translation>
    </message>
    <message>
        <source>Obr. vpravo ucha</source>
        <translation>Picture right of handle</translation>
    </message>
    <message>
        <source>Nastavit</source>
        <translation>Apply</translation>
    </message>
    <message>
        <source>&amp;Množství</source>
        <translation>&amp;Quantity</translation>
    </message>
    <message>
        <source>&amp;Práce :</source>
        <translation>&amp;Product:</translation>
    </message>
    <message>
        <source>Povrch</source>
        <translation>Surface</translation>
    </message>
    <message>
        <source>Formát</source>
        <translation>Format</translation>
    </message>
    <message>
        <source>Hobby</source>
        <translation>Hobby</translation>
    </message>
    <message>
        <source>Popis :</source>
        <translation>Description:</translation>
    </message>
</context>
<context>
    <name>LabFtp</name>
    <message>
        <source>Přihlášení k FTP serveru</source>
        <translation>Logging in to the FTP server</translation>
    </message>
    <message>
        <source>Spojení s FTP serverem není navázáno.</source>
        <translation>There is no connection to the FTP server.</translation>
    </message>
    <message>
        <source>Nelze připravit síťové spojení.</source>
        <translation>Cannot prepare the network connection.</translation>
    </message>
    <message>
        <source>%1: přenos přerušen.</source>
        <translation>%1: transfer interrupted.</translation>
    </message>
    <message>
        <source>Změna FTP adresáře na %1</source>
        <translation>Changing the FTP directory to %1</translation>
    </message>
    <message>
        <source>Soubor %1 nelze otevřít: %2</source>
        <translation>Cannot open the file %1: %2</translation>
    </message>
    <message>
        <source>Odeslání souboru %1</source>
        <translation>Sending the file %1</translation>
    </message>
    <message>
        <source>Soubor %1 nelze zapsat: %2</source>
        <translation>Cannot write the file %1: %2</translation>
    </message>
    <message>
        <source>Stažení souboru %1</source>
        <translation>Downloading the file %1</translation>
    </message>
    <message>
        <source>Zjištění velikosti souboru %1</source>
        <translation>Finding the size of the file %1</translation>
    </message>
</context>
<context>
    <name>LabHttp</name>
    <message>
        <source>Požadavek %1 se nezdařil: %2</source>
        <translation>The request %1 failed: %2</translation>
    </message>
</context>
<context>
    <name>LabNet</name>
    <message>
        <source>Nelze připravit síťové spojení.</source>
        <translation>Cannot prepare the network connection.</translation>
    </message>
</context>
<context>
    <name>Language</name>
    <message>
        <source>CZ</source>
        <comment>language code of the catalogue texts (jazyk)</comment>
        <translation>EN</translation>
    </message>
</context>
<context>
    <name>Languages</name>
    <message>
        <source>Volbu překladu se nepodařilo uložit do nastavení programu (%1).</source>
        <translation>The language choice could not be saved in the program's settings (%1).</translation>
    </message>
    <message>
        <source>[default]</source>
        <comment>menu item: the built-in language</comment>
        <translation>[default]</translation>
    </message>
    <message>
        <source>Restart this program</source>
        <comment>after a language was chosen; it applies from the next start</comment>
        <translation>Restart the program to use the chosen language.</translation>
    </message>
</context>
<context>
    <name>MaskComposer</name>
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
        <source>Načítám podklad </source>
        <translation>Loading the background </translation>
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
        <source>Maska nemá okno číslo %1.</source>
        <translation>The mask has no window number %1.</translation>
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
        <source>Pro snímek %1 není dost paměti.</source>
        <translation>There is not enough memory for picture %1.</translation>
    </message>
    <message>
        <source>Ukládám výsledek</source>
        <translation>Saving the result</translation>
    </message>
    <message>
        <source>Maska není načtena.</source>
        <translation>No mask is loaded.</translation>
    </message>
    <message>
        <source>Přidávám do zakázky</source>
        <translation>Adding to the order</translation>
    </message>
    <message>
        <source>Sestavení série se zastavilo u snímku %1 z %2 (%3). Do zakázky bylo přidáno položek: %4.</source>
        <translation>Composing the series stopped at picture %1 of %2 (%3). Items added to the order: %4.</translation>
    </message>
    <message>
        <source>Snímek %1 nelze načíst: není to obrázek, který umíme přečíst, nebo je poškozen.</source>
        <translation>Picture %1 cannot be loaded: it is not a picture we can read, or it is damaged.</translation>
    </message>
    <message>
        <source>Snímek %1 nelze otevřít.</source>
        <translation>Picture %1 cannot be opened.</translation>
    </message>
    <message>
        <source>Snímek %1 nelze načíst.</source>
        <translation>Picture %1 cannot be loaded.</translation>
    </message>
</context>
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
        <source>Složka masky %1 není obyčejná složka; maska se nestáhne.</source>
        <translation>The mask folder %1 is not an ordinary folder; the mask will not be downloaded.</translation>
    </message>
    <message>
        <source>V místě podkladu masky leží %1, který není obyčejný soubor; maska se nestáhne a soubor zůstává, jak je.</source>
        <translation>%1 is in the place of the mask background and is not an ordinary file; the mask will not be downloaded and the file is left as it is.</translation>
    </message>
    <message>
        <source>Stažení přerušeno.</source>
        <translation>Download interrupted.</translation>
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
    <name>MediaHandover</name>
    <message>
        <source>Není zvoleno médium pro přenos. Zvolte jeho složku v okně Nastavení (Médium pro přenos).</source>
        <translation>No transfer medium is chosen. Choose its folder in the Settings window (Transfer medium).</translation>
    </message>
    <message>
        <source>Médium pro přenos „%1“ není úplná cesta ke složce. Zvolte jeho složku znovu v okně Nastavení (Médium pro přenos).</source>
        <translation>The transfer medium “%1” is not a full folder path. Choose its folder again in the Settings window (Transfer medium).</translation>
    </message>
    <message>
        <source>Médium pro přenos %1 není připojeno nebo jeho složka neexistuje. Vložte médium, případně opravte jeho složku v okně Nastavení (Médium pro přenos).</source>
        <translation>The transfer medium %1 is not connected or its folder does not exist. Insert the medium, or correct its folder in the Settings window (Transfer medium).</translation>
    </message>
    <message>
        <source>Zakázku %1 nelze zkopírovat na médium: její balíček %2 v přenosové složce chybí.</source>
        <translation>Order %1 cannot be copied to the medium: its package %2 is missing from the transfer folder.</translation>
    </message>
    <message>
        <source>Zakázka %1 neexistuje.</source>
        <translation>Order %1 does not exist.</translation>
    </message>
    <message>
        <source>Zakázka %1 není potvrzena k odeslání.</source>
        <translation>Order %1 is not confirmed for sending.</translation>
    </message>
    <message>
        <source>Zakázku %1 nelze zkopírovat na médium: složka %2 neobsahuje balíček zakázky v podobě, v jaké jej program zapsal.</source>
        <translation>Order %1 cannot be copied to the medium: the folder %2 does not hold the order package as the program wrote it.</translation>
    </message>
    <message>
        <source>Zakázku %1 nelze zkopírovat na médium: v jejím balíčku chybí soubor %2.</source>
        <translation>Order %1 cannot be copied to the medium: the file %2 is missing from its package.</translation>
    </message>
    <message>
        <source>Zakázku %1 nelze zkopírovat na médium: na médiu už je %2, kterou program nevytvořil. Přesuňte ji jinam nebo použijte jiné médium.</source>
        <translation>Order %1 cannot be copied to the medium: the medium already holds %2, which the program did not create. Move it elsewhere or use another medium.</translation>
    </message>
    <message>
        <source>Zakázku %1 se nepodařilo zkopírovat na médium.
%2</source>
        <translation>Order %1 could not be copied to the medium.
%2</translation>
    </message>
    <message>
        <source>Předchozí kopii zakázky na médiu se nepodařilo smazat:
%1</source>
        <translation>The previous copy of the order on the medium could not be deleted:
%1</translation>
    </message>
    <message>
        <source>Pokoušíte se zkopírovat zakázku, která se již přenášela přes Internet.</source>
        <translation>You are trying to copy an order that has already been transferred over the Internet.</translation>
    </message>
    <message>
        <source>Pokoušíte se potvrdit zakázku, která se nepřenášela na médiu.</source>
        <translation>You are trying to confirm an order that was not transferred on a medium.</translation>
    </message>
    <message>
        <source>Zakázku se nepodařilo zkopírovat ! Pravděpodobně plné médium.</source>
        <translation>The order could not be copied! The medium is probably full.</translation>
    </message>
</context>
<context>
    <name>OrderEdit</name>
    <message>
        <source>Pole „%1“ může mít nejvýše %2 znaků, zadáno je %3.</source>
        <translation>The field “%1” may have at most %2 characters, %3 were entered.</translation>
    </message>
    <message>
        <source>Zakázka %1 neexistuje.</source>
        <translation>Order %1 does not exist.</translation>
    </message>
    <message>
        <source>Zakázka je potvrzena, již nelze upravovat !</source>
        <translation>The order is confirmed and can no longer be edited!</translation>
    </message>
    <message>
        <source>Zakázka je již odeslána, nelze upravovat !</source>
        <translation>The order has already been sent and cannot be edited!</translation>
    </message>
    <message>
        <source>Zákazník</source>
        <translation>Customer</translation>
    </message>
    <message>
        <source>EMail</source>
        <translation>E-mail</translation>
    </message>
    <message>
        <source>SMS</source>
        <translation>SMS</translation>
    </message>
    <message>
        <source>Poznámka pro laboratoř</source>
        <translation>Note for the laboratory</translation>
    </message>
    <message>
        <source>Sběrna</source>
        <translation>Collection point</translation>
    </message>
</context>
<context>
    <name>OrderHeaderPanel</name>
    <message>
        <source>Cena :</source>
        <translation>Price:</translation>
    </message>
    <message>
        <source>Cílová sběrna :</source>
        <translation>Collection point:</translation>
    </message>
    <message>
        <source>Výběr sběrny</source>
        <translation>Choose collection point</translation>
    </message>
    <message>
        <source>Zákazník :</source>
        <translation>Customer:</translation>
    </message>
    <message>
        <source>EMail :</source>
        <translation>E-mail:</translation>
    </message>
    <message>
        <source>SMS :</source>
        <translation>SMS:</translation>
    </message>
    <message>
        <source>Vypálení na CD</source>
        <translation>Burn to CD</translation>
    </message>
    <message>
        <source>Kalibrační snímek</source>
        <translation>Calibration picture</translation>
    </message>
    <message>
        <source>Vložit do zakázky kalibrační snímek</source>
        <translation>Add the calibration picture to the order</translation>
    </message>
    <message>
        <source>&amp;Práce :</source>
        <translation>&amp;Product:</translation>
    </message>
    <message>
        <source>Zakázka</source>
        <translation>Order</translation>
    </message>
    <message>
        <source>Poznámka pro laboratoř</source>
        <translation>Note for the laboratory</translation>
    </message>
</context>
<context>
    <name>OrderItemsView</name>
    <message>
        <source>Nemáte vybranou práci pro vložení snímku !</source>
        <translation>No product is selected for adding the picture!</translation>
    </message>
    <message>
        <source>Načítám obrázek</source>
        <translation>Loading picture</translation>
    </message>
    <message>
        <source>Soubory</source>
        <translation>Files</translation>
    </message>
    <message>
        <source>Náhledy</source>
        <translation>Thumbnails</translation>
    </message>
    <message>
        <source>Nenalezeno</source>
        <translation>Not found</translation>
    </message>
    <message>
        <source>Nelze přijímat celé adresáře, pouze soubory !</source>
        <translation>Whole folders cannot be accepted, only files!</translation>
    </message>
    <message>
        <source>Smazat soubory ze zakázky ?</source>
        <translation>Remove the files from the order?</translation>
    </message>
    <message>
        <source>Tyto soubory se nepodařilo smazat:
%1</source>
        <translation>These files could not be deleted:
%1</translation>
    </message>
</context>
<context>
    <name>OrderPackage</name>
    <message>
        <source>Zakázka %1 neexistuje.</source>
        <translation>Order %1 does not exist.</translation>
    </message>
    <message>
        <source>Nelze smazat složku %1</source>
        <translation>Cannot delete the folder %1</translation>
    </message>
    <message>
        <source>Nelze vytvořit složku %1</source>
        <translation>Cannot create the folder %1</translation>
    </message>
    <message>
        <source>Načítám obrázek</source>
        <translation>Loading picture</translation>
    </message>
    <message>
        <source>Soubor %1 nelze zkopírovat do balíčku zakázky.</source>
        <translation>The file %1 cannot be copied into the order package.</translation>
    </message>
    <message>
        <source>Nelze zapsat %1: %2</source>
        <translation>Cannot write %1: %2</translation>
    </message>
    <message>
        <source>Složka %1 nebyla vytvořena programem, proto do ní nelze zapsat balíček zakázky. Přesuňte ji jinam.</source>
        <translation>The folder %1 was not created by the program, so the order package cannot be written into it. Move it elsewhere.</translation>
    </message>
</context>
<context>
    <name>Orders</name>
    <message>
        <source>Zakázka %1 neexistuje.</source>
        <translation>Order %1 does not exist.</translation>
    </message>
    <message>
        <source>Normal</source>
        <translation>Normal</translation>
    </message>
    <message>
        <source>Express</source>
        <translation>Express</translation>
    </message>
    <message>
        <source>Hobby</source>
        <translation>Hobby</translation>
    </message>
    <message>
        <source>Nelze založit zakázku bez vybrané sběrny !</source>
        <translation>An order cannot be created without a chosen collection point!</translation>
    </message>
    <message>
        <source>'%1' není platná celočíselná hodnota</source>
        <translation>'%1' is not a valid integer value</translation>
    </message>
    <message>
        <source>Nelze potvrdit zakázku bez vybrané práce !</source>
        <translation>The order cannot be confirmed without a chosen product!</translation>
    </message>
    <message>
        <source>Nelze potvrdit zakázku bez vybrané sběrny !</source>
        <translation>The order cannot be confirmed without a chosen collection point!</translation>
    </message>
    <message>
        <source>Nelze potvrdit zakázku bez jména zákazníka !</source>
        <translation>The order cannot be confirmed without the customer's name!</translation>
    </message>
    <message>
        <source>Nelze potvrdit zakázku bez vyplněného pole EMAIL !</source>
        <translation>The order cannot be confirmed without the E-MAIL field filled in!</translation>
    </message>
    <message>
        <source>Nelze potvrdit zakázku bez souborů !</source>
        <translation>The order cannot be confirmed without files!</translation>
    </message>
    <message>
        <source>Potvrzeno</source>
        <translation>Confirmed</translation>
    </message>
    <message>
        <source>Nelze vrátit zakázku mezi rozpracované !</source>
        <translation>The order cannot be returned to the orders in progress!</translation>
    </message>
    <message>
        <source>Zakázka %1 byla vrácena mezi rozpracované, ale její složku se nepodařilo smazat:
%2</source>
        <translation>Order %1 was returned to the orders in progress, but its folder could not be deleted:
%2</translation>
    </message>
    <message>
        <source>%1: složku nevytvořil tento program, proto zůstala</source>
        <translation>%1: this program did not create the folder, so it was left in place</translation>
    </message>
    <message>
        <source>Nelze smazat zakázku, ketrá je potvrzená a již byla založena na serveru !</source>
        <translation>An order that is confirmed and already created on the server cannot be deleted!</translation>
    </message>
    <message>
        <source>Opravdu chcete smazat zakázku ?</source>
        <translation>Do you really want to delete the order?</translation>
    </message>
    <message>
        <source>Zakázka %1 byla smazána, ale tyto soubory nebo složky se nepodařilo smazat:
%2</source>
        <translation>Order %1 was deleted, but these files or folders could not be deleted:
%2</translation>
    </message>
    <message>
        <source>Ve složce pro přenos jsou složky, které nevytvořil tento program, a proto zůstaly beze změny:
%1</source>
        <translation>The transfer folder holds folders that this program did not create, so they were left unchanged:
%1</translation>
    </message>
    <message>
        <source>Zbytky po přerušené práci programu se nepodařilo smazat:
%1</source>
        <translation>The remains of interrupted work of the program could not be deleted:
%1</translation>
    </message>
    <message>
        <source>Snímek %1 už v zakázce je. Vložit ho do zakázky znovu?</source>
        <translation>The picture %1 is already in this order. Add it to the order again?</translation>
    </message>
</context>
<context>
    <name>OutputRender</name>
    <message>
        <source>Načítám obrázek</source>
        <translation>Loading picture</translation>
    </message>
    <message>
        <source>Transformuji obrázek</source>
        <translation>Transforming picture</translation>
    </message>
    <message>
        <source>Ukládám obrázek</source>
        <translation>Saving picture</translation>
    </message>
    <message>
        <source>Obrázek %1 nelze uložit.</source>
        <translation>The picture %1 cannot be saved.</translation>
    </message>
    <message>
        <source>Obrázek není k dispozici</source>
        <translation>Picture not available</translation>
    </message>
</context>
<context>
    <name>PackageInstaller</name>
    <message>
        <source>prázdný název souboru</source>
        <translation>empty file name</translation>
    </message>
    <message>
        <source>absolutní cesta není v balíčku povolena</source>
        <translation>an absolute path is not allowed in the package</translation>
    </message>
    <message>
        <source>cesta mimo složku programu (..) není v balíčku povolena</source>
        <translation>a path outside the program folder (..) is not allowed in the package</translation>
    </message>
    <message>
        <source>soubor s daty uživatele nelze aktualizací přepsat</source>
        <translation>a file with the user's data cannot be overwritten by an update</translation>
    </message>
    <message>
        <source>neplatný název souboru</source>
        <translation>invalid file name</translation>
    </message>
    <message>
        <source>ve složce programu nelze vytvořit pracovní složku: %1</source>
        <translation>cannot create a work folder in the program folder: %1</translation>
    </message>
    <message>
        <source>balíček obsahuje příliš mnoho souborů (nejvýše %1)</source>
        <translation>the package holds too many files (at most %1)</translation>
    </message>
    <message>
        <source>odkazy a zařízení nejsou v balíčku povoleny</source>
        <translation>links and devices are not allowed in the package</translation>
    </message>
    <message>
        <source>balíček je po rozbalení příliš velký (nejvýše %1 bajtů)</source>
        <translation>the unpacked package is too large (at most %1 bytes)</translation>
    </message>
    <message>
        <source>složku %1 nelze vytvořit</source>
        <translation>cannot create the folder %1</translation>
    </message>
    <message>
        <source>v cestě stojí složka stejného jména</source>
        <translation>a folder of the same name is in the way</translation>
    </message>
</context>
<context>
    <name>PackageSignature</name>
    <message>
        <source>Veřejný klíč pro aktualizace v souboru Pixlane.ini ([Update] PublicKey) není platný; aktualizaci klienta nelze ověřit.</source>
        <translation>The public key for updates in the file Pixlane.ini ([Update] PublicKey) is not valid; the client update cannot be verified.</translation>
    </message>
    <message>
        <source>Balíček s novou verzí klienta nemá platný podpis laboratoře, proto nebyl použit. Zkuste aktualizaci později znovu, případně kontaktujte laboratoř.</source>
        <translation>The package with the new version of the client does not carry a valid signature of the laboratory, so it was not used. Try the update again later, or contact the laboratory.</translation>
    </message>
</context>
<context>
    <name>PictureEdit</name>
    <message>
        <source>Na úpravu obrázku není dost paměti.</source>
        <translation>There is not enough memory to edit the picture.</translation>
    </message>
    <message>
        <source>Na otočení obrázku není dost paměti.</source>
        <translation>There is not enough memory to rotate the picture.</translation>
    </message>
    <message>
        <source>Výběr leží mimo obrázek, není co oříznout.</source>
        <translation>The selection lies outside the picture; there is nothing to crop.</translation>
    </message>
    <message>
        <source>Na oříznutí obrázku není dost paměti.</source>
        <translation>There is not enough memory to crop the picture.</translation>
    </message>
    <message>
        <source>Obrázek lze otočit jen o 0, 90, 180 nebo 270 stupňů.</source>
        <translation>The picture can only be rotated by 0, 90, 180 or 270 degrees.</translation>
    </message>
    <message>
        <source>Na převod obrázku není dost paměti.</source>
        <translation>There is not enough memory to convert the picture.</translation>
    </message>
    <message>
        <source>Soubor %1 neexistuje.</source>
        <translation>The file %1 does not exist.</translation>
    </message>
    <message>
        <source>videozáznam AVI</source>
        <translation>an AVI video</translation>
    </message>
    <message>
        <source>vektorový obrázek Windows EMF</source>
        <translation>a Windows EMF vector picture</translation>
    </message>
    <message>
        <source>vektorový obrázek Windows WMF</source>
        <translation>a Windows WMF vector picture</translation>
    </message>
    <message>
        <source>Soubor %1 je %2. Tento formát zde nelze otevřít; uložte jej nejprve jako JPEG, PNG nebo TIFF.</source>
        <translation>The file %1 is %2. This format cannot be opened here; first save it as JPEG, PNG or TIFF.</translation>
    </message>
    <message>
        <source>Obrázek %1 nelze načíst.</source>
        <translation>The picture %1 cannot be loaded.</translation>
    </message>
    <message>
        <source>Do formátu podle přípony souboru %1 nelze obrázek uložit; použijte JPG, GIF, TIF, PCX, PNG nebo BMP.</source>
        <translation>The picture cannot be saved in the format given by the extension of the file %1; use JPG, GIF, TIF, PCX, PNG or BMP.</translation>
    </message>
</context>
<context>
    <name>PictureEditorCommands</name>
    <message>
        <source>&amp;Nový</source>
        <translation>&amp;New</translation>
    </message>
    <message>
        <source>&amp;Otevřít</source>
        <translation>&amp;Open</translation>
    </message>
    <message>
        <source>&amp;Uložit</source>
        <translation>&amp;Save</translation>
    </message>
    <message>
        <source>Uložit &amp;Jako...</source>
        <translation>Save &amp;As...</translation>
    </message>
    <message>
        <source>&amp;Zpět</source>
        <translation>&amp;Undo</translation>
    </message>
    <message>
        <source>&amp;Vyjmout</source>
        <translation>Cu&amp;t</translation>
    </message>
    <message>
        <source>&amp;Kopírovat</source>
        <translation>&amp;Copy</translation>
    </message>
    <message>
        <source>V&amp;ložit</source>
        <translation>&amp;Paste</translation>
    </message>
    <message>
        <source>Vl&amp;ožit do výběru</source>
        <translation>Paste &amp;into selection</translation>
    </message>
    <message>
        <source>Oříznout</source>
        <translation>Crop</translation>
    </message>
    <message>
        <source>Úprava &amp;Barev...</source>
        <translation>&amp;Colour adjustment...</translation>
    </message>
    <message>
        <source>&amp;Negativ</source>
        <translation>&amp;Negative</translation>
    </message>
    <message>
        <source>&amp;Stupně šedi</source>
        <translation>&amp;Greyscale</translation>
    </message>
    <message>
        <source>Převeď na černobílé</source>
        <translation>Convert to black and white</translation>
    </message>
    <message>
        <source>Převeď na True color</source>
        <translation>Convert to true colour</translation>
    </message>
    <message>
        <source>&amp;Vymaž</source>
        <translation>C&amp;lear</translation>
    </message>
    <message>
        <source>&amp;Efekty...</source>
        <translation>&amp;Effects...</translation>
    </message>
    <message>
        <source>&amp;Rotace</source>
        <translation>&amp;Rotation</translation>
    </message>
    <message>
        <source>&amp;Vertikální zrcadlo</source>
        <translation>&amp;Vertical mirror</translation>
    </message>
    <message>
        <source>&amp;Horizontální zrcadlo</source>
        <translation>&amp;Horizontal mirror</translation>
    </message>
    <message>
        <source>Vlož do masky</source>
        <translation>Insert into mask</translation>
    </message>
    <message>
        <source>&amp;Soubor</source>
        <translation>&amp;File</translation>
    </message>
    <message>
        <source>Úpr&amp;avy</source>
        <translation>&amp;Edit</translation>
    </message>
    <message>
        <source>&amp;Obraz</source>
        <translation>&amp;Image</translation>
    </message>
    <message>
        <source>&amp;Nástroje</source>
        <translation>&amp;Tools</translation>
    </message>
    <message>
        <source>Nový</source>
        <translation>New</translation>
    </message>
    <message>
        <source>Otevřít</source>
        <translation>Open</translation>
    </message>
    <message>
        <source>Uložit</source>
        <translation>Save</translation>
    </message>
    <message>
        <source>Vyjmout</source>
        <translation>Cut</translation>
    </message>
    <message>
        <source>Kopírovat</source>
        <translation>Copy</translation>
    </message>
    <message>
        <source>Vložit</source>
        <translation>Paste</translation>
    </message>
    <message>
        <source>Zpět</source>
        <translation>Undo</translation>
    </message>
    <message>
        <source>Lupa</source>
        <translation>Zoom</translation>
    </message>
    <message>
        <source>Efekty</source>
        <translation>Effects</translation>
    </message>
    <message>
        <source>Úprava barev</source>
        <translation>Colour adjustment</translation>
    </message>
    <message>
        <source>Vybrat</source>
        <translation>Select</translation>
    </message>
    <message>
        <source>Kouzelná ruka</source>
        <translation>Magic wand</translation>
    </message>
    <message>
        <source>Text</source>
        <translation>Text</translation>
    </message>
    <message>
        <source>Ruka</source>
        <translation>Hand</translation>
    </message>
    <message>
        <source>Tolerance barvy pro kouzelnou ruku</source>
        <translation>Colour tolerance of the magic wand</translation>
    </message>
    <message>
        <source>Poměr stran</source>
        <translation>Aspect ratio</translation>
    </message>
    <message>
        <source>Písmo</source>
        <translation>Font</translation>
    </message>
    <message>
        <source>Barva</source>
        <translation>Colour</translation>
    </message>
    <message>
        <source>Roztáhni</source>
        <translation>Stretch</translation>
    </message>
    <message>
        <source>Odstraň</source>
        <translation>Remove</translation>
    </message>
</context>
<context>
    <name>PictureEffects</name>
    <message>
        <source>Snímek %1 × %2 bodů je na tuto úpravu příliš velký (nejvýše %3 × %4 bodů).</source>
        <translation>The picture of %1 × %2 pixels is too large for this adjustment (at most %3 × %4 pixels).</translation>
    </message>
    <message>
        <source>Na úpravu snímku není dost paměti.</source>
        <translation>There is not enough memory to adjust the picture.</translation>
    </message>
    <message>
        <source>Úpravu snímku nelze provést (%1).</source>
        <translation>The picture cannot be adjusted (%1).</translation>
    </message>
    <message>
        <source>Úpravu snímku nelze provést (FFT).</source>
        <translation>The picture cannot be adjusted (FFT).</translation>
    </message>
</context>
<context>
    <name>PictureReader</name>
    <message>
        <source>Soubor nemá platný grafický formát, nebo je poškozen !</source>
        <translation>The file does not have a valid picture format, or it is damaged!</translation>
    </message>
    <message>
        <source>Obrázek %1 nelze načíst (%2).</source>
        <translation>The picture %1 cannot be loaded (%2).</translation>
    </message>
    <message>
        <source>Obrázek %1 nelze načíst (nedostatek paměti).</source>
        <translation>The picture %1 cannot be loaded (not enough memory).</translation>
    </message>
    <message>
        <source>Soubor %1 nelze otevřít.</source>
        <translation>The file %1 cannot be opened.</translation>
    </message>
    <message>
        <source>Obrázek %1 má %2 × %3 bodů a je příliš velký, aby se dal načíst: potřeboval by více než %4 MB paměti.</source>
        <translation>The picture %1 has %2 × %3 pixels and is too large to load: it would need more than %4 MB of memory.</translation>
    </message>
    <message>
        <source>Požadovaná velikost obrázku je příliš velká.</source>
        <translation>The requested picture size is too large.</translation>
    </message>
</context>
<context>
    <name>PictureSave</name>
    <message>
        <source>Obrázek %1 × %2 bodů je pro formát JPEG příliš velký (nejvýše %3 bodů na stranu).</source>
        <translation>A picture of %1 × %2 pixels is too large for the JPEG format (at most %3 pixels per side).</translation>
    </message>
    <message>
        <source>Neplatné nastavení JPEG (kvalita 1 až 100, vyhlazení 0 až 100).</source>
        <translation>Invalid JPEG settings (quality 1 to 100, smoothing 0 to 100).</translation>
    </message>
    <message>
        <source>Obrázek nelze zakódovat do formátu JPEG.</source>
        <translation>The picture cannot be encoded as JPEG.</translation>
    </message>
    <message>
        <source>Obrázek nelze zakódovat do formátu %1 (%2).</source>
        <translation>The picture cannot be encoded as %1 (%2).</translation>
    </message>
    <message>
        <source>Neplatná úroveň komprese PNG (0 až 9).</source>
        <translation>Invalid PNG compression level (0 to 9).</translation>
    </message>
    <message>
        <source>Obrázek %1 × %2 bodů je pro formát OS/2 BMP příliš velký (nejvýše 65535 bodů na stranu).</source>
        <translation>A picture of %1 × %2 pixels is too large for the OS/2 BMP format (at most 65535 pixels per side).</translation>
    </message>
    <message>
        <source>Obrázek je pro formát OS/2 BMP příliš velký.</source>
        <translation>The picture is too large for the OS/2 BMP format.</translation>
    </message>
    <message>
        <source>na disku není dost místa</source>
        <translation>there is not enough space on the disk</translation>
    </message>
    <message>
        <source>přístup byl odepřen</source>
        <translation>access was denied</translation>
    </message>
    <message>
        <source>disk je jen pro čtení</source>
        <translation>the disk is read-only</translation>
    </message>
    <message>
        <source>složka neexistuje</source>
        <translation>the folder does not exist</translation>
    </message>
    <message>
        <source>soubor by byl příliš velký</source>
        <translation>the file would be too large</translation>
    </message>
    <message>
        <source>chyba čtení nebo zápisu na disk</source>
        <translation>disk read or write error</translation>
    </message>
    <message>
        <source>chyba systému %1</source>
        <translation>system error %1</translation>
    </message>
    <message>
        <source>Obrázek %1 nelze uložit: %2.</source>
        <translation>The picture %1 cannot be saved: %2.</translation>
    </message>
    <message>
        <source>Není žádný obrázek k uložení.</source>
        <translation>There is no picture to save.</translation>
    </message>
    <message>
        <source>Neznámý formát pro uložení obrázku.</source>
        <translation>Unknown format for saving the picture.</translation>
    </message>
    <message>
        <source>na jeho místě je symbolický odkaz, přes který program nezapisuje</source>
        <translation>a symbolic link is in its place, and the program does not write through links</translation>
    </message>
    <message>
        <source>na jeho místě není obyčejný soubor</source>
        <translation>something other than a regular file is in its place</translation>
    </message>
</context>
<context>
    <name>PictureSaveDialog</name>
    <message>
        <source>Uložit snímek</source>
        <translation>Save picture</translation>
    </message>
    <message>
        <source>&amp;Možnosti formátu...</source>
        <translation>Format &amp;options...</translation>
    </message>
</context>
<context>
    <name>PreviewPages</name>
    <message>
        <source>Soubor snímku v archivu chybí</source>
        <translation>The picture file is missing from the archive</translation>
    </message>
    <message>
        <source>Snímek nelze načíst</source>
        <translation>The picture cannot be loaded</translation>
    </message>
    <message>
        <source>Bez náhledu</source>
        <translation>No preview</translation>
    </message>
    <message>
        <source>Náhled</source>
        <translation>Preview</translation>
    </message>
    <message>
        <source>Finální výstup</source>
        <translation>Final output</translation>
    </message>
</context>
<context>
    <name>Pricing</name>
    <message>
        <source>Snímek nemá pro vybranou práci dostatečné rozlišení !</source>
        <translation>The picture does not have enough resolution for the chosen product!</translation>
    </message>
</context>
<context>
    <name>PrintResolution</name>
    <message>
        <source>%1 × %2 cm</source>
        <translation>%1 × %2 cm</translation>
    </message>
    <message>
        <source>Efektivní rozlišení: %1 dpi při tisku %2</source>
        <translation>Effective resolution: %1 dpi on a %2 print</translation>
    </message>
    <message>
        <source>Efektivní rozlišení: %1 dpi při tisku %2 (%3)</source>
        <translation>Effective resolution: %1 dpi on a %2 print (%3)</translation>
    </message>
    <message>
        <source>Produkt nemá rozměr tisku.</source>
        <translation>This product has no print size.</translation>
    </message>
    <message>
        <source>Práce nepožaduje žádné nejmenší rozlišení.</source>
        <translation>This product does not require a minimum resolution.</translation>
    </message>
    <message>
        <source>Požadováno nejméně: %1 dpi (%2 × %3 px)</source>
        <translation>Required at least: %1 dpi (%2 × %3 px)</translation>
    </message>
    <message>
        <source>Požadováno nejméně: %1 × %2 px</source>
        <translation>Required at least: %1 × %2 px</translation>
    </message>
</context>
<context>
    <name>ReadArchive</name>
    <message>
        <source>neznámá chyba</source>
        <translation>unknown error</translation>
    </message>
</context>
<context>
    <name>RunLock</name>
    <message>
        <source>Přenos zakázek, aktualizace nebo předání na médium již probíhá v jiném okně nebo programu. Počkejte prosím, až skončí, a akci zopakujte.</source>
        <translation>An order transfer, an update or a hand-over on a medium is already running in another window or program. Please wait until it ends and then try again.</translation>
    </message>
    <message>
        <source>Zámek přenosu nelze vytvořit ve složce %1: chybí oprávnění k zápisu.</source>
        <translation>The transfer lock cannot be created in the folder %1: write permission is missing.</translation>
    </message>
    <message>
        <source>Zámek přenosu nelze vytvořit ve složce %1.</source>
        <translation>The transfer lock cannot be created in the folder %1.</translation>
    </message>
</context>
<context>
    <name>SaveOptionsDialog</name>
    <message>
        <source>Možnosti formátu JPEG</source>
        <translation>JPEG format options</translation>
    </message>
    <message>
        <source>&amp;Progresivní (postupné zobrazování)</source>
        <translation>&amp;Progressive (gradual display)</translation>
    </message>
    <message>
        <source>&amp;Kvalita (1–100):</source>
        <translation>&amp;Quality (1–100):</translation>
    </message>
    <message>
        <source>&amp;Vyhlazení (0–100):</source>
        <translation>&amp;Smoothing (0–100):</translation>
    </message>
    <message>
        <source>Možnosti formátu PNG</source>
        <translation>PNG format options</translation>
    </message>
    <message>
        <source>Úroveň &amp;komprese (0 = žádná, 9 = nejvyšší):</source>
        <translation>&amp;Compression level (0 = none, 9 = highest):</translation>
    </message>
    <message>
        <source>Možnosti formátu TIFF</source>
        <translation>TIFF format options</translation>
    </message>
    <message>
        <source>Bez komprese</source>
        <translation>No compression</translation>
    </message>
    <message>
        <source>&amp;Komprese:</source>
        <translation>&amp;Compression:</translation>
    </message>
    <message>
        <source>Možnosti formátu</source>
        <translation>Format options</translation>
    </message>
    <message>
        <source>Tento formát nemá žádné možnosti.</source>
        <translation>This format has no options.</translation>
    </message>
    <message>
        <source>OK</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>Zruš</source>
        <translation>Cancel</translation>
    </message>
</context>
<context>
    <name>SetupSettings</name>
    <message>
        <source>Složku pro přenos nelze změnit: ve složce %1 čekají balíčky potvrzených zakázek (%2), které by v nové složce chyběly. Zakázky nejdříve odešlete (přenos na médiu potvrďte) nebo je vraťte mezi rozpracované, případně jejich složky přesuňte do nové složky sami.</source>
        <translation>The transfer folder cannot be changed: packages of confirmed orders (%2) are waiting in the folder %1 and would be missing from the new folder. First send the orders (confirm the transfer on the medium) or return them to the orders in progress, or move their folders into the new folder yourself.</translation>
    </message>
    <message>
        <source>Přímé spojení</source>
        <translation>Direct connection</translation>
    </message>
</context>
<context>
    <name>Sql</name>
    <message>
        <source>Databázi %1 právě používá jiný program. Zkuste to prosím znovu.</source>
        <translation>The database %1 is in use by another program. Please try again.</translation>
    </message>
    <message>
        <source>Do databáze %1 nelze zapisovat: soubor nebo jeho složka jsou jen pro čtení. Povolte zápis a zkuste to znovu.</source>
        <translation>The database %1 cannot be written: the file or its folder is read-only. Allow writing and try again.</translation>
    </message>
    <message>
        <source>Databázi %1 nelze uložit: na disku není volné místo. Uvolněte místo a zkuste to znovu.</source>
        <translation>The database %1 cannot be saved: there is no free space on the disk. Free some space and try again.</translation>
    </message>
    <message>
        <source>Při čtení nebo zápisu databáze %1 selhal disk. Zkontrolujte disk a volné místo na něm a zkuste to znovu.</source>
        <translation>The disk failed while reading or writing the database %1. Check the disk and its free space and try again.</translation>
    </message>
    <message>
        <source>Databáze %1 je poškozená nebo to není databáze programu. Program ji nemůže použít: obnovte ji ze zálohy.</source>
        <translation>The database %1 is damaged or is not the program's database. The program cannot use it: restore it from a backup.</translation>
    </message>
    <message>
        <source>Databázi %1 nelze otevřít: soubor chybí nebo k němu program nemá přístup.</source>
        <translation>The database %1 cannot be opened: the file is missing or the program has no access to it.</translation>
    </message>
    <message>
        <source>Chyba databáze %1: %2</source>
        <translation>Database error %1: %2</translation>
    </message>
</context>
<context>
    <name>TArchiv</name>
    <message>
        <source>Soubor nemá platný grafický formát, nebo je poškozen !</source>
        <translation>The file does not have a valid picture format, or it is damaged!</translation>
    </message>
    <message>
        <source>Obrázek %1 nelze uložit do archivu: složka archivu %2 je jen pro čtení.</source>
        <translation>The picture %1 cannot be stored in the archive: the archive folder %2 is read-only.</translation>
    </message>
    <message>
        <source>Obrázek %1 nelze uložit do archivu: do složky archivu %2 nemáte právo zapisovat.</source>
        <translation>The picture %1 cannot be stored in the archive: you have no permission to write into the archive folder %2.</translation>
    </message>
    <message>
        <source>Obrázek %1 nelze uložit do archivu: na disku se složkou archivu %2 není dost místa.</source>
        <translation>The picture %1 cannot be stored in the archive: there is not enough space on the disk of the archive folder %2.</translation>
    </message>
    <message>
        <source>Obrázek %1 nelze uložit do archivu: složka archivu %2 neexistuje.</source>
        <translation>The picture %1 cannot be stored in the archive: the archive folder %2 does not exist.</translation>
    </message>
    <message>
        <source>Obrázek %1 nelze uložit do složky archivu %2 (chyba systému %3).</source>
        <translation>The picture %1 cannot be stored in the archive folder %2 (system error %3).</translation>
    </message>
    <message>
        <source>Načítám obrázek</source>
        <translation>Loading picture</translation>
    </message>
    <message>
        <source>Soubor %1 nelze přečíst.</source>
        <translation>The file %1 cannot be read.</translation>
    </message>
</context>
<context>
    <name>TDM</name>
    <message>
        <source>Chybí uživatelská databáze USER.MDB</source>
        <translation>The user database USER.MDB is missing</translation>
    </message>
    <message>
        <source>Chybí master databáze MASTER.MDB</source>
        <translation>The master database MASTER.MDB is missing</translation>
    </message>
    <message>
        <source>Chybí ovladač databáze SQLite (QSQLITE).</source>
        <translation>The SQLite database driver (QSQLITE) is missing.</translation>
    </message>
</context>
<context>
    <name>TFZakazka</name>
    <message>
        <source>Zakázka</source>
        <translation>Order</translation>
    </message>
    <message>
        <source>Soubor snímku v archivu chybí</source>
        <translation>The picture file is missing from the archive</translation>
    </message>
    <message>
        <source>Zakázka %1 neexistuje.</source>
        <translation>Order %1 does not exist.</translation>
    </message>
    <message>
        <source>Vypálení na CD</source>
        <translation>Burn to CD</translation>
    </message>
    <message>
        <source> Normal</source>
        <translation> Normal</translation>
    </message>
    <message>
        <source> Express</source>
        <translation> Express</translation>
    </message>
    <message>
        <source> Hobby</source>
        <translation> Hobby</translation>
    </message>
    <message>
        <source> - Datum založení </source>
        <translation> - Created </translation>
    </message>
    <message>
        <source> - Datum potvrzení </source>
        <translation> - Confirmed </translation>
    </message>
    <message>
        <source> - Datum odeslání </source>
        <translation> - Sent </translation>
    </message>
    <message>
        <source>Zakázka je potvrzena, již nelze upravovat !</source>
        <translation>The order is confirmed and can no longer be edited!</translation>
    </message>
    <message>
        <source>Zakázka je již odeslána, nelze upravovat a nejsou náhledy !</source>
        <translation>The order has already been sent; it cannot be edited and has no previews!</translation>
    </message>
    <message>
        <source>Prosím vyplňte kód práce!</source>
        <translation>Please fill in the product code!</translation>
    </message>
    <message>
        <source>Chcete změnit práci u všech snímků zakázky ?</source>
        <translation>Do you want to change the product of all pictures of the order?</translation>
    </message>
</context>
<context>
    <name>TMainF</name>
    <message>
        <source>Lumora - Offline client pro přípravu zakázky virtuální sběrny</source>
        <translation>Lumora - Offline client for preparing orders for the virtual collection point</translation>
    </message>
    <message>
        <source>Rozpracované zakázky</source>
        <translation>Orders in progress</translation>
    </message>
    <message>
        <source>Datum založení</source>
        <translation>Created</translation>
    </message>
    <message>
        <source>Zakázky k odeslání</source>
        <translation>Orders to send</translation>
    </message>
    <message>
        <source>Datum potvrzení</source>
        <translation>Confirmed</translation>
    </message>
    <message>
        <source>Odeslané zakázky</source>
        <translation>Sent orders</translation>
    </message>
    <message>
        <source>Datum odeslání</source>
        <translation>Sent</translation>
    </message>
    <message>
        <source>Cena</source>
        <translation>Price</translation>
    </message>
    <message>
        <source>ID Centra</source>
        <translation>Lab ID</translation>
    </message>
    <message>
        <source>Sběrna</source>
        <translation>Collection point</translation>
    </message>
    <message>
        <source>Souborů</source>
        <translation>Files</translation>
    </message>
    <message>
        <source>Velikost</source>
        <translation>Size</translation>
    </message>
    <message>
        <source>Typ</source>
        <translation>Type</translation>
    </message>
    <message>
        <source>Poznámka</source>
        <translation>Note</translation>
    </message>
    <message>
        <source>Médium</source>
        <translation>Medium</translation>
    </message>
    <message>
        <source>Nová zakázka</source>
        <translation>New order</translation>
    </message>
    <message>
        <source>Normal</source>
        <translation>Normal</translation>
    </message>
    <message>
        <source>Expres</source>
        <translation>Express</translation>
    </message>
    <message>
        <source>Hobby</source>
        <translation>Hobby</translation>
    </message>
    <message>
        <source>Otveřít</source>
        <translation>Open</translation>
    </message>
    <message>
        <source>Otevřít zakázku</source>
        <translation>Open the order</translation>
    </message>
    <message>
        <source>Potvrdit zakázku</source>
        <translation>Confirm order</translation>
    </message>
    <message>
        <source>Smazat zakázku</source>
        <translation>Delete order</translation>
    </message>
    <message>
        <source>Zpět do rozpracovaných</source>
        <translation>Back to orders in progress</translation>
    </message>
    <message>
        <source>Zakázku zpět do rozpracovaných</source>
        <translation>Return the order to the orders in progress</translation>
    </message>
    <message>
        <source>Přenos souborů</source>
        <translation>File transfer</translation>
    </message>
    <message>
        <source>Přenos zakázek do laboratoře</source>
        <translation>Transfer the orders to the laboratory</translation>
    </message>
    <message>
        <source>Kopírovat na médium</source>
        <translation>Copy to medium</translation>
    </message>
    <message>
        <source>Kopírovat vybrané zakázky na přenosné médium</source>
        <translation>Copy the selected orders to a removable medium</translation>
    </message>
    <message>
        <source>Potvrdit přenos na médium</source>
        <translation>Confirm medium transfer</translation>
    </message>
    <message>
        <source>Potvrdit úspěšné načtení přenosného média v centrále</source>
        <translation>Confirm that the head office has read the removable medium successfully</translation>
    </message>
    <message>
        <source>Nastavení</source>
        <translation>Settings</translation>
    </message>
    <message>
        <source>Ceník prací</source>
        <translation>Price list</translation>
    </message>
    <message>
        <source>Ú&amp;prava snímku</source>
        <translation>&amp;Edit picture</translation>
    </message>
    <message>
        <source>&amp;Vytvoření z masky</source>
        <translation>Create from &amp;mask</translation>
    </message>
    <message>
        <source>Kalibrační snímek</source>
        <translation>Calibration picture</translation>
    </message>
    <message>
        <source>Zobrazení kalibračního snímku</source>
        <translation>Show the calibration picture</translation>
    </message>
    <message>
        <source>O aplikaci</source>
        <translation>About</translation>
    </message>
    <message>
        <source>Otevřít</source>
        <translation>Open</translation>
    </message>
    <message>
        <source>Ná&amp;pověda</source>
        <translation>&amp;Help</translation>
    </message>
    <message>
        <source>&amp;Aplikace</source>
        <translation>&amp;Application</translation>
    </message>
    <message>
        <source>Preklad</source>
        <translation>Language</translation>
    </message>
    <message>
        <source>&amp;Zakázka</source>
        <translation>&amp;Order</translation>
    </message>
    <message>
        <source>&amp;Nástroje</source>
        <translation>&amp;Tools</translation>
    </message>
    <message>
        <source>&amp;Složka : </source>
        <translation>&amp;Folder: </translation>
    </message>
    <message>
        <source>Nápovědu nelze otevřít: v systému není nastaven program pro zobrazení webových stránek.
Nápověda je v souboru
%1</source>
        <translation>The help cannot be opened: no program for viewing web pages is set up on the system.
The help is in the file
%1</translation>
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
    <name>TPraceF</name>
    <message>
        <source>Ceník prací</source>
        <translation>Price list</translation>
    </message>
    <message>
        <source>Prace</source>
        <comment>price list column: the work's code</comment>
        <translation>Code</translation>
    </message>
    <message>
        <source>Popis</source>
        <translation>Description</translation>
    </message>
    <message>
        <source>Cena</source>
        <translation>Price</translation>
    </message>
    <message>
        <source>Režie</source>
        <comment>price list column: the handling charge</comment>
        <translation>Handling</translation>
    </message>
    <message>
        <source>Termín</source>
        <comment>price list column: the production time</comment>
        <translation>Ready</translation>
    </message>
</context>
<context>
    <name>TPrenosF</name>
    <message>
        <source>Přenos zakázek</source>
        <translation>Order transfer</translation>
    </message>
    <message>
        <source>&amp;Test</source>
        <translation>&amp;Test</translation>
    </message>
    <message>
        <source>&amp;Start</source>
        <translation>&amp;Start</translation>
    </message>
    <message>
        <source>S&amp;top</source>
        <translation>S&amp;top</translation>
    </message>
    <message>
        <source>&amp;Masky</source>
        <translation>&amp;Masks</translation>
    </message>
    <message>
        <source>&amp;Nastavení</source>
        <translation>Setti&amp;ngs</translation>
    </message>
    <message>
        <source>&amp;Zavřít</source>
        <translation>&amp;Close</translation>
    </message>
    <message>
        <source>Operace :</source>
        <translation>Operation:</translation>
    </message>
    <message>
        <source>Soubor :</source>
        <translation>File:</translation>
    </message>
    <message>
        <source>Přenosová rychlost :</source>
        <translation>Transfer speed:</translation>
    </message>
</context>
<context>
    <name>TPreviewF</name>
    <message>
        <source>Náhled na obrázek</source>
        <translation>Picture preview</translation>
    </message>
    <message>
        <source>&amp;Close</source>
        <translation>&amp;Close</translation>
    </message>
    <message>
        <source>Obrázek %1 nelze načíst.</source>
        <translation>The picture %1 cannot be loaded.</translation>
    </message>
</context>
<context>
    <name>TProgressF</name>
    <message>
        <source>Práce s obrázkem</source>
        <translation>Working on the picture</translation>
    </message>
    <message>
        <source>Soubor :</source>
        <translation>File:</translation>
    </message>
    <message>
        <source>Operace :</source>
        <translation>Operation:</translation>
    </message>
    <message>
        <source>Průběh</source>
        <translation>Progress</translation>
    </message>
</context>
<context>
    <name>TSbernaF</name>
    <message>
        <source>Kooperant</source>
        <translation>Code</translation>
    </message>
    <message>
        <source>Název</source>
        <translation>Name</translation>
    </message>
    <message>
        <source>Ulice</source>
        <translation>Street</translation>
    </message>
    <message>
        <source>Město</source>
        <translation>Town</translation>
    </message>
    <message>
        <source>PSČ</source>
        <translation>Postcode</translation>
    </message>
    <message>
        <source>Telefon</source>
        <translation>Phone</translation>
    </message>
    <message>
        <source>Fax</source>
        <translation>Fax</translation>
    </message>
    <message>
        <source>EMail</source>
        <translation>E-mail</translation>
    </message>
    <message>
        <source>Výběr sběrny</source>
        <translation>Choose collection point</translation>
    </message>
    <message>
        <source>Kraj</source>
        <translation>Region</translation>
    </message>
    <message>
        <source>Okres</source>
        <translation>District</translation>
    </message>
    <message>
        <source>Obec</source>
        <translation>Municipality</translation>
    </message>
    <message>
        <source>Sběrna</source>
        <translation>Collection point</translation>
    </message>
    <message>
        <source>Hledej</source>
        <translation>Find</translation>
    </message>
    <message>
        <source>Číslo sběrny</source>
        <translation>Collection point number</translation>
    </message>
    <message>
        <source>Text :</source>
        <translation>Text:</translation>
    </message>
    <message>
        <source>Průvodce</source>
        <translation>Guide</translation>
    </message>
    <message>
        <source>Výběr</source>
        <translation>Selection</translation>
    </message>
    <message>
        <source>Hledání</source>
        <translation>Search</translation>
    </message>
    <message>
        <source>Aktuální sběrna</source>
        <translation>Current collection point</translation>
    </message>
    <message>
        <source>OK</source>
        <translation>OK</translation>
    </message>
</context>
<context>
    <name>TSetupF</name>
    <message>
        <source>Nastavení</source>
        <translation>Settings</translation>
    </message>
    <message>
        <source>Vybrat složku</source>
        <translation>Choose folder</translation>
    </message>
    <message>
        <source>Archiv</source>
        <translation>Archive</translation>
    </message>
    <message>
        <source>Přenos</source>
        <translation>Transfer</translation>
    </message>
    <message>
        <source>Médium pro přenos</source>
        <translation>Transfer medium</translation>
    </message>
    <message>
        <source>Zobrazit varování o kvalitě</source>
        <translation>Show the quality warning</translation>
    </message>
    <message>
        <source>Obecné</source>
        <translation>General</translation>
    </message>
    <message>
        <source>Použít Proxy</source>
        <translation>Use proxy</translation>
    </message>
    <message>
        <source>Proxy</source>
        <translation>Proxy</translation>
    </message>
    <message>
        <source>Proxy server</source>
        <translation>Proxy server</translation>
    </message>
    <message>
        <source>Proxy port</source>
        <translation>Proxy port</translation>
    </message>
    <message>
        <source>Proxy user</source>
        <translation>Proxy user</translation>
    </message>
    <message>
        <source>Proxy password</source>
        <translation>Proxy password</translation>
    </message>
    <message>
        <source>Http</source>
        <translation>HTTP</translation>
    </message>
    <message>
        <source>Typ spojení</source>
        <translation>Connection type</translation>
    </message>
    <message>
        <source>Socks server</source>
        <translation>SOCKS server</translation>
    </message>
    <message>
        <source>Socks port</source>
        <translation>SOCKS port</translation>
    </message>
    <message>
        <source>Socks user</source>
        <translation>SOCKS user</translation>
    </message>
    <message>
        <source>Socks password</source>
        <translation>SOCKS password</translation>
    </message>
    <message>
        <source>OK</source>
        <translation>OK</translation>
    </message>
</context>
<context>
    <name>TSplashF</name>
    <message>
        <source>O aplikaci</source>
        <translation>About</translation>
    </message>
    <message>
        <source>Aplikace pro přípravu zakázek na výrobu digitálních fotografií</source>
        <translation>An application for preparing orders for prints of digital photographs</translation>
    </message>
    <message>
        <source>Verze</source>
        <translation>Version</translation>
    </message>
    <message>
        <source>Build</source>
        <translation>Build</translation>
    </message>
    <message>
        <source>- připravte si zakázku na Vašem domácím PC
- použijte nástroje pro úpravy jasu, kontrastu a barev
- proveďte výřezy z vlastních snímků
- vložte snímek do připravené šablony s rámečkem
- vyberte sběrnu Lumora, na které 
  si hotové fotografie vyzvednete
- zkontrolujte cenu zakázky
…a teď už se pouze připojte k internetu 
  a odešlete zakázku ke zpracování</source>
        <comment>the about box's feature list; keep one item per line</comment>
        <translation>- prepare your order on your home PC
- use the tools for adjusting brightness, contrast and colours
- crop your own pictures
- put a picture into a ready-made template with a frame
- choose the Lumora collection point where 
  you will pick up your finished photos
- check the price of your order
…and now just connect to the internet 
  and send your order off for processing</translation>
    </message>
    <message>
        <source>Copyright © %1. Všechna práva vyhrazena.</source>
        <translation>Copyright © %1. All rights reserved.</translation>
    </message>
</context>
<context>
    <name>TTestMainF</name>
    <message>
        <source>Test ovladačů Pixlane</source>
        <translation>Pixlane driver check</translation>
    </message>
    <message>
        <source>OK</source>
        <translation>OK</translation>
    </message>
</context>
<context>
    <name>TUpravaF</name>
    <message>
        <source>Úprava snímku</source>
        <translation>Picture editor</translation>
    </message>
    <message>
        <source>Zakázka, ze které byl snímek otevřen, už není otevřena k úpravám (byla zavřena, potvrzena, odeslána nebo smazána). Do jejího snímku se již nic neuloží.</source>
        <translation>The order the picture was opened from is no longer open for editing (it was closed, confirmed, sent or deleted). Nothing more will be saved into its picture.</translation>
    </message>
    <message>
        <source>Chcete upravený snímek uložit jinam (Uložit Jako...)?</source>
        <translation>Do you want to save the edited picture elsewhere (Save As...)?</translation>
    </message>
    <message>
        <source>Písmo</source>
        <translation>Font</translation>
    </message>
    <message>
        <source>Barva</source>
        <translation>Colour</translation>
    </message>
    <message>
        <source>Soubor snímku v archivu chybí</source>
        <translation>The picture file is missing from the archive</translation>
    </message>
    <message>
        <source>Uložit změny</source>
        <translation>Save the changes</translation>
    </message>
</context>
<context>
    <name>TVyberMaskyF</name>
    <message>
        <source>Výběr masky</source>
        <translation>Choose a Mask</translation>
    </message>
    <message>
        <source>Název</source>
        <translation>Name</translation>
    </message>
    <message>
        <source>Popis</source>
        <translation>Description</translation>
    </message>
    <message>
        <source>&amp;Náhled</source>
        <translation>&amp;Preview</translation>
    </message>
</context>
<context>
    <name>TfMaska</name>
    <message>
        <source>Sestavení snímku z masky</source>
        <translation>Compose a Picture from a Mask</translation>
    </message>
    <message>
        <source>Vybrat snímek</source>
        <translation>Choose Picture</translation>
    </message>
    <message>
        <source>Vybrat snímek do okna</source>
        <translation>Choose a picture for the window</translation>
    </message>
    <message>
        <source>Upravit snímek</source>
        <translation>Edit Picture</translation>
    </message>
    <message>
        <source>Sestavit masku</source>
        <translation>Compose Mask</translation>
    </message>
    <message>
        <source>O&amp;kna :</source>
        <translation>&amp;Windows:</translation>
    </message>
    <message>
        <source>Okno zakázky bylo zavřeno.</source>
        <translation>The order window has been closed.</translation>
    </message>
    <message>
        <source>Složený snímek nebyl přidán do zakázky.</source>
        <translation>The composed picture was not added to the order.</translation>
    </message>
</context>
<context>
    <name>TfRotate</name>
    <message>
        <source>Rotace</source>
        <translation>Rotation</translation>
    </message>
    <message>
        <source>Úhel</source>
        <translation>Angle</translation>
    </message>
    <message>
        <source>Antialiasing</source>
        <translation>Antialiasing</translation>
    </message>
    <message>
        <source>OK</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>Zruš</source>
        <translation>Cancel</translation>
    </message>
</context>
<context>
    <name>ThumbnailView</name>
    <message>
        <source>Snímek nelze zobrazit</source>
        <translation>The picture cannot be shown</translation>
    </message>
</context>
<context>
    <name>TransferEngine</name>
    <message>
        <source>Soubor %1 nelze přečíst: %2</source>
        <translation>The file %1 cannot be read: %2</translation>
    </message>
    <message>
        <source>Vámi vybraná sběrna %1 již byla zakázaná, prosím zaktualizujte si databázi ! </source>
        <translation>The collection point %1 you chose has been withdrawn; please update your database! </translation>
    </message>
    <message>
        <source>Požadavek %1 se nezdařil: server odpověděl stavem HTTP %2.</source>
        <translation>The request %1 failed: the server answered with HTTP status %2.</translation>
    </message>
    <message>
        <source>Testuji připojeni FTP</source>
        <translation>Testing the FTP connection</translation>
    </message>
    <message>
        <source>Testuji připojeni HTTP</source>
        <translation>Testing the HTTP connection</translation>
    </message>
    <message>
        <source>Operace přerušena</source>
        <translation>Operation interrupted</translation>
    </message>
    <message>
        <source>Soubor %1 není soubor zakázky.</source>
        <translation>The file %1 is not an order file.</translation>
    </message>
    <message>
        <source>Soubor %1 nemá očekávaný tvar.</source>
        <translation>The file %1 does not have the expected form.</translation>
    </message>
    <message>
        <source>Nelze zapsat %1: %2</source>
        <translation>Cannot write %1: %2</translation>
    </message>
    <message>
        <source>Zakládám na serveru novou zakázku</source>
        <translation>Creating a new order on the server</translation>
    </message>
    <message>
        <source>Soubor %1 nese jiné číslo zakázky (%2) než databáze (%3).</source>
        <translation>The file %1 carries a different order number (%2) than the database (%3).</translation>
    </message>
    <message>
        <source>Soubor %1 nese neplatné číslo zakázky "%2".</source>
        <translation>The file %1 carries an invalid order number "%2".</translation>
    </message>
    <message>
        <source>Nastavuji vzdálený FTP adresář</source>
        <translation>Setting the remote FTP directory</translation>
    </message>
    <message>
        <source>Odesílám soubor</source>
        <translation>Sending file</translation>
    </message>
    <message>
        <source>Soubor %1 v balíčku zakázky %2 chybí.</source>
        <translation>The file %1 is missing from the package of order %2.</translation>
    </message>
    <message>
        <source>Uzavírám zakázku</source>
        <translation>Finishing the order</translation>
    </message>
    <message>
        <source>Složku zakázky se nepodařilo smazat:
%1</source>
        <translation>The order folder could not be deleted:
%1</translation>
    </message>
    <message>
        <source>Test ftp byl neúspěšný !</source>
        <translation>The FTP test failed!</translation>
    </message>
    <message>
        <source>Test http byl neúspěšný !</source>
        <translation>The HTTP test failed!</translation>
    </message>
    <message>
        <source>Test proběhl úspěšně !</source>
        <translation>The test was successful!</translation>
    </message>
    <message>
        <source>Přenos proběhl úspěšně</source>
        <translation>The transfer was successful</translation>
    </message>
    <message>
        <source>Přenos bohužel nebyl úspěšný</source>
        <translation>Unfortunately the transfer was not successful</translation>
    </message>
</context>
<context>
    <name>Updater::TMainF</name>
    <message>
        <source>Chyba při rozbalení souboru ! </source>
        <translation>Error while unpacking a file! </translation>
    </message>
    <message>
        <source>Offline client ještě běží. Aktualizace začne, jakmile ho ukončíte.</source>
        <translation>The offline client is still running. The update starts as soon as you close it.</translation>
    </message>
    <message>
        <source>Aktualizace - Offline client</source>
        <translation>Update - Offline client</translation>
    </message>
    <message>
        <source>Ukončete prosím offline clienta</source>
        <translation>Please close the offline client</translation>
    </message>
    <message>
        <source>Další</source>
        <translation>Next</translation>
    </message>
    <message>
        <source>Aktualizace nebyla úspěšná !</source>
        <translation>The update was not successful!</translation>
    </message>
    <message>
        <source>Aktualizace proběhla v pořádku.</source>
        <translation>The update completed successfully.</translation>
    </message>
</context>
<context>
    <name>UpdaterInteraction</name>
    <message>
        <source>Aktualizace - Offline client</source>
        <translation>Update - Offline client</translation>
    </message>
</context>
<context>
    <name>Updates</name>
    <message>
        <source>Stažená master databáze je poškozená nebo neúplná, proto nebyla použita; dosavadní databáze zůstává v platnosti. (%1)</source>
        <translation>The downloaded master database is damaged or incomplete, so it was not used; the current database stays in use. (%1)</translation>
    </message>
    <message>
        <source>soubor Master.mdb je v balíčku dvakrát</source>
        <translation>the file Master.mdb is in the package twice</translation>
    </message>
    <message>
        <source>soubor Master.mdb je příliš velký</source>
        <translation>the file Master.mdb is too large</translation>
    </message>
    <message>
        <source>Master databázi nelze zapsat do %1: %2</source>
        <translation>The master database cannot be written to %1: %2</translation>
    </message>
    <message>
        <source>balíček neobsahuje soubor Master.mdb</source>
        <translation>the package does not contain the file Master.mdb</translation>
    </message>
    <message>
        <source>soubor Master.mdb není databáze</source>
        <translation>the file Master.mdb is not a database</translation>
    </message>
    <message>
        <source>chybí razítko DATUMDB</source>
        <translation>the DATUMDB stamp is missing</translation>
    </message>
    <message>
        <source>Ve složce %1 nelze vytvořit dočasný soubor: %2</source>
        <translation>A temporary file cannot be created in the folder %1: %2</translation>
    </message>
    <message>
        <source>Master databázi nelze vyměnit: vedle ní leží soubor %1 rozpracované změny. Ukončete ostatní programy, které ji používají, a zkuste to znovu.</source>
        <translation>The master database cannot be replaced: the file %1 of an unfinished change lies beside it. Close the other programs that use it and try again.</translation>
    </message>
    <message>
        <source>Master databázi %1 nelze odložit jako zálohu: %2</source>
        <translation>The master database %1 cannot be set aside as a backup: %2</translation>
    </message>
    <message>
        <source>Novou master databázi nelze uložit jako %1: %2</source>
        <translation>The new master database cannot be saved as %1: %2</translation>
    </message>
    <message>
        <source>Verze vašeho klienta je %1 a aktuální je %2. Chcete klienta aktualizovat?</source>
        <translation>Your client is version %1 and the current one is %2. Do you want to update the client?</translation>
    </message>
    <message>
        <source>Existuje aktualnejsi verze master DB = %1. Chcete ji aktualizovat?</source>
        <translation>A newer master database exists = %1. Do you want to update it?</translation>
    </message>
    <message>
        <source>Tento klient byl nainstalován správcem balíčků systému, a proto se sám neaktualizuje: novou verzi získáte aktualizací systému (nebo od správce počítače).</source>
        <translation>This client was installed by the system's package manager, so it does not update itself: you get the new version by updating the system (or from the computer's administrator).</translation>
    </message>
    <message>
        <source>Verze vašeho klienta je %1 a aktuální je %2. </source>
        <translation>Your client is version %1 and the current one is %2. </translation>
    </message>
    <message>
        <source>Nelze spustit program </source>
        <translation>Cannot start the program </translation>
    </message>
    <message>
        <source>Nastavuji vzdálený FTP adresář</source>
        <translation>Setting the remote FTP directory</translation>
    </message>
    <message>
        <source>Stažení přerušeno.</source>
        <translation>Download interrupted.</translation>
    </message>
    <message>
        <source>Přijímám soubor</source>
        <translation>Receiving file</translation>
    </message>
    <message>
        <source>Instaluji master databázi</source>
        <translation>Installing the master database</translation>
    </message>
</context>
<context>
    <name>Utils</name>
    <message>
        <source>Nelze spustit program %1!</source>
        <translation>Cannot start the program %1!</translation>
    </message>
    <message>
        <source>Soubor nebo složka %1 neexistuje.</source>
        <translation>The file or folder %1 does not exist.</translation>
    </message>
    <message>
        <source>Přístup k %1 byl odepřen.</source>
        <translation>Access to %1 was denied.</translation>
    </message>
    <message>
        <source>Na disku není dost místa pro %1.</source>
        <translation>There is not enough space on the disk for %1.</translation>
    </message>
    <message>
        <source>Soubor %1 nelze zkopírovat.</source>
        <translation>The file %1 cannot be copied.</translation>
    </message>
    <message>
        <source>Soubor %1 nelze zkopírovat: do složky %2 nelze zapisovat (je jen pro čtení, nebo k ní nemáte přístup).</source>
        <translation>The file %1 cannot be copied: the folder %2 cannot be written (it is read-only, or you have no access to it).</translation>
    </message>
    <message>
        <source>Soubor %1 nelze zkopírovat: na disku se složkou %2 není dost místa.</source>
        <translation>The file %1 cannot be copied: there is not enough space on the disk of the folder %2.</translation>
    </message>
    <message>
        <source>Soubor %1 nelze zkopírovat do složky %2.</source>
        <translation>The file %1 cannot be copied to the folder %2.</translation>
    </message>
    <message>
        <source>disk je jen pro čtení</source>
        <translation>the disk is read-only</translation>
    </message>
    <message>
        <source>přístup odepřen (jen pro čtení nebo chybí oprávnění)</source>
        <translation>access denied (read-only or permission missing)</translation>
    </message>
    <message>
        <source>na disku není dost místa</source>
        <translation>there is not enough space on the disk</translation>
    </message>
    <message>
        <source>soubor používá jiný program</source>
        <translation>the file is in use by another program</translation>
    </message>
    <message>
        <source>soubor nebo složka neexistuje</source>
        <translation>the file or folder does not exist</translation>
    </message>
    <message>
        <source>složka není prázdná</source>
        <translation>the folder is not empty</translation>
    </message>
    <message>
        <source>chyba čtení nebo zápisu na disk</source>
        <translation>disk read or write error</translation>
    </message>
    <message>
        <source>%1: na místě souboru je složka, program ji nesmaže</source>
        <translation>%1: a folder is in the place of the file; the program does not delete it</translation>
    </message>
    <message>
        <source>Opravdu chcete smazat %1?</source>
        <translation>Do you really want to delete %1?</translation>
    </message>
    <message>
        <source>'%1' není platná celočíselná hodnota</source>
        <translation>'%1' is not a valid integer value</translation>
    </message>
</context>
<context>
    <name>VipsConvolution</name>
    <message>
        <source>Úpravu snímku nelze provést (%1).</source>
        <translation>The picture cannot be adjusted (%1).</translation>
    </message>
    <message>
        <source>Úpravu snímku nelze provést (nečekaná velikost výsledku).</source>
        <translation>The picture cannot be adjusted (unexpected size of the result).</translation>
    </message>
</context>
<context>
    <name>main</name>
    <message>
        <source>Použití: PixlaneUpdater BALÍČEK KLIENT (názvy souborů ve složce programu)</source>
        <translation>Usage: PixlaneUpdater PACKAGE CLIENT (file names in the program folder)</translation>
    </message>
</context>
</TS>
