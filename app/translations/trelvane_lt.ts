<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="lt_LT">
<context>
    <name>AboutPage</name>
    <message>
        <source>Trelvane v. %1</source>
        <translation>Trelvane, versija %1</translation>
    </message>
    <message>
        <source>“Mirolta”</source>
        <translation>„Mirolta“</translation>
    </message>
    <message>
        <source>Before UTF-8 character encoding adoption, Lithuanians had used different character encodings which were incompatible between each other.</source>
        <translation>Kol nebuvo paplitusi UTF-8 simbolių koduotė, lietuviai naudojo įvairias tarpusavyje nesuderinamas simbolių koduotes.</translation>
    </message>
    <message>
        <source>“Trelvane” converts between legacy character encodings and modern UTF-8.</source>
        <translation>„Trelvane“ konvertuoja tekstus iš senųjų simbolių koduočių į šiuolaikinę UTF-8 ir atgal.</translation>
    </message>
    <message>
        <source>“Trelvane” converts between:</source>
        <translation>„Trelvane“ konvertuoja šias koduotes:</translation>
    </message>
    <message>
        <source>Online version of &quot;Trelvane&quot; (HTML5 + JavaScript) is available at the address:</source>
        <translation>Internetinė „Trelvane“ versija (HTML5 + JavaScript) pasiekiama adresu:</translation>
    </message>
    <message>
        <source>INI file location:</source>
        <translation>Nustatymų failo vieta:</translation>
    </message>
    <message>
        <source>%1/%2/%3</source>
        <comment>year/month/day</comment>
        <translation>%1-%2-%3</translation>
    </message>
    <message>
        <source>Trelvane compiled for %1 %2-bit, compilation date: %3, time: %4:%5</source>
        <translation>„Trelvane“ sukompiliuota %1 (%2 bitų) sistemai, kompiliavimo data: %3, laikas: %4:%5</translation>
    </message>
</context>
<context>
    <name>QAbstractFileIconProvider</name>
    <message>
        <source>Folder</source>
        <comment>All other platforms</comment>
        <translation>Aplankas</translation>
    </message>
    <message>
        <source>File Folder</source>
        <comment>Match Windows Explorer</comment>
        <translation>Failų aplankas</translation>
    </message>
    <message>
        <source>Shortcut</source>
        <comment>All other platforms</comment>
        <translation>Nuoroda</translation>
    </message>
    <message>
        <source>Drive</source>
        <translation>Diskas</translation>
    </message>
    <message>
        <source>File</source>
        <translation>Failas</translation>
    </message>
    <message>
        <source>Unknown</source>
        <translation>Nežinomas</translation>
    </message>
</context>
<context>
    <name>QGnomeTheme</name>
    <message>
        <source>&amp;OK</source>
        <translation>&amp;Gerai</translation>
    </message>
    <message>
        <source>&amp;Save</source>
        <translation>Į&amp;rašyti</translation>
    </message>
    <message>
        <source>&amp;Cancel</source>
        <translation>&amp;Atsisakyti</translation>
    </message>
    <message>
        <source>&amp;Close</source>
        <translation>&amp;Užverti</translation>
    </message>
    <message>
        <source>Close without Saving</source>
        <translation>Užverti neįrašius</translation>
    </message>
</context>
<context>
    <name>QLineEdit</name>
    <message>
        <source>&amp;Undo</source>
        <translation>&amp;Atšaukti</translation>
    </message>
    <message>
        <source>&amp;Redo</source>
        <translation>&amp;Grąžinti</translation>
    </message>
    <message>
        <source>Cu&amp;t</source>
        <translation>Iški&amp;rpti</translation>
    </message>
    <message>
        <source>&amp;Copy</source>
        <translation>&amp;Kopijuoti</translation>
    </message>
    <message>
        <source>&amp;Paste</source>
        <translation>Į&amp;dėti</translation>
    </message>
    <message>
        <source>Delete</source>
        <translation>Pašalinti</translation>
    </message>
    <message>
        <source>Select All</source>
        <translation>Pažymėti viską</translation>
    </message>
</context>
<context>
    <name>QPlatformTheme</name>
    <message>
        <source>OK</source>
        <translation>Gerai</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Atsisakyti</translation>
    </message>
    <message>
        <source>Open</source>
        <translation>Atverti</translation>
    </message>
    <message>
        <source>Save</source>
        <translation>Įrašyti</translation>
    </message>
    <message>
        <source>Save All</source>
        <translation>Įrašyti visus</translation>
    </message>
    <message>
        <source>&amp;Yes</source>
        <translation>&amp;Taip</translation>
    </message>
    <message>
        <source>Yes to &amp;All</source>
        <translation>Taip &amp;viskam</translation>
    </message>
    <message>
        <source>&amp;No</source>
        <translation>&amp;Ne</translation>
    </message>
    <message>
        <source>N&amp;o to All</source>
        <translation>N&amp;e viskam</translation>
    </message>
    <message>
        <source>Abort</source>
        <translation>Nutraukti</translation>
    </message>
    <message>
        <source>Retry</source>
        <translation>Kartoti</translation>
    </message>
    <message>
        <source>Ignore</source>
        <translation>Nepaisyti</translation>
    </message>
    <message>
        <source>Close</source>
        <translation>Užverti</translation>
    </message>
    <message>
        <source>Discard</source>
        <translation>Atmesti</translation>
    </message>
    <message>
        <source>Help</source>
        <translation>Žinynas</translation>
    </message>
    <message>
        <source>Apply</source>
        <translation>Pritaikyti</translation>
    </message>
    <message>
        <source>Reset</source>
        <translation>Atkurti</translation>
    </message>
    <message>
        <source>Restore Defaults</source>
        <translation>Atkurti numatytąsias reikšmes</translation>
    </message>
</context>
<context>
    <name>QShortcut</name>
    <message>
        <source>Ctrl</source>
        <translation>Ctrl</translation>
    </message>
    <message>
        <source>Shift</source>
        <translation>Shift</translation>
    </message>
    <message>
        <source>Alt</source>
        <translation>Alt</translation>
    </message>
    <message>
        <source>Del</source>
        <translation>Delete</translation>
    </message>
    <message>
        <source>Delete</source>
        <translation>Delete</translation>
    </message>
    <message>
        <source>Ins</source>
        <translation>Insert</translation>
    </message>
    <message>
        <source>Esc</source>
        <translation>Esc</translation>
    </message>
    <message>
        <source>Backspace</source>
        <translation>Backspace</translation>
    </message>
</context>
<context>
    <name>QWidgetTextControl</name>
    <message>
        <source>&amp;Undo</source>
        <translation>&amp;Atšaukti</translation>
    </message>
    <message>
        <source>&amp;Redo</source>
        <translation>&amp;Grąžinti</translation>
    </message>
    <message>
        <source>Cu&amp;t</source>
        <translation>Iški&amp;rpti</translation>
    </message>
    <message>
        <source>&amp;Copy</source>
        <translation>&amp;Kopijuoti</translation>
    </message>
    <message>
        <source>Copy &amp;Link Location</source>
        <translation>Kopijuoti &amp;saito adresą</translation>
    </message>
    <message>
        <source>&amp;Paste</source>
        <translation>Į&amp;dėti</translation>
    </message>
    <message>
        <source>Delete</source>
        <translation>Pašalinti</translation>
    </message>
    <message>
        <source>Select All</source>
        <translation>Pažymėti viską</translation>
    </message>
</context>
<context>
    <name>TTrelvaneForm</name>
    <message>
        <source>Pages</source>
        <translation>Kortelės</translation>
    </message>
    <message>
        <source>Single file</source>
        <translation>Vienas failas</translation>
    </message>
    <message>
        <source>&amp;Input filename</source>
        <translation>Įvesties &amp;failo vardas</translation>
    </message>
    <message>
        <source>O&amp;utput filename</source>
        <translation>Iš&amp;vesties failo vardas</translation>
    </message>
    <message>
        <source>Output file auto-&amp;naming</source>
        <translation>&amp;Automatinis išvesties failo vardas</translation>
    </message>
    <message>
        <source>Open output file &amp;after conversion</source>
        <translation>Atverti išvesties failą &amp;po konvertavimo</translation>
    </message>
    <message>
        <source>Convert all characters, not only the Lithuanian &amp;letters</source>
        <translation>Konvertuoti visus simbolius, ne tik lietuviškas &amp;raides</translation>
    </message>
    <message>
        <source>Line &amp;endings</source>
        <translation>&amp;Eilučių pabaigos</translation>
    </message>
    <message>
        <source>&amp;Open input file</source>
        <translation>A&amp;tverti įvesties failą</translation>
    </message>
    <message>
        <source>&amp;Convert</source>
        <translation>&amp;Konvertuoti</translation>
    </message>
    <message>
        <source>&amp;Select output file</source>
        <translation>Pa&amp;sirinkti išvesties failą</translation>
    </message>
    <message>
        <source>Batch convert</source>
        <translation>Paketinis konvertavimas</translation>
    </message>
    <message>
        <source>&amp;Input directory</source>
        <translation>Įvesties &amp;aplankas</translation>
    </message>
    <message>
        <source>O&amp;utput directory</source>
        <translation>Iš&amp;vesties aplankas</translation>
    </message>
    <message>
        <source>Include su&amp;bdirectories</source>
        <translation>Įtraukti &amp;poaplankius</translation>
    </message>
    <message>
        <source>Conversion progress</source>
        <translation>Konvertavimo eiga</translation>
    </message>
    <message>
        <source>0 %</source>
        <translation>0 %</translation>
    </message>
    <message>
        <source>File &amp;extensions for conversion (as for example: txt;c;h;  * means any extension)</source>
        <translation>Konvertuojamų failų p&amp;lėtiniai (pavyzdžiui: txt;c;h; * – bet kuris plėtinys)</translation>
    </message>
    <message>
        <source>S&amp;top</source>
        <translation>Sta&amp;bdyti</translation>
    </message>
    <message>
        <source>&amp;Start conversion</source>
        <translation>P&amp;radėti konvertavimą</translation>
    </message>
    <message>
        <source>Select i&amp;nput directory</source>
        <translation>Pa&amp;sirinkti įvesties aplanką</translation>
    </message>
    <message>
        <source>Select output &amp;directory</source>
        <translation>Pasirinkti išv&amp;esties aplanką</translation>
    </message>
    <message>
        <source>About</source>
        <translation>Apie</translation>
    </message>
    <message>
        <source>About Trelvane</source>
        <translation>Apie „Trelvane“</translation>
    </message>
    <message>
        <source>Version, charsets, web addresses and the location of the settings file</source>
        <translation>Versija, koduotės, interneto adresai ir nustatymų failo vieta</translation>
    </message>
    <message>
        <source>Input file c&amp;harset</source>
        <translation>Įvesties failo ko&amp;duotė</translation>
    </message>
    <message>
        <source>Output file cha&amp;rset</source>
        <translation>Išvesties failo kod&amp;uotė</translation>
    </message>
    <message>
        <source>Converted text</source>
        <translation>Konvertuotas tekstas</translation>
    </message>
    <message>
        <source>Preview of the output file after a conversion to UTF-8</source>
        <translation>Išvesties failo peržiūra po konvertavimo į UTF-8</translation>
    </message>
    <message>
        <source>Results</source>
        <translation>Rezultatai</translation>
    </message>
    <message>
        <source>Outcome of the last conversion: the detected charset, the number of replaced letters or of converted files</source>
        <translation>Paskiausio konvertavimo rezultatas: atpažinta koduotė, pakeistų raidžių arba konvertuotų failų skaičius</translation>
    </message>
</context>
<context>
    <name>WindowText</name>
    <message>
        <source>Autodetect Lithuanian charset</source>
        <translation>Automatiškai atpažinti lietuvišką koduotę</translation>
    </message>
    <message>
        <source>ASCII</source>
        <translation>ASCII</translation>
    </message>
    <message>
        <source>772 / Lithuanian Standard LST 1284:1993 (Lithuanian and Russian characters) ; 774 / Lithuanian Standard LST 1283:1993 (Lithuanian and English characters) ; 775 (Microsoft)</source>
        <translation>772 / Lietuvos standartas LST 1284:1993 (lietuviški ir rusiški simboliai); 774 / Lietuvos standartas LST 1283:1993 (lietuviški ir angliški simboliai); 775 (Microsoft)</translation>
    </message>
    <message>
        <source>770 / IBM Baltic / Lithuanian Standard RST 1095-89</source>
        <translation>770 / IBM Baltic / Lietuvos standartas RST 1095-89</translation>
    </message>
    <message>
        <source>771 / KBL / Baltic Amadeus (Lithuanian and Russian characters) ; 773 Lithuanian (mix of 771 and 775)</source>
        <translation>771 / KBL / Baltic Amadeus (lietuviški ir rusiški simboliai); 773 – lietuviška (771 ir 775 mišinys)</translation>
    </message>
    <message>
        <source>Windows-1257 / IBM Baltic RIM ; Latin-7 / ISO-8859-13</source>
        <translation>Windows-1257 / IBM Baltic RIM; Latin-7 / ISO-8859-13</translation>
    </message>
    <message>
        <source>Latin-4 / ISO-8859-4 ; Latin-6 / ISO-8859-10</source>
        <translation>Latin-4 / ISO-8859-4; Latin-6 / ISO-8859-10</translation>
    </message>
    <message>
        <source>UTF-8 BOM (byte order mark)</source>
        <translation>UTF-8 BOM (su baitų tvarkos žyme)</translation>
    </message>
    <message>
        <source>UTF-8</source>
        <translation>UTF-8</translation>
    </message>
    <message>
        <source>Autodetect Lithuanian charset (careful)</source>
        <translation>Automatiškai atpažinti lietuvišką koduotę (kruopščiai)</translation>
    </message>
    <message>
        <source>filename + _out + original file extention</source>
        <translation>failo vardas + _out + pradinis failo plėtinys</translation>
    </message>
    <message>
        <source>filename + _out.txt</source>
        <translation>failo vardas + _out.txt</translation>
    </message>
    <message>
        <source>Keep</source>
        <translation>Nekeisti</translation>
    </message>
    <message>
        <source>filename + .ffdata (ABBYY eFormFiller format)</source>
        <translation>failo vardas + .ffdata (ABBYY eFormFiller formatas)</translation>
    </message>
    <message>
        <source>Please select input file.</source>
        <translation>Pasirinkite įvesties failą.</translation>
    </message>
    <message>
        <source>Input file does not exist.<byte value="xd"/>
Please select another input file.</source>
        <translation>Tokio įvesties failo nėra.<byte value="xd"/>
Pasirinkite kitą įvesties failą.</translation>
    </message>
    <message>
        <source>Error: Unable to open input file:<byte value="xd"/>
%1</source>
        <translation>Klaida: nepavyko atverti įvesties failo:<byte value="xd"/>
%1</translation>
    </message>
    <message>
        <source>Error: Unable to write output file.</source>
        <translation>Klaida: nepavyko įrašyti išvesties failo.</translation>
    </message>
    <message>
        <source>Autodetected charset: %1</source>
        <translation>Atpažinta koduotė: %1</translation>
    </message>
    <message>
        <source>Input and output charsets are the same. Conversion skipped.</source>
        <translation>Įvesties ir išvesties koduotės sutampa, todėl konvertuoti nereikia.</translation>
    </message>
    <message>
        <source>Conversion completed.<byte value="xd"/>
Number of replaced letters: %1</source>
        <translation>Konvertavimas baigtas.<byte value="xd"/>
Pakeista raidžių: %1</translation>
    </message>
    <message>
        <source>Characters left out or changed: %1</source>
        <translation>Praleista arba pakeista simbolių: %1</translation>
    </message>
    <message>
        <source>The input looks like %1, not %2.</source>
        <translation>Panašu, kad įvesties failo koduotė yra %1, o ne %2.</translation>
    </message>
    <message>
        <source>Please select input file charset.</source>
        <translation>Pasirinkite įvesties failo koduotę.</translation>
    </message>
    <message>
        <source>Please select output file charset.</source>
        <translation>Pasirinkite išvesties failo koduotę.</translation>
    </message>
    <message>
        <source>[Preview cut: only the beginning of the output file is shown.]</source>
        <translation>[Peržiūra sutrumpinta: rodoma tik išvesties failo pradžia.]</translation>
    </message>
    <message>
        <source>All files (*.*)</source>
        <translation>Visi failai (*.*)</translation>
    </message>
    <message>
        <source>Text files (*.txt)</source>
        <translation>Tekstiniai failai (*.txt)</translation>
    </message>
    <message>
        <source>XML files (*.xml)</source>
        <translation>XML failai (*.xml)</translation>
    </message>
    <message>
        <source>ffdata files (*.ffdata)</source>
        <translation>ffdata failai (*.ffdata)</translation>
    </message>
    <message>
        <source>Please select input directory.</source>
        <translation>Pasirinkite įvesties aplanką.</translation>
    </message>
    <message>
        <source>Error: input directory<byte value="xd"/>
%1<byte value="xd"/>
does not exist</source>
        <translation>Klaida: nėra įvesties aplanko:<byte value="xd"/>
%1</translation>
    </message>
    <message>
        <source>Please select output directory.</source>
        <translation>Pasirinkite išvesties aplanką.</translation>
    </message>
    <message>
        <source>Output directory<byte value="xd"/>
%1<byte value="xd"/>
does not exist.<byte value="xd"/>
The directory will be created.</source>
        <translation>Išvesties aplanko nėra, jis bus sukurtas:<byte value="xd"/>
%1</translation>
    </message>
    <message>
        <source>Error: failed to create<byte value="xd"/>
%1<byte value="xd"/>
directory.</source>
        <translation>Klaida: nepavyko sukurti aplanko:<byte value="xd"/>
%1</translation>
    </message>
    <message>
        <source>0 %</source>
        <translation>0 %</translation>
    </message>
    <message>
        <source>Conversion progress: %1 % of &quot;%2&quot; extension files</source>
        <translation>Konvertavimo eiga: %1 % failų su plėtiniu „%2“</translation>
    </message>
    <message>
        <source>Conversion completed.<byte value="xd"/>
Number of converted files: %1</source>
        <translation>Konvertavimas baigtas.<byte value="xd"/>
Konvertuota failų: %1</translation>
    </message>
    <message>
        <source>Files with characters left out or changed: %1</source>
        <translation>Failų su praleistais arba pakeistais simboliais: %1</translation>
    </message>
    <message>
        <source>Number of failed files: %1</source>
        <translation>Nepavyko konvertuoti failų: %1</translation>
    </message>
    <message>
        <source>Line endings changed: %1</source>
        <translation>Pakeista eilučių pabaigų: %1</translation>
    </message>
    <message>
        <source>End-of-file mark (Ctrl+Z) removed.</source>
        <translation>Pašalinta failo pabaigos žymė (Ctrl+Z).</translation>
    </message>
    <message>
        <source>Error: the batch conversion stopped<byte value="xd"/>
%1</source>
        <translation>Klaida: paketinis konvertavimas nutrūko:<byte value="xd"/>
%1</translation>
    </message>
    <message>
        <source>Error: cannot read directory<byte value="xd"/>
%1<byte value="xd"/>
Its files are skipped.</source>
        <translation>Klaida: nepavyko perskaityti aplanko:<byte value="xd"/>
%1<byte value="xd"/>
Jo failai praleidžiami.</translation>
    </message>
    <message>
        <source>Error: cannot read directories<byte value="xd"/>
%1<byte value="xd"/>
and %2 more<byte value="xd"/>
Their files are skipped.</source>
        <translation>Klaida: nepavyko perskaityti aplankų:<byte value="xd"/>
%1<byte value="xd"/>
ir dar %2<byte value="xd"/>
Jų failai praleidžiami.</translation>
    </message>
    <message>
        <source>Error: cannot read directories<byte value="xd"/>
%1<byte value="xd"/>
Their files are skipped.</source>
        <translation>Klaida: nepavyko perskaityti aplankų:<byte value="xd"/>
%1<byte value="xd"/>
Jų failai praleidžiami.</translation>
    </message>
    <message>
        <source>Error: invalid file mask<byte value="xd"/>
%1<byte value="xd"/>
A &apos;[&apos; has no closing &apos;]&apos;.</source>
        <translation>Klaida: netinkama failų kaukė:<byte value="xd"/>
%1<byte value="xd"/>
Trūksta uždarančiojo skliausto „]“.</translation>
    </message>
    <message>
        <source>Error: the directory<byte value="xd"/>
%1<byte value="xd"/>
leads outside the output directory<byte value="xd"/>
%2<byte value="xd"/>
Its files are skipped.</source>
        <translation>Klaida: šis aplankas veda už išvesties aplanko ribų:<byte value="xd"/>
%1<byte value="xd"/>
Išvesties aplankas:<byte value="xd"/>
%2<byte value="xd"/>
Jo failai praleidžiami.</translation>
    </message>
    <message>
        <source>Error: the output path of<byte value="xd"/>
%1<byte value="xd"/>
lies outside the output directory; the file is skipped.</source>
        <translation>Klaida: šio failo išvesties kelias yra už išvesties aplanko ribų, todėl failas praleidžiamas:<byte value="xd"/>
%1</translation>
    </message>
    <message>
        <source>Conversion completed.<byte value="xd"/>
Number of converted files: %1<byte value="xd"/>
Number of skipped files: %2<byte value="xd"/>
%3</source>
        <translation>Konvertavimas baigtas.<byte value="xd"/>
Konvertuota failų: %1<byte value="xd"/>
Praleista failų: %2<byte value="xd"/>
%3</translation>
    </message>
    <message>
        <source>No such file or directory</source>
        <translation>Tokio failo ar aplanko nėra</translation>
    </message>
    <message>
        <source>Permission denied</source>
        <translation>Prieiga uždrausta</translation>
    </message>
    <message>
        <source>Operation not permitted</source>
        <translation>Veiksmas neleidžiamas</translation>
    </message>
    <message>
        <source>No space left on device</source>
        <translation>Įrenginyje nebeliko vietos</translation>
    </message>
    <message>
        <source>Is a directory</source>
        <translation>Tai aplankas</translation>
    </message>
    <message>
        <source>Not a directory</source>
        <translation>Tai ne aplankas</translation>
    </message>
    <message>
        <source>File exists</source>
        <translation>Failas jau yra</translation>
    </message>
    <message>
        <source>Read-only file system</source>
        <translation>Failų sistema skirta tik skaityti</translation>
    </message>
    <message>
        <source>File name too long</source>
        <translation>Per ilgas failo vardas</translation>
    </message>
    <message>
        <source>Too many open files</source>
        <translation>Atverta per daug failų</translation>
    </message>
    <message>
        <source>Too many levels of symbolic links</source>
        <translation>Per daug simbolinių nuorodų lygmenų</translation>
    </message>
    <message>
        <source>File too large</source>
        <translation>Per didelis failas</translation>
    </message>
    <message>
        <source>Input/output error</source>
        <translation>Įvesties ir išvesties klaida</translation>
    </message>
    <message>
        <source>Cannot allocate memory</source>
        <translation>Nepakanka atminties</translation>
    </message>
    <message>
        <source>unknown error</source>
        <translation>nežinoma klaida</translation>
    </message>
    <message>
        <source>Number of skipped files: %1<byte value="xd"/>
%2</source>
        <translation>Praleista failų: %1<byte value="xd"/>
%2</translation>
    </message>
    <message>
        <source>Number of refused files: %1</source>
        <translation>Atsisakyta konvertuoti failų: %1</translation>
    </message>
    <message>
        <source>(unprintable path)</source>
        <translation>(kelio negalima parodyti)</translation>
    </message>
    <message>
        <source>Error: The output is not a regular file:<byte value="xd"/>
%1</source>
        <translation>Klaida: išvestis nėra paprastas failas:<byte value="xd"/>
%1</translation>
    </message>
    <message>
        <source>Error: Unknown charset.</source>
        <translation>Klaida: nežinoma koduotė.</translation>
    </message>
    <message>
        <source>Error: Unable to read input file:<byte value="xd"/>
%1</source>
        <translation>Klaida: nepavyko perskaityti įvesties failo:<byte value="xd"/>
%1</translation>
    </message>
    <message>
        <source>Error: Unable to write output file.<byte value="xd"/>
%1</source>
        <translation>Klaida: nepavyko įrašyti išvesties failo.<byte value="xd"/>
%1</translation>
    </message>
    <message>
        <source>Reason: %1</source>
        <translation>Priežastis: %1</translation>
    </message>
    <message>
        <source>The input was copied unchanged.</source>
        <translation>Įvesties failas nukopijuotas nepakeistas.</translation>
    </message>
    <message>
        <source>The file was left unchanged.</source>
        <translation>Failas paliktas nepakeistas.</translation>
    </message>
    <message>
        <source>1 character left out or changed (first at byte %1)</source>
        <translation>Praleistas arba pakeistas 1 simbolis (ties baitu %1)</translation>
    </message>
    <message>
        <source>%1 characters left out or changed (first at byte %2)</source>
        <translation>Praleista arba pakeista simbolių: %1 (pirmasis ties baitu %2)</translation>
    </message>
    <message>
        <source>Refused, nothing was written: The input looks like %1, not %2.</source>
        <translation>Atsisakyta, nieko neįrašyta: panašu, kad įvesties failo koduotė yra %1, o ne %2.</translation>
    </message>
    <message>
        <source>Refused, nothing was written: 1 character would be left out or changed (first at byte %1).</source>
        <translation>Atsisakyta, nieko neįrašyta: būtų praleistas arba pakeistas 1 simbolis (ties baitu %1).</translation>
    </message>
    <message>
        <source>Refused, nothing was written: %1 characters would be left out or changed (first at byte %2).</source>
        <translation>Atsisakyta, nieko neįrašyta: būtų praleista arba pakeista simbolių: %1 (pirmasis ties baitu %2).</translation>
    </message>
    <message>
        <source>Refused, nothing was written: 1 character would be left out or changed (first at byte %1). The input looks like %2, not %3.</source>
        <translation>Atsisakyta, nieko neįrašyta: būtų praleistas arba pakeistas 1 simbolis (ties baitu %1). Panašu, kad įvesties failo koduotė yra %2, o ne %3.</translation>
    </message>
    <message>
        <source>Refused, nothing was written: %1 characters would be left out or changed (first at byte %2). The input looks like %3, not %4.</source>
        <translation>Atsisakyta, nieko neįrašyta: būtų praleista arba pakeista simbolių: %1 (pirmasis ties baitu %2). Panašu, kad įvesties failo koduotė yra %3, o ne %4.</translation>
    </message>
    <message>
        <source>%1 to %2, replaced letters: %3</source>
        <translation>%1 į %2, pakeista raidžių: %3</translation>
    </message>
    <message>
        <source>%1 (detected) to %2, replaced letters: %3</source>
        <translation>%1 (atpažinta) į %2, pakeista raidžių: %3</translation>
    </message>
    <message>
        <source>already %1, left unchanged</source>
        <translation>jau %1, paliktas nepakeistas</translation>
    </message>
    <message>
        <source>already %1 (detected), left unchanged</source>
        <translation>jau %1 (atpažinta), paliktas nepakeistas</translation>
    </message>
    <message>
        <source>cannot make a backup: %1; the file is unchanged</source>
        <translation>nepavyko padaryti atsarginės kopijos: %1; failas nepakeistas</translation>
    </message>
    <message>
        <source>cannot read: %1</source>
        <translation>nepavyko perskaityti: %1</translation>
    </message>
    <message>
        <source>cannot write: %1; the file is unchanged</source>
        <translation>nepavyko įrašyti: %1; failas nepakeistas</translation>
    </message>
    <message>
        <source>not a regular file; only regular files are converted in place</source>
        <translation>ne paprastas failas; vietoje konvertuojami tik paprasti failai</translation>
    </message>
    <message>
        <source>Select input directory</source>
        <translation>Pasirinkite įvesties aplanką</translation>
    </message>
    <message>
        <source>Select output directory</source>
        <translation>Pasirinkite išvesties aplanką</translation>
    </message>
    <message>
        <source>Warning</source>
        <translation>Įspėjimas</translation>
    </message>
    <message>
        <source>Error</source>
        <translation>Klaida</translation>
    </message>
    <message>
        <source>Information</source>
        <translation>Informacija</translation>
    </message>
    <message>
        <source>Confirmation</source>
        <translation>Patvirtinimas</translation>
    </message>
    <message>
        <source>extension &quot;%1&quot; has a &apos;[&apos; without a closing &apos;]&apos;</source>
        <translation>plėtinyje „%1“ trūksta uždarančiojo skliausto „]“</translation>
    </message>
    <message>
        <source>Error: extension &quot;%1&quot; has a &apos;[&apos; without a closing &apos;]&apos;</source>
        <translation>Klaida: plėtinyje „%1“ trūksta uždarančiojo skliausto „]“</translation>
    </message>
    <message>
        <source>Error: cannot read directory<byte value="xd"/>
%1<byte value="xd"/>
Reason: %2<byte value="xd"/>
Its files are skipped.</source>
        <translation>Klaida: nepavyko perskaityti aplanko:<byte value="xd"/>
%1<byte value="xd"/>
Priežastis: %2<byte value="xd"/>
Jo failai praleidžiami.</translation>
    </message>
    <message>
        <source>Number of files to convert: %1</source>
        <translation>Konvertuotinų failų: %1</translation>
    </message>
</context>
</TS>
