<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en">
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
</TS>
