<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<!-- A second translation for the tests, placed under names the client must never load. -->
<TS version="2.1" language="de">
<context>
    <name>Language</name>
    <message>
        <source>CZ</source>
        <comment>language code of the catalogue texts (jazyk)</comment>
        <translation>DE</translation>
    </message>
</context>
</TS>
