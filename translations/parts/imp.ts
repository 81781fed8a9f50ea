<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en">
<context>
    <name>Orders</name>
    <message>
        <source>Snímek %1 už v zakázce je. Vložit ho do zakázky znovu?</source>
        <translation>The picture %1 is already in this order. Add it to the order again?</translation>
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
    <name>CliCommands</name>
    <message>
        <source>vloží snímky do zakázky a vypíše čísla nových položek (snímek, který už v zakázce je, jen s --yes)</source>
        <translation>adds pictures to the order and prints the numbers of the new items (a picture already in the order only with --yes)</translation>
    </message>
</context>
</TS>
