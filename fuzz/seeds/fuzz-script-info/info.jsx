#target kelvra
/*
<ScriptInfo xmlns:dc="http://purl.org/dc/elements/1.1/" xml:lang="en_US">
<dc:title>Tagger</dc:title>
<dc:description>Adds tags</dc:description>
<dc:source>x</dc:source>
</ScriptInfo>
*/
alert(1);
