<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en">
<context>
    <name>CliCommands</name>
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
    <name>Languages</name>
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
    <message>
        <source>Volbu překladu se nepodařilo uložit do nastavení programu (%1).</source>
        <translation>The language choice could not be saved in the program's settings (%1).</translation>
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
    <name>TSplashF</name>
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
        <source>O aplikaci</source>
        <translation>About</translation>
    </message>
    <message>
        <source>Aplikace pro přípravu zakázek na výrobu digitálních fotografií</source>
        <translation>An application for preparing orders for digital photo prints</translation>
    </message>
    <message>
        <source>Copyright © %1. Všechna práva vyhrazena.</source>
        <translation>Copyright © %1. All rights reserved.</translation>
    </message>
</context>
</TS>
