<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<!-- A small English translation for the tests: enough to see that it was loaded. -->
<TS version="2.1" language="en">
<context>
    <name>Language</name>
    <message>
        <source>CZ</source>
        <comment>language code of the catalogue texts (jazyk)</comment>
        <translation>EN</translation>
    </message>
</context>
<context>
    <name>TPraceF</name>
    <message>
        <source>Ceník prací</source>
        <translation>Price list</translation>
    </message>
</context>
</TS>
