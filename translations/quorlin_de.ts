<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="de">
<context>
    <name>Autostart</name>
    <message>
        <source>Cannot remove the autostart entry &apos;%1&apos;: %2</source>
        <translation>Der Autostart-Eintrag „%1“ lässt sich nicht entfernen: %2</translation>
    </message>
    <message>
        <source>Cannot make the autostart folder &apos;%1&apos;</source>
        <translation>Der Autostart-Ordner „%1“ lässt sich nicht anlegen</translation>
    </message>
    <message>
        <source>Cannot write the autostart entry &apos;%1&apos;: %2</source>
        <translation>Der Autostart-Eintrag „%1“ lässt sich nicht schreiben: %2</translation>
    </message>
</context>
<context>
    <name>CommandLine</name>
    <message>
        <source>Unknown format &apos;%1&apos;: use %2.</source>
        <translation>Unbekanntes Format „%1“: möglich sind %2.</translation>
    </message>
    <message>
        <source>Unknown reader &apos;%1&apos;: use browser or auto.</source>
        <translation>Unbekannte Leseart „%1“: möglich sind browser oder auto.</translation>
    </message>
    <message>
        <source>No keyword given.</source>
        <translation>Kein Suchbegriff angegeben.</translation>
    </message>
    <message>
        <source>--deep needs a site.</source>
        <translation>--deep braucht eine Website.</translation>
    </message>
    <message>
        <source>watch %1 takes no --%2.</source>
        <translation>watch %1 kennt kein --%2.</translation>
    </message>
    <message>
        <source>watch list takes no name.</source>
        <translation>watch list nimmt keinen Namen.</translation>
    </message>
    <message>
        <source>watch add needs a name and keywords.</source>
        <translation>watch add braucht einen Namen und Suchbegriffe.</translation>
    </message>
    <message>
        <source>A watch needs a name.</source>
        <translation>Eine Beobachtung braucht einen Namen.</translation>
    </message>
    <message>
        <source>Unknown interval &apos;%1&apos;: give 15m to 24h, as 30m, 2h or 1h30m.</source>
        <translation>Unbekannter Abstand „%1“: 15m bis 24h angeben, etwa 30m, 2h oder 1h30m.</translation>
    </message>
    <message>
        <source>watch %1 takes one name; quote a name with spaces.</source>
        <translation>watch %1 nimmt einen Namen; einen Namen mit Leerzeichen in Anführungszeichen setzen.</translation>
    </message>
    <message>
        <source>watch remove needs the name of a watch.</source>
        <translation>watch remove braucht den Namen einer Beobachtung.</translation>
    </message>
    <message>
        <source>quorlin search [--and] [--deep SITE] [--new-only] [--format text|csv|json] [--reader browser|auto]
               KEYWORD [KEYWORD]
  Searches the sites of the site table (those marked for search), or deep-searches SITE,
  and lists each matching link: caption, address, site and whether it is new. The results
  are kept in the history, as a search in the window keeps them.
  --and           both keywords must occur (the default: either)
  --deep SITE     deep-search this site instead
  --new-only      list only results no earlier search of these keywords listed
  --format F      text (tab-separated lines), csv (as the window saves it) or json
                  (one object per line)
  --reader R      browser (every page in the browser) or auto (a page without the browser
                  where that gives the same read); the default is the setting&apos;s
</source>
        <translation>quorlin search [--and] [--deep WEBSITE] [--new-only] [--format text|csv|json] [--reader browser|auto]
               SUCHBEGRIFF [SUCHBEGRIFF]
  Durchsucht die Websites der Website-Liste (die zur Suche markierten) oder durchsucht WEBSITE
  in der Tiefe und listet jeden passenden Link: Titel, Adresse, Website und ob er neu ist. Die
  Ergebnisse werden im Verlauf behalten, wie bei einer Suche im Fenster.
  --and           beide Suchbegriffe müssen vorkommen (sonst: einer von beiden)
  --deep WEBSITE  stattdessen diese Website in der Tiefe durchsuchen
  --new-only      nur Ergebnisse listen, die keine frühere Suche dieser Begriffe gelistet hat
  --format F      text (durch Tabulatoren getrennte Zeilen), csv (wie das Fenster speichert)
                  oder json (ein Objekt je Zeile)
  --reader R      browser (jede Seite im Browser) oder auto (eine Seite ohne den Browser, wo
                  das dasselbe ergibt); ohne Angabe gilt die Einstellung
</translation>
    </message>
    <message>
        <source>Exit status: 0 when something was listed (something new for --new-only and watch run),
1 when nothing was, 2 on an error.
</source>
        <translation>Rückgabewert: 0, wenn etwas gelistet wurde (etwas Neues bei --new-only und watch run),
1, wenn nichts, 2 bei einem Fehler.
</translation>
    </message>
    <message>
        <source>Usage: </source>
        <translation>Aufruf: </translation>
    </message>
    <message>
        <source>Usage: quorlin [--tray]
  Opens the window; with --tray, only the tray icon while watches are kept.
quorlin --help | --version

</source>
        <translation>Aufruf: quorlin [--tray]
  Öffnet das Fenster; mit --tray nur das Symbol im Infobereich, solange es Beobachtungen gibt.
quorlin --help | --version

</translation>
    </message>
    <message>
        <source>Try &apos;quorlin --help&apos;.</source>
        <translation>Siehe „quorlin --help“.</translation>
    </message>
    <message>
        <source>--every %1 is too often: a watch runs at least 15 minutes apart.</source>
        <translation>--every %1 ist zu oft: eine Beobachtung läuft höchstens alle 15 Minuten.</translation>
    </message>
    <message>
        <source>--every %1 is too seldom: a watch runs at least once in 24 hours.</source>
        <translation>--every %1 ist zu selten: eine Beobachtung läuft mindestens einmal in 24 Stunden.</translation>
    </message>
    <message>
        <source>%1, %2 or %3</source>
        <translation>%1, %2 oder %3</translation>
    </message>
    <message>
        <source>%1 or %2</source>
        <translation>%1 oder %2</translation>
    </message>
    <message>
        <source>--%1 and --no-%1 say opposite things.</source>
        <translation>--%1 und --no-%1 sagen das Gegenteil.</translation>
    </message>
    <message>
        <source>&apos;%1&apos; is not a row: give a number from 1 to %2.</source>
        <translation>„%1“ ist keine Zeile: eine Zahl von 1 bis %2 angeben.</translation>
    </message>
    <message>
        <source>Which site command: list, set, clear, export or import?</source>
        <translation>Welcher site-Befehl: list, set, clear, export oder import?</translation>
    </message>
    <message>
        <source>site %1 does not take these arguments; see &apos;quorlin site --help&apos;.</source>
        <translation>site %1 nimmt diese Argumente nicht; siehe „quorlin site --help“.</translation>
    </message>
    <message>
        <source>Unknown site command &apos;%1&apos;: use list, set, clear, export or import.</source>
        <translation>Unbekannter site-Befehl „%1“: möglich sind list, set, clear, export oder import.</translation>
    </message>
    <message>
        <source>quorlin site list [--format text|json]
quorlin site set N URL [--search|--no-search] [--forum|--no-forum] [--all-links|--no-all-links]
quorlin site clear N
quorlin site export [--format text|opml]
quorlin site import FILE
  The site table&apos;s fifteen rows, as the Input URLs dialog edits them. &apos;set&apos; checks the
  address as the dialog does; a flag not given keeps its value (a row that was empty is
  searched). &apos;import&apos; adds the sites of a file of lines (an address, then &apos;forum&apos;,
  &apos;no-search&apos; or &apos;all-links&apos;) or of an OPML outline, as &apos;export&apos; writes them, to the
  empty rows; FILE &apos;-&apos; is standard input.
</source>
        <translation>quorlin site list [--format text|json]
quorlin site set N URL [--search|--no-search] [--forum|--no-forum] [--all-links|--no-all-links]
quorlin site clear N
quorlin site export [--format text|opml]
quorlin site import DATEI
  Die fünfzehn Zeilen der Website-Liste, wie der Dialog „Adressen eingeben“ sie bearbeitet.
  „set“ prüft die Adresse wie der Dialog; eine nicht angegebene Markierung behält ihren Wert
  (eine leere Zeile wird durchsucht). „import“ trägt die Websites einer Datei aus Zeilen (eine
  Adresse, dann „forum“, „no-search“ oder „all-links“) oder einer OPML-Gliederung, wie
  „export“ sie schreibt, in die leeren Zeilen ein; DATEI „-“ ist die Standardeingabe.
</translation>
    </message>
    <message>
        <source>No address given: &apos;site clear %1&apos; empties the row.</source>
        <translation>Keine Adresse angegeben: „site clear %1“ leert die Zeile.</translation>
    </message>
    <message>
        <source>Same address as row %1.</source>
        <translation>Dieselbe Adresse wie Zeile %1.</translation>
    </message>
    <message>
        <source>Cannot read &apos;%1&apos;: %2.</source>
        <translation>„%1“ lässt sich nicht lesen: %2.</translation>
    </message>
    <message>
        <source>&apos;%1&apos; is too large for a list of sites.</source>
        <translation>„%1“ ist zu groß für eine Liste von Websites.</translation>
    </message>
    <message>
        <source>The sites do not fit in the %1 rows of the table; nothing was imported.</source>
        <translation>Die Websites passen nicht in die %1 Zeilen der Liste; nichts wurde eingetragen.</translation>
    </message>
    <message>
        <source>Sites imported: %1; already in the table: %2.</source>
        <translation>Eingetragene Websites: %1; schon in der Liste: %2.</translation>
    </message>
    <message>
        <source>Which watch command: list, add, remove, run or test?</source>
        <translation>Welcher watch-Befehl: list, add, remove, run oder test?</translation>
    </message>
    <message>
        <source>Unknown channel in &apos;%1&apos;: use desktop, email, webhook or feed.</source>
        <translation>Unbekannter Weg in „%1“: möglich sind desktop, email, webhook oder feed.</translation>
    </message>
    <message>
        <source>Give the secret one way: --secret-env or --secret-stdin.</source>
        <translation>Das Geheimnis auf einem Weg angeben: --secret-env oder --secret-stdin.</translation>
    </message>
    <message>
        <source>watch test needs the name of a watch.</source>
        <translation>watch test braucht den Namen einer Beobachtung.</translation>
    </message>
    <message>
        <source>Unknown watch command &apos;%1&apos;: use list, add, remove, run or test.</source>
        <translation>Unbekannter watch-Befehl „%1“: möglich sind list, add, remove, run oder test.</translation>
    </message>
    <message>
        <source>Which mail command: set or show?</source>
        <translation>Welcher mail-Befehl: set oder show?</translation>
    </message>
    <message>
        <source>Unknown mail command &apos;%1&apos;: use set or show.</source>
        <translation>Unbekannter mail-Befehl „%1“: möglich sind set oder show.</translation>
    </message>
    <message>
        <source>--server needs smtps://host:465 or smtp://host:587 (STARTTLS).</source>
        <translation>--server braucht smtps://host:465 oder smtp://host:587 (STARTTLS).</translation>
    </message>
    <message>
        <source>mail set needs --server with a host, --from and --to.</source>
        <translation>mail set braucht --server mit einem Server, --from und --to.</translation>
    </message>
    <message>
        <source>Give the password one way: --password-env or --password-stdin.</source>
        <translation>Das Passwort auf einem Weg angeben: --password-env oder --password-stdin.</translation>
    </message>
    <message>
        <source>Unknown command &apos;%1&apos;: use search, watch, site or mail.</source>
        <translation>Unbekannter Befehl „%1“: möglich sind search, watch, site oder mail.</translation>
    </message>
    <message>
        <source>quorlin watch list [--format text|json]
quorlin watch add [--and] [--deep SITE] [--every INTERVAL] [--notify CHANNELS]
                  [--feed PATH] [--webhook URL [--secret-env VAR|--secret-stdin]]
                  NAME KEYWORD [KEYWORD]
quorlin watch remove NAME
quorlin watch test NAME
quorlin watch run [--reader browser|auto] [--format text|json] [NAME]
  Watches are searches that run on their own while Quorlin runs. &apos;run&apos; runs them (or the
  named one) now, one after another, notifies the desktop of new results and exits.
  With --format, it lists the new results (caption, address, site, watch) and says how
  each watch ended on standard error.
  --every INTERVAL  15m to 24h, as 30m, 2h or 1h30m (the default: 1h)
  --notify CHANNELS where the news goes: desktop, email, webhook, feed, comma-separated
                    (the default: desktop); &apos;test&apos; sends a test to each of them
  --feed PATH       the Atom file the feed channel replaces
  --webhook URL     where the webhook channel posts; its secret from the variable
                    named, or standard input, kept in the secret service
</source>
        <translation>quorlin watch list [--format text|json]
quorlin watch add [--and] [--deep WEBSITE] [--every ABSTAND] [--notify WEGE]
                  [--feed PFAD] [--webhook URL [--secret-env VARIABLE|--secret-stdin]]
                  NAME SUCHBEGRIFF [SUCHBEGRIFF]
quorlin watch remove NAME
quorlin watch test NAME
quorlin watch run [--reader browser|auto] [--format text|json] [NAME]
  Beobachtungen sind Suchen, die von selbst laufen, solange Quorlin läuft. „run“ führt sie
  (oder die genannte) jetzt aus, eine nach der anderen, meldet neue Ergebnisse dem Desktop und
  endet. Mit --format listet es die neuen Ergebnisse (Titel, Adresse, Website, Beobachtung)
  und nennt auf der Standardfehlerausgabe, wie jede Beobachtung endete.
  --every ABSTAND  15m bis 24h, etwa 30m, 2h oder 1h30m (ohne Angabe: 1h)
  --notify WEGE    wohin die Neuigkeiten gehen: desktop, email, webhook, feed, durch Komma
                   getrennt (ohne Angabe: desktop); „test“ schickt jedem einen Test
  --feed PFAD      die Atom-Datei, die der Weg feed ersetzt
  --webhook URL    wohin der Weg webhook sendet; sein Geheimnis aus der genannten Variablen
                   oder der Standardeingabe, im Schlüsselbund des Desktops verwahrt
</translation>
    </message>
    <message>
        <source>quorlin mail set --server URL --from ADDRESS --to ADDRESSES [--user USER] [--ca-file FILE]
                 [--password-env VAR|--password-stdin]
quorlin mail show
  The mail account the email channel sends through: smtps://host:465 (TLS) or
  smtp://host:587 (STARTTLS, never in the clear). The password is kept in the secret
  service, never in the settings file.
</source>
        <translation>quorlin mail set --server URL --from ADRESSE --to ADRESSEN [--user NUTZER] [--ca-file DATEI]
                 [--password-env VARIABLE|--password-stdin]
quorlin mail show
  Das Mailkonto, über das der Weg email sendet: smtps://host:465 (TLS) oder
  smtp://host:587 (STARTTLS, nie unverschlüsselt). Das Passwort wird im Schlüsselbund des
  Desktops verwahrt, nie in der Einstellungsdatei.
</translation>
    </message>
    <message>
        <source>The variable %1 is not set.</source>
        <translation>Die Variable %1 ist nicht gesetzt.</translation>
    </message>
    <message>
        <source>The watch tells only the desktop: there is nothing to test.</source>
        <translation>Die Beobachtung meldet nur dem Desktop: es gibt nichts zu testen.</translation>
    </message>
    <message>
        <source>No answer from the channels in time.</source>
        <translation>Keine rechtzeitige Antwort der Wege.</translation>
    </message>
    <message>
        <source>A test went to: %1</source>
        <translation>Ein Test ging an: %1</translation>
    </message>
    <message>
        <source>The mail account is set.</source>
        <translation>Das Mailkonto ist eingerichtet.</translation>
    </message>
</context>
<context>
    <name>MailDelivery</name>
    <message>
        <source>The mail server %1 refused the login of %2: check the user name and the password.</source>
        <translation>Der Mailserver %1 hat die Anmeldung von %2 abgelehnt: Benutzername und Passwort prüfen.</translation>
    </message>
    <message>
        <source>The certificate of the mail server %1 could not be verified, so nothing was sent: the server may not be the one it claims to be. A server on a private certificate authority needs that authority&apos;s certificate file.</source>
        <translation>Das Zertifikat des Mailservers %1 ließ sich nicht prüfen, daher wurde nichts gesendet: Der Server ist womöglich nicht der, der er zu sein vorgibt. Ein Server mit einer eigenen Zertifizierungsstelle braucht deren Zertifikatsdatei.</translation>
    </message>
    <message>
        <source>The certificate file %1 could not be read.</source>
        <translation>Die Zertifikatsdatei %1 ließ sich nicht lesen.</translation>
    </message>
    <message>
        <source>The mail server %1 offers no encrypted connection, so nothing was sent.</source>
        <translation>Der Mailserver %1 bietet keine verschlüsselte Verbindung an, daher wurde nichts gesendet.</translation>
    </message>
    <message>
        <source>The mail server %1 could not be found.</source>
        <translation>Der Mailserver %1 wurde nicht gefunden.</translation>
    </message>
    <message>
        <source>The mail server %1 could not be reached.</source>
        <translation>Der Mailserver %1 ist nicht erreichbar.</translation>
    </message>
    <message>
        <source>The mail server %1 did not answer in time.</source>
        <translation>Der Mailserver %1 hat nicht rechtzeitig geantwortet.</translation>
    </message>
    <message>
        <source>The mail server %1 refused a recipient of %2.</source>
        <translation>Der Mailserver %1 hat einen Empfänger aus %2 abgelehnt.</translation>
    </message>
    <message>
        <source>The mail server %1 refused the sender %2.</source>
        <translation>Der Mailserver %1 hat den Absender %2 abgelehnt.</translation>
    </message>
    <message>
        <source>The connection to the mail server %1 broke off.</source>
        <translation>Die Verbindung zum Mailserver %1 ist abgebrochen.</translation>
    </message>
    <message>
        <source>The mail could not be sent through %1.</source>
        <translation>Die E-Mail ließ sich nicht über %1 senden.</translation>
    </message>
    <message>
        <source>The mail server address %1 is not an smtp:// or smtps:// address.</source>
        <translation>Die Mailserver-Adresse %1 ist keine smtp://- oder smtps://-Adresse.</translation>
    </message>
    <message>
        <source>The sender %1 is not an e-mail address.</source>
        <translation>Der Absender %1 ist keine E-Mail-Adresse.</translation>
    </message>
    <message>
        <source>No recipient is given.</source>
        <translation>Es ist kein Empfänger angegeben.</translation>
    </message>
    <message>
        <source>The recipient %1 is not an e-mail address.</source>
        <translation>Der Empfänger %1 ist keine E-Mail-Adresse.</translation>
    </message>
</context>
<context>
    <name>MailMessage</name>
    <message>
        <source>New results for %1: %2</source>
        <translation>Neue Ergebnisse für %1: %2</translation>
    </message>
    <message>
        <source>New results of the watch &quot;%1&quot; for &quot;%2&quot;: %3.</source>
        <translation>Neue Ergebnisse der Beobachtung „%1“ für „%2“: %3.</translation>
    </message>
    <message>
        <source>Site: %1</source>
        <translation>Website: %1</translation>
    </message>
</context>
<context>
    <name>ReadingStore</name>
    <message>
        <source>What the document reader keeps in %1 %2: %3.</source>
        <translation>Was der Dokumentleser in %1 behält, %2: %3.</translation>
    </message>
    <message>
        <source>could not be opened</source>
        <translation>ließ sich nicht öffnen</translation>
    </message>
    <message>
        <source>the SQLite driver of Qt SQL is not installed</source>
        <translation>der SQLite-Treiber von Qt SQL ist nicht installiert</translation>
    </message>
    <message>
        <source>its folder could not be made</source>
        <translation>sein Ordner ließ sich nicht anlegen</translation>
    </message>
    <message>
        <source>could not be read</source>
        <translation>ließ sich nicht lesen</translation>
    </message>
    <message>
        <source>could not be written</source>
        <translation>ließ sich nicht schreiben</translation>
    </message>
</context>
<context>
    <name>ResultExport</name>
    <message>
        <source>The results could not be saved to &apos;%1&apos;: %2.</source>
        <translation>Die Ergebnisse ließen sich nicht in „%1“ speichern: %2.</translation>
    </message>
</context>
<context>
    <name>ResultHistory</name>
    <message>
        <source>could not be opened</source>
        <translation>ließ sich nicht öffnen</translation>
    </message>
    <message>
        <source>could not be read</source>
        <translation>ließ sich nicht lesen</translation>
    </message>
    <message>
        <source>could not be written</source>
        <translation>ließ sich nicht schreiben</translation>
    </message>
    <message>
        <source>it is a folder, not a file</source>
        <translation>es ist ein Ordner, keine Datei</translation>
    </message>
    <message>
        <source>its folder does not exist</source>
        <translation>sein Ordner existiert nicht</translation>
    </message>
    <message>
        <source>the file is read-only</source>
        <translation>die Datei ist schreibgeschützt</translation>
    </message>
    <message>
        <source>its folder is read-only</source>
        <translation>sein Ordner ist schreibgeschützt</translation>
    </message>
    <message>
        <source>disk full</source>
        <translation>Datenträger voll</translation>
    </message>
    <message>
        <source>disk I/O error</source>
        <translation>Ein-/Ausgabefehler des Datenträgers</translation>
    </message>
    <message>
        <source>another program is using it</source>
        <translation>ein anderes Programm benutzt sie</translation>
    </message>
    <message>
        <source>it is damaged</source>
        <translation>sie ist beschädigt</translation>
    </message>
    <message>
        <source>it is not a database</source>
        <translation>sie ist keine Datenbank</translation>
    </message>
    <message>
        <source>unknown error</source>
        <translation>unbekannter Fehler</translation>
    </message>
    <message>
        <source>The search history %1 %2 (%3): new results are not marked.</source>
        <translation>Der Suchverlauf %1 %2 (%3): neue Ergebnisse werden nicht markiert.</translation>
    </message>
    <message>
        <source>its folder could not be made</source>
        <translation>sein Ordner ließ sich nicht anlegen</translation>
    </message>
    <message>
        <source>it is not a search history</source>
        <translation>sie ist kein Suchverlauf</translation>
    </message>
    <message>
        <source>the SQLite driver of Qt SQL is not installed</source>
        <translation>der SQLite-Treiber von Qt SQL ist nicht installiert</translation>
    </message>
    <message>
        <source>is damaged and could not be moved aside</source>
        <translation>ist beschädigt und ließ sich nicht beiseitelegen</translation>
    </message>
    <message>
        <source>The search history %1 was damaged; it was moved to %2 and a new one was started.</source>
        <translation>Der Suchverlauf %1 war beschädigt; er wurde nach %2 verschoben und ein neuer begonnen.</translation>
    </message>
</context>
<context>
    <name>RunSentences</name>
    <message>
        <source>Searching </source>
        <translation>Durchsuche </translation>
    </message>
    <message>
        <source>Done.</source>
        <translation>Fertig.</translation>
    </message>
    <message>
        <source>Ended %1: %2</source>
        <translation>%1 beendet: %2</translation>
    </message>
    <message>
        <source>it was still busy when its time ran out</source>
        <translation>sie arbeitete noch, als ihre Zeit ablief</translation>
    </message>
    <message>
        <source>its document was too large to read</source>
        <translation>ihr Dokument war zu groß zum Lesen</translation>
    </message>
    <message>
        <source>it took too much memory</source>
        <translation>sie brauchte zu viel Speicher</translation>
    </message>
    <message>
        <source>the pages together took too much memory and it was the largest</source>
        <translation>die Seiten zusammen brauchten zu viel Speicher, und sie war die größte</translation>
    </message>
    <message>
        <source>it did not answer a read in time</source>
        <translation>sie beantwortete eine Leseanfrage nicht rechtzeitig</translation>
    </message>
    <message>
        <source>Watch “%1”: %2</source>
        <translation>Beobachtung „%1“: %2</translation>
    </message>
    <message>
        <source>%1 new of %2</source>
        <translation>%1 neu von %2</translation>
    </message>
    <message>
        <source>A search is running; it must end or be stopped before another starts.</source>
        <translation>Eine Suche läuft; sie muss enden oder angehalten werden, bevor eine andere beginnt.</translation>
    </message>
    <message>
        <source>There is no keyword to search for.</source>
        <translation>Es gibt keinen Suchbegriff.</translation>
    </message>
    <message>
        <source>There is no site to search.</source>
        <translation>Es gibt keine Website zum Durchsuchen.</translation>
    </message>
    <message>
        <source>Quorlin is closing.</source>
        <translation>Quorlin wird beendet.</translation>
    </message>
    <message>
        <source>A search looks for one keyword or two; ignored: %1.</source>
        <translation>Eine Suche sucht nach einem oder zwei Begriffen; übergangen: %1.</translation>
    </message>
    <message>
        <source>AND needs two keywords; searching for “%1” alone.</source>
        <translation>UND braucht zwei Suchbegriffe; gesucht wird nur nach „%1“.</translation>
    </message>
    <message>
        <source>%1 could not be loaded.</source>
        <translation>%1 ließ sich nicht laden.</translation>
    </message>
    <message>
        <source>None of the %1 sites could be loaded.</source>
        <translation>Keine der %1 Websites ließ sich laden.</translation>
    </message>
    <message>
        <source>There is no watch named &quot;%1&quot;.</source>
        <translation>Es gibt keine Beobachtung namens „%1“.</translation>
    </message>
    <message>
        <source>There is already a watch named &quot;%1&quot;.</source>
        <translation>Es gibt schon eine Beobachtung namens „%1“.</translation>
    </message>
    <message>
        <source>never run</source>
        <translation>nie gelaufen</translation>
    </message>
    <message>
        <source>stopped, %1</source>
        <translation>angehalten, %1</translation>
    </message>
    <message>
        <source>failed: %1</source>
        <translation>fehlgeschlagen: %1</translation>
    </message>
    <message>
        <source>Done, %1 found</source>
        <translation>Fertig, %1 gefunden</translation>
    </message>
    <message>
        <source>Stopped</source>
        <translation>Angehalten</translation>
    </message>
    <message>
        <source>Failed: %1</source>
        <translation>Fehlgeschlagen: %1</translation>
    </message>
    <message>
        <source>%1 new for %2</source>
        <translation>%1 neu für %2</translation>
    </message>
    <message>
        <source>AND</source>
        <translation>UND</translation>
    </message>
    <message>
        <source>OR</source>
        <translation>ODER</translation>
    </message>
    <message>
        <source>Added the watch “%1”: it runs every %2 while Quorlin watches, or with &apos;quorlin watch run&apos;.</source>
        <translation>Beobachtung „%1“ hinzugefügt: sie läuft alle %2, solange Quorlin beobachtet, oder mit „quorlin watch run“.</translation>
    </message>
    <message>
        <source>%1 of %2 sites could not be read.</source>
        <translation>%1 von %2 Websites ließen sich nicht lesen.</translation>
    </message>
    <message>
        <source>the connection was refused</source>
        <translation>die Verbindung wurde abgelehnt</translation>
    </message>
    <message>
        <source>no answer</source>
        <translation>keine Antwort</translation>
    </message>
    <message>
        <source>not found</source>
        <translation>nicht gefunden</translation>
    </message>
    <message>
        <source>not an http or https address</source>
        <translation>keine http- oder https-Adresse</translation>
    </message>
    <message>
        <source>ended by a bound of the page</source>
        <translation>von einer Grenze der Seite beendet</translation>
    </message>
    <message>
        <source>it could not be loaded</source>
        <translation>sie ließ sich nicht laden</translation>
    </message>
    <message>
        <source>Could not read %1: %2</source>
        <translation>%1 ließ sich nicht lesen: %2</translation>
    </message>
    <message>
        <source>A site of %1 keeps failing</source>
        <translation>Eine Website von %1 fällt immer wieder aus</translation>
    </message>
    <message>
        <source>%1 could not be read in the last %2 runs (%3).</source>
        <translation>%1 ließ sich in den letzten %2 Durchläufen nicht lesen (%3).</translation>
    </message>
    <message>
        <source>Matching links left out: %1</source>
        <translation>Ausgelassene passende Links: %1</translation>
    </message>
    <message>
        <source>%1: matching links left out as their addresses end in / or .html: %2; tick “(all links)” for this row in Input URLs to list them.</source>
        <translation>%1: passende Links ausgelassen, weil ihre Adresse auf / oder .html endet: %2; für diese Zeile unter „Adressen eingeben“ „(alle Links)“ ankreuzen, um sie zu listen.</translation>
    </message>
    <message>
        <source>; not delivered: %1</source>
        <translation>; nicht zugestellt: %1</translation>
    </message>
</context>
<context>
    <name>SecretStore</name>
    <message>
        <source>There is no secret service on this desktop: the secret was not stored.</source>
        <translation>Auf diesem Desktop läuft kein Schlüsselbund-Dienst: Das Geheimnis wurde nicht gespeichert.</translation>
    </message>
    <message>
        <source>There is no secret service on this desktop: the secret could not be read.</source>
        <translation>Auf diesem Desktop läuft kein Schlüsselbund-Dienst: Das Geheimnis ließ sich nicht lesen.</translation>
    </message>
    <message>
        <source>There is no secret service on this desktop: the secret was not removed.</source>
        <translation>Auf diesem Desktop läuft kein Schlüsselbund-Dienst: Das Geheimnis wurde nicht entfernt.</translation>
    </message>
    <message>
        <source>The secret service refused access: the secret was not stored.</source>
        <translation>Der Schlüsselbund-Dienst hat den Zugriff verweigert: Das Geheimnis wurde nicht gespeichert.</translation>
    </message>
    <message>
        <source>The secret service refused access: the secret could not be read.</source>
        <translation>Der Schlüsselbund-Dienst hat den Zugriff verweigert: Das Geheimnis ließ sich nicht lesen.</translation>
    </message>
    <message>
        <source>The secret service refused access: the secret was not removed.</source>
        <translation>Der Schlüsselbund-Dienst hat den Zugriff verweigert: Das Geheimnis wurde nicht entfernt.</translation>
    </message>
    <message>
        <source>The secret service failed (%1): the secret was not stored.</source>
        <translation>Der Schlüsselbund-Dienst ist gescheitert (%1): Das Geheimnis wurde nicht gespeichert.</translation>
    </message>
    <message>
        <source>The secret service failed (%1): the secret could not be read.</source>
        <translation>Der Schlüsselbund-Dienst ist gescheitert (%1): Das Geheimnis ließ sich nicht lesen.</translation>
    </message>
    <message>
        <source>The secret service failed (%1): the secret was not removed.</source>
        <translation>Der Schlüsselbund-Dienst ist gescheitert (%1): Das Geheimnis wurde nicht entfernt.</translation>
    </message>
</context>
<context>
    <name>SettingsStore</name>
    <message>
        <source>Invalid data type for &apos;%1&apos;</source>
        <translation>Ungültiger Datentyp für „%1“</translation>
    </message>
    <message>
        <source>no folder of its own could be locked</source>
        <translation>kein eigener Ordner ließ sich sperren</translation>
    </message>
    <message>
        <source>cannot write a temporary file beside it: %1</source>
        <translation>daneben lässt sich keine temporäre Datei schreiben: %1</translation>
    </message>
    <message>
        <source>QSettings could not write it</source>
        <translation>QSettings konnte sie nicht schreiben</translation>
    </message>
    <message>
        <source>&apos;%1&apos; (a link to &apos;%2&apos;)</source>
        <translation>„%1“ (ein Verweis auf „%2“)</translation>
    </message>
    <message>
        <source>&apos;%1&apos; is not a value name this store keeps</source>
        <translation>„%1“ ist kein Wertname, den diese Einstellungen kennen</translation>
    </message>
    <message>
        <source>the new values would make the file larger than the limit of %1 bytes</source>
        <translation>die neuen Werte machten die Datei größer als die Grenze von %1 Bytes</translation>
    </message>
    <message>
        <source>it is a folder, not a file</source>
        <translation>es ist ein Ordner, keine Datei</translation>
    </message>
    <message>
        <source>it is not a file that can be read</source>
        <translation>es ist keine lesbare Datei</translation>
    </message>
    <message>
        <source>cannot make a temporary folder beside it: %1</source>
        <translation>daneben lässt sich kein temporärer Ordner anlegen: %1</translation>
    </message>
    <message>
        <source>cannot read it: %1</source>
        <translation>sie lässt sich nicht lesen: %1</translation>
    </message>
    <message>
        <source>cannot write a temporary copy beside it: %1</source>
        <translation>daneben lässt sich keine temporäre Kopie schreiben: %1</translation>
    </message>
    <message>
        <source>the new values would make the file %1 bytes, more than the limit of %2 bytes</source>
        <translation>die neuen Werte machten die Datei %1 Bytes groß, mehr als die Grenze von %2 Bytes</translation>
    </message>
    <message>
        <source>cannot give the new file the mode of the old one: %1</source>
        <translation>die neue Datei lässt sich nicht mit den Rechten der alten versehen: %1</translation>
    </message>
    <message>
        <source>Failed to save the settings to %1: %2</source>
        <translation>Die Einstellungen ließen sich nicht in %1 speichern: %2</translation>
    </message>
    <message>
        <source>Failed to save the settings to &apos;%1&apos;</source>
        <translation>Die Einstellungen ließen sich nicht in „%1“ speichern</translation>
    </message>
    <message>
        <source>Failed to set data for &apos;%1&apos; in %2: %3</source>
        <translation>Der Wert „%1“ ließ sich in %2 nicht setzen: %3</translation>
    </message>
    <message>
        <source>Failed to set data for &apos;%1&apos;</source>
        <translation>Der Wert „%1“ ließ sich nicht setzen</translation>
    </message>
</context>
<context>
    <name>SiteExchange</name>
    <message>
        <source>%1: %2</source>
        <translation>%1: %2</translation>
    </message>
    <message>
        <source>line %1</source>
        <translation>Zeile %1</translation>
    </message>
    <message>
        <source>unknown word “%1” after the address</source>
        <translation>unbekanntes Wort „%1“ nach der Adresse</translation>
    </message>
    <message>
        <source>outline %1</source>
        <translation>Gliederungspunkt %1</translation>
    </message>
</context>
<context>
    <name>Watch</name>
    <message>
        <source>%1 min</source>
        <translation>%1 Min.</translation>
    </message>
    <message>
        <source>%1 h</source>
        <translation>%1 Std.</translation>
    </message>
    <message>
        <source>%1 h %2 min</source>
        <translation>%1 Std. %2 Min.</translation>
    </message>
    <message>
        <source>A watch needs a name.</source>
        <translation>Eine Beobachtung braucht einen Namen.</translation>
    </message>
    <message>
        <source>A watch needs a keyword.</source>
        <translation>Eine Beobachtung braucht einen Suchbegriff.</translation>
    </message>
    <message>
        <source>A watch runs every 15 minutes to 24 hours.</source>
        <translation>Eine Beobachtung läuft alle 15 Minuten bis 24 Stunden.</translation>
    </message>
    <message>
        <source>A feed needs the full path of its file.</source>
        <translation>Ein Feed braucht den vollständigen Pfad seiner Datei.</translation>
    </message>
    <message>
        <source>A webhook needs an http or https address.</source>
        <translation>Ein Webhook braucht eine http- oder https-Adresse.</translation>
    </message>
</context>
<context>
    <name>WatchDelivery</name>
    <message>
        <source>A test of Quorlin&apos;s news: nothing new was found</source>
        <translation>Ein Test der Quorlin-Neuigkeiten: nichts Neues gefunden</translation>
    </message>
    <message>
        <source>no mail account is set (quorlin mail set)</source>
        <translation>kein Mailkonto eingerichtet (quorlin mail set)</translation>
    </message>
</context>
<context>
    <name>quorlin::AboutDialog</name>
    <message>
        <source>About</source>
        <translation>Info</translation>
    </message>
    <message>
        <source>To download your own brandable</source>
        <translation>Ihre eigene anpassbare Kopie</translation>
    </message>
    <message>
        <source>copy of Quorlin, Go to:</source>
        <translation>von Quorlin gibt es unter:</translation>
    </message>
    <message>
        <source>Copyright © 2026 Quorlin Software. All rights reserved.</source>
        <translation>Copyright © 2026 Quorlin Software. Alle Rechte vorbehalten.</translation>
    </message>
    <message>
        <source>Developed by Quorlin Labs</source>
        <translation>Entwickelt von Quorlin Labs</translation>
    </message>
    <message>
        <source>Version %1</source>
        <translation>Version %1</translation>
    </message>
</context>
<context>
    <name>quorlin::AtomFeed</name>
    <message>
        <source>Keywords: %1</source>
        <translation>Suchbegriffe: %1</translation>
    </message>
    <message>
        <source>Found on %1</source>
        <translation>Gefunden auf %1</translation>
    </message>
    <message>
        <source>Could not write the feed %1: %2</source>
        <translation>Der Feed %1 lässt sich nicht schreiben: %2</translation>
    </message>
</context>
<context>
    <name>quorlin::BackgroundWatching</name>
    <message>
        <source>&amp;Open Quorlin</source>
        <translation>Quorlin ö&amp;ffnen</translation>
    </message>
    <message>
        <source>&amp;Run watches now</source>
        <translation>Beobachtungen jetzt &amp;ausführen</translation>
    </message>
    <message>
        <source>&amp;Pause watching</source>
        <translation>Beobachten &amp;pausieren</translation>
    </message>
    <message>
        <source>&amp;Quit</source>
        <translation>&amp;Beenden</translation>
    </message>
    <message>
        <source>Quorlin: running the watch “%1”</source>
        <translation>Quorlin: die Beobachtung „%1“ läuft</translation>
    </message>
    <message>
        <source>Quorlin: watching paused</source>
        <translation>Quorlin: Beobachten pausiert</translation>
    </message>
    <message>
        <source>Quorlin: watching %1</source>
        <translation>Quorlin: beobachtet %1</translation>
    </message>
    <message>
        <source>Quorlin keeps watching</source>
        <translation>Quorlin beobachtet weiter</translation>
    </message>
    <message>
        <source>Quorlin runs your watches in the tray. Quit it from the tray icon&apos;s menu.</source>
        <translation>Quorlin führt Ihre Beobachtungen im Infobereich aus. Beenden Sie es über das Menü des Symbols dort.</translation>
    </message>
</context>
<context>
    <name>quorlin::DesktopNotifications</name>
    <message>
        <source>Open</source>
        <translation>Öffnen</translation>
    </message>
</context>
<context>
    <name>quorlin::Help</name>
    <message>
        <source>The help is not installed: there is no %1 and no %2.</source>
        <translation>Die Hilfe ist nicht installiert: es gibt weder %1 noch %2.</translation>
    </message>
    <message>
        <source>No program on this computer opened the help page %1. Open it in a web browser.</source>
        <translation>Kein Programm auf diesem Computer hat die Hilfeseite %1 geöffnet. Öffnen Sie sie in einem Webbrowser.</translation>
    </message>
</context>
<context>
    <name>quorlin::InputUrlsDialog</name>
    <message>
        <source>(stored value unreadable: kept unless you type here)</source>
        <translation>(gespeicherter Wert unlesbar: bleibt, solange Sie hier nichts eingeben)</translation>
    </message>
    <message>
        <source>Stored value unreadable: kept unless you click here</source>
        <translation>Gespeicherter Wert unlesbar: bleibt, solange Sie hier nicht klicken</translation>
    </message>
    <message>
        <source>Input URLs</source>
        <translation>Adressen eingeben</translation>
    </message>
    <message>
        <source>(search)</source>
        <translation>(suchen)</translation>
    </message>
    <message>
        <source>(input URL)</source>
        <translation>(Adresse eingeben)</translation>
    </message>
    <message>
        <source>(Check ONLY if Type 2 Forum)</source>
        <translation>(NUR bei Forum vom Typ 2 ankreuzen)</translation>
    </message>
    <message>
        <source>OK</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Abbrechen</translation>
    </message>
    <message>
        <source>Log in...</source>
        <translation>Anmelden...</translation>
    </message>
    <message>
        <source>Opens the site of the row being edited in a browser window, to sign in</source>
        <translation>Öffnet die Website der bearbeiteten Zeile in einem Browserfenster, um sich anzumelden</translation>
    </message>
    <message>
        <source>URL %1</source>
        <translation>Adresse %1</translation>
    </message>
    <message>
        <source>Search URL %1</source>
        <translation>Adresse %1 durchsuchen</translation>
    </message>
    <message>
        <source>Type 2 forum URL %1</source>
        <translation>Adresse %1 ist ein Forum vom Typ 2</translation>
    </message>
    <message>
        <source>These values in &apos;%1&apos; could not be read as text: %2. Their rows show them as unreadable, and OK keeps them as they are unless you change them.</source>
        <translation>Diese Werte in „%1“ ließen sich nicht als Text lesen: %2. Ihre Zeilen zeigen sie als unlesbar, und OK behält sie, solange Sie sie nicht ändern.</translation>
    </message>
    <message>
        <source>Also follow links whose addresses end in / or .html: without it, the quick search leaves them out</source>
        <translation>Auch Links folgen, deren Adresse auf / oder .html endet: ohne dies lässt die Schnellsuche sie aus</translation>
    </message>
    <message>
        <source>(all links)</source>
        <translation>(alle Links)</translation>
    </message>
    <message>
        <source>Type 2: a forum. Its links are read one level deeper too (the thread pages), so matches inside threads are found.</source>
        <translation>Typ 2: ein Forum. Seine Links werden auch eine Ebene tiefer gelesen (die Themenseiten), so werden auch Treffer in den Themen gefunden.</translation>
    </message>
    <message>
        <source>Follow all links URL %1</source>
        <translation>Adresse %1: allen Links folgen</translation>
    </message>
    <message>
        <source>Same address as URL %1</source>
        <translation>Dieselbe Adresse wie Adresse %1</translation>
    </message>
    <message>
        <source>Nothing was saved. URL %1: %2</source>
        <translation>Nichts wurde gespeichert. Adresse %1: %2</translation>
    </message>
</context>
<context>
    <name>quorlin::KeptResultsModel</name>
    <message>
        <source>%1
unread</source>
        <translation>%1
ungelesen</translation>
    </message>
    <message>
        <source>unread, %1</source>
        <translation>ungelesen, %1</translation>
    </message>
    <message>
        <source>Caption</source>
        <translation>Titel</translation>
    </message>
    <message>
        <source>Site</source>
        <translation>Website</translation>
    </message>
    <message>
        <source>Host</source>
        <translation>Server</translation>
    </message>
    <message>
        <source>First seen</source>
        <translation>Zuerst gesehen</translation>
    </message>
</context>
<context>
    <name>quorlin::KeptResultsWindow</name>
    <message>
        <source>Results of “%1”</source>
        <translation>Ergebnisse von „%1“</translation>
    </message>
    <message>
        <source>Caption, site or address</source>
        <translation>Titel, Website oder Adresse</translation>
    </message>
    <message>
        <source>&amp;Filter:</source>
        <translation>&amp;Filter:</translation>
    </message>
    <message>
        <source>Filter</source>
        <translation>Filter</translation>
    </message>
    <message>
        <source>&amp;Unread only</source>
        <translation>Nur &amp;ungelesene</translation>
    </message>
    <message>
        <source>&amp;Mark all read</source>
        <translation>Alle als gelesen &amp;markieren</translation>
    </message>
    <message>
        <source>Results</source>
        <translation>Ergebnisse</translation>
    </message>
    <message>
        <source>Not opened: %1</source>
        <translation>Nicht geöffnet: %1</translation>
    </message>
    <message>
        <source>Nothing found yet.</source>
        <translation>Noch nichts gefunden.</translation>
    </message>
    <message>
        <source>Results: %1, unread: %2</source>
        <translation>Ergebnisse: %1, ungelesen: %2</translation>
    </message>
    <message>
        <source>(shown: %1)</source>
        <translation>(angezeigt: %1)</translation>
    </message>
</context>
<context>
    <name>quorlin::LoginWindow</name>
    <message>
        <source>%1 asked for a permission; it was refused.</source>
        <translation>%1 hat um eine Berechtigung gebeten; sie wurde verweigert.</translation>
    </message>
    <message>
        <source>The certificate of %1 is not valid (%2): the page was not loaded.</source>
        <translation>Das Zertifikat von %1 ist ungültig (%2): die Seite wurde nicht geladen.</translation>
    </message>
    <message>
        <source>Not a web address, not opened: %1</source>
        <translation>Keine Webadresse, nicht geöffnet: %1</translation>
    </message>
    <message>
        <source>Log in</source>
        <translation>Anmelden</translation>
    </message>
    <message>
        <source>&amp;Address:</source>
        <translation>&amp;Adresse:</translation>
    </message>
    <message>
        <source>Site:</source>
        <translation>Website:</translation>
    </message>
    <message>
        <source>Site</source>
        <translation>Website</translation>
    </message>
    <message>
        <source>Login page</source>
        <translation>Anmeldeseite</translation>
    </message>
    <message>
        <source>Log in: %1</source>
        <translation>Anmelden: %1</translation>
    </message>
    <message>
        <source>  (not encrypted)</source>
        <translation>  (nicht verschlüsselt)</translation>
    </message>
    <message>
        <source>&amp;Back</source>
        <translation>&amp;Zurück</translation>
    </message>
    <message>
        <source>Back to the previous page</source>
        <translation>Zurück zur vorigen Seite</translation>
    </message>
    <message>
        <source>&amp;Reload</source>
        <translation>&amp;Neu laden</translation>
    </message>
    <message>
        <source>Reload the page</source>
        <translation>Die Seite neu laden</translation>
    </message>
    <message>
        <source>&amp;Done</source>
        <translation>&amp;Fertig</translation>
    </message>
    <message>
        <source>Done: close the window and stay logged in</source>
        <translation>Fertig: das Fenster schließen und angemeldet bleiben</translation>
    </message>
</context>
<context>
    <name>quorlin::MailAccountDialog</name>
    <message>
        <source>Mail account</source>
        <translation>Mailkonto</translation>
    </message>
    <message>
        <source>&amp;Server:</source>
        <translation>&amp;Server:</translation>
    </message>
    <message>
        <source>smtps://mail.example.com:465 or smtp://mail.example.com:587</source>
        <translation>smtps://mail.example.com:465 oder smtp://mail.example.com:587</translation>
    </message>
    <message>
        <source>&amp;User:</source>
        <translation>&amp;Benutzer:</translation>
    </message>
    <message>
        <source>&amp;Password:</source>
        <translation>&amp;Passwort:</translation>
    </message>
    <message>
        <source>kept in the desktop&apos;s secret service; empty keeps the one kept</source>
        <translation>im Schlüsselbund des Desktops verwahrt; leer behält das verwahrte</translation>
    </message>
    <message>
        <source>&amp;From:</source>
        <translation>&amp;Von:</translation>
    </message>
    <message>
        <source>quorlin@example.com</source>
        <translation>quorlin@example.com</translation>
    </message>
    <message>
        <source>&amp;To:</source>
        <translation>&amp;An:</translation>
    </message>
    <message>
        <source>one address, or several separated by commas</source>
        <translation>eine Adresse oder mehrere, durch Kommas getrennt</translation>
    </message>
    <message>
        <source>&amp;CA file:</source>
        <translation>&amp;CA-Datei:</translation>
    </message>
    <message>
        <source>only for a server whose certificate comes from a CA of your own</source>
        <translation>nur für einen Server, dessen Zertifikat von einer eigenen CA stammt</translation>
    </message>
    <message>
        <source>The server needs smtps://host:465 (TLS) or smtp://host:587 (STARTTLS).</source>
        <translation>Der Server braucht smtps://host:465 (TLS) oder smtp://host:587 (STARTTLS).</translation>
    </message>
    <message>
        <source>A message needs a sender and a recipient.</source>
        <translation>Eine Nachricht braucht einen Absender und einen Empfänger.</translation>
    </message>
</context>
<context>
    <name>quorlin::MainWindow</name>
    <message>
        <source>&amp;Input URLs</source>
        <translation>&amp;Adressen eingeben</translation>
    </message>
    <message>
        <source>&amp;Help</source>
        <translation>&amp;Hilfe</translation>
    </message>
    <message>
        <source>&amp;About</source>
        <translation>&amp;Info</translation>
    </message>
    <message>
        <source>Sponsored by: %1</source>
        <translation>Gesponsert von: %1</translation>
    </message>
    <message>
        <source>Join Quorlin Software Alerts!</source>
        <translation>Quorlin-Neuigkeiten abonnieren!</translation>
    </message>
    <message>
        <source>Search progress</source>
        <translation>Suchfortschritt</translation>
    </message>
    <message>
        <source>Results of the watch “%1”</source>
        <translation>Ergebnisse der Beobachtung „%1“</translation>
    </message>
</context>
<context>
    <name>quorlin::ResultListModel</name>
    <message>
        <source>Caption</source>
        <translation>Titel</translation>
    </message>
    <message>
        <source>Host</source>
        <translation>Server</translation>
    </message>
</context>
<context>
    <name>quorlin::ResultPane</name>
    <message>
        <source>Results</source>
        <translation>Ergebnisse</translation>
    </message>
    <message>
        <source>&amp;Open</source>
        <translation>Ö&amp;ffnen</translation>
    </message>
    <message>
        <source>Copy &amp;link address</source>
        <translation>&amp;Linkadresse kopieren</translation>
    </message>
    <message>
        <source>&amp;Copy</source>
        <translation>&amp;Kopieren</translation>
    </message>
    <message>
        <source>Copy &amp;all results</source>
        <translation>&amp;Alle Ergebnisse kopieren</translation>
    </message>
    <message>
        <source>&amp;Save results...</source>
        <translation>Ergebnisse &amp;speichern...</translation>
    </message>
    <message>
        <source>&amp;Watch this search...</source>
        <translation>Diese Suche &amp;beobachten...</translation>
    </message>
    <message>
        <source>Not opened: %1</source>
        <translation>Nicht geöffnet: %1</translation>
    </message>
    <message>
        <source>No results to save.</source>
        <translation>Keine Ergebnisse zum Speichern.</translation>
    </message>
    <message>
        <source>Save results</source>
        <translation>Ergebnisse speichern</translation>
    </message>
    <message>
        <source>CSV files (*.csv);;All files (*)</source>
        <translation>CSV-Dateien (*.csv);;Alle Dateien (*)</translation>
    </message>
    <message>
        <source>No sites to search yet: add them in Input URLs...</source>
        <translation>Noch keine Websites zum Durchsuchen: unter „Adressen eingeben“ hinzufügen...</translation>
    </message>
</context>
<context>
    <name>quorlin::SearchBar</name>
    <message>
        <source>Enter keyword(s)</source>
        <translation>Suchbegriff(e)</translation>
    </message>
    <message>
        <source>Match any or all keywords</source>
        <translation>Einer oder alle Suchbegriffe</translation>
    </message>
    <message>
        <source>Search</source>
        <translation>Suchen</translation>
    </message>
    <message>
        <source>Next</source>
        <translation>Weiter</translation>
    </message>
    <message>
        <source>Stop</source>
        <translation>Anhalten</translation>
    </message>
    <message>
        <source>Exit</source>
        <translation>Beenden</translation>
    </message>
    <message>
        <source>Deep search site</source>
        <translation>Website für die Tiefensuche</translation>
    </message>
    <message>
        <source>Deep search</source>
        <translation>Tiefensuche</translation>
    </message>
</context>
<context>
    <name>quorlin::SearchController</name>
    <message>
        <source>The search history %1 did not keep this run.</source>
        <translation>Der Suchverlauf %1 hat diese Suche nicht behalten.</translation>
    </message>
</context>
<context>
    <name>quorlin::Session</name>
    <message>
        <source>Ads and trackers are not blocked in full: </source>
        <translation>Werbung und Tracker werden nicht vollständig blockiert: </translation>
    </message>
    <message>
        <source>Another Quorlin is using the browser profile: this one reads pages off the record, without logins.</source>
        <translation>Ein anderes Quorlin nutzt das Browserprofil: dieses liest Seiten ohne Aufzeichnung und ohne Anmeldungen.</translation>
    </message>
    <message>
        <source>: read by the browser (reading without it is off in the Tools menu)</source>
        <translation>: vom Browser gelesen (Lesen ohne ihn ist im Menü Werkzeuge ausgeschaltet)</translation>
    </message>
    <message>
        <source>: read from documents since %1, checked on %2 pages</source>
        <translation>: seit %1 aus den Dokumenten gelesen, an %2 Seiten geprüft</translation>
    </message>
    <message>
        <source>: read by the browser; its documents read differently on %1 (%2)</source>
        <translation>: vom Browser gelesen; ihre Dokumente lasen sich am %1 anders (%2)</translation>
    </message>
    <message>
        <source>: read by the browser until its documents are shown to read the same</source>
        <translation>: vom Browser gelesen, bis sich ihre Dokumente als gleich lesbar erweisen</translation>
    </message>
</context>
<context>
    <name>quorlin::SiteAddress</name>
    <message>
        <source>Not a web address: it must start with http:// or https://, or with the site&apos;s name (www.example.com/forum)</source>
        <translation>Keine Webadresse: sie muss mit http:// oder https:// beginnen oder mit dem Namen der Website (www.example.com/forum)</translation>
    </message>
    <message>
        <source>No site named: the address needs the site&apos;s name after http:// or https:// (https://www.example.com/forum)</source>
        <translation>Keine Website genannt: nach http:// oder https:// gehört der Name der Website in die Adresse (https://www.example.com/forum)</translation>
    </message>
</context>
<context>
    <name>quorlin::SponsorBanner</name>
    <message>
        <source>Quorlin logo</source>
        <translation>Quorlin-Logo</translation>
    </message>
</context>
<context>
    <name>quorlin::ToolsMenu</name>
    <message>
        <source>&amp;Tools</source>
        <translation>&amp;Werkzeuge</translation>
    </message>
    <message>
        <source>&amp;Watches...</source>
        <translation>&amp;Beobachtungen...</translation>
    </message>
    <message>
        <source>Watch this &amp;search...</source>
        <translation>Diese &amp;Suche beobachten...</translation>
    </message>
    <message>
        <source>Log in to %1</source>
        <translation>Bei %1 anmelden</translation>
    </message>
    <message>
        <source>(no sites: add them with Input URLs)</source>
        <translation>(keine Websites: unter „Adressen eingeben“ hinzufügen)</translation>
    </message>
    <message>
        <source>&amp;Forget logins and cached pages</source>
        <translation>Anmeldungen und zwischengespeicherte Seiten &amp;vergessen</translation>
    </message>
    <message>
        <source>Forgetting logins and cached pages...</source>
        <translation>Anmeldungen und zwischengespeicherte Seiten werden vergessen...</translation>
    </message>
    <message>
        <source>Logins and cached pages are forgotten: searches see the sites as a stranger.</source>
        <translation>Anmeldungen und zwischengespeicherte Seiten sind vergessen: Suchen sehen die Websites wie ein Fremder.</translation>
    </message>
    <message>
        <source>&amp;Block ads and trackers in searched pages</source>
        <translation>Werbung und Tracker in durchsuchten Seiten &amp;blockieren</translation>
    </message>
    <message>
        <source>    (the ad and tracker lists are missing)</source>
        <translation>    (die Listen für Werbung und Tracker fehlen)</translation>
    </message>
    <message>
        <source>&amp;Read pages without the browser where it gives the same results</source>
        <translation>Seiten ohne den Browser &amp;lesen, wo das dieselben Ergebnisse gibt</translation>
    </message>
    <message>
        <source>&amp;Keep logins between runs</source>
        <translation>Anmeldungen zwischen Programmstarts &amp;behalten</translation>
    </message>
    <message>
        <source>Takes effect when Quorlin starts again.</source>
        <translation>Gilt ab dem nächsten Start von Quorlin.</translation>
    </message>
    <message>
        <source>&amp;Mail account for watches...</source>
        <translation>&amp;Mailkonto für Beobachtungen...</translation>
    </message>
</context>
<context>
    <name>quorlin::WatchDialog</name>
    <message>
        <source>New watch</source>
        <translation>Neue Beobachtung</translation>
    </message>
    <message>
        <source>Change watch</source>
        <translation>Beobachtung ändern</translation>
    </message>
    <message>
        <source>one keyword, or two separated by a comma</source>
        <translation>ein Suchbegriff oder zwei, durch Komma getrennt</translation>
    </message>
    <message>
        <source>Match any or all keywords</source>
        <translation>Einer oder alle Suchbegriffe</translation>
    </message>
    <message>
        <source>&amp;Quick search of the sites marked for search</source>
        <translation>&amp;Schnellsuche der zur Suche markierten Websites</translation>
    </message>
    <message>
        <source>&amp;Deep search of</source>
        <translation>T&amp;iefensuche von</translation>
    </message>
    <message>
        <source>Deep search site</source>
        <translation>Website für die Tiefensuche</translation>
    </message>
    <message>
        <source>Search:</source>
        <translation>Suche:</translation>
    </message>
    <message>
        <source>Run &amp;every:</source>
        <translation>Ausführen a&amp;lle:</translation>
    </message>
    <message>
        <source>Choose the site to deep-search.</source>
        <translation>Wählen Sie die Website für die Tiefensuche.</translation>
    </message>
    <message>
        <source>&amp;Name:</source>
        <translation>&amp;Name:</translation>
    </message>
    <message>
        <source>&amp;Keywords:</source>
        <translation>Such&amp;begriffe:</translation>
    </message>
    <message>
        <source> minutes</source>
        <translation> Minuten</translation>
    </message>
    <message>
        <source>Des&amp;ktop notice</source>
        <translation>Des&amp;ktop-Meldung</translation>
    </message>
    <message>
        <source>E-&amp;mail</source>
        <translation>E-&amp;Mail</translation>
    </message>
    <message>
        <source>&amp;Webhook</source>
        <translation>&amp;Webhook</translation>
    </message>
    <message>
        <source>&amp;Feed</source>
        <translation>&amp;Feed</translation>
    </message>
    <message>
        <source>Tell by:</source>
        <translation>Melden per:</translation>
    </message>
    <message>
        <source>Feed &amp;file:</source>
        <translation>Feed-&amp;Datei:</translation>
    </message>
    <message>
        <source>https://...</source>
        <translation>https://...</translation>
    </message>
    <message>
        <source>Webhook &amp;address:</source>
        <translation>Webhook-Adr&amp;esse:</translation>
    </message>
    <message>
        <source>Send a &amp;test</source>
        <translation>&amp;Test senden</translation>
    </message>
    <message>
        <source>Sends a test message on each channel chosen but the desktop&apos;s</source>
        <translation>Sendet auf jedem gewählten Weg außer dem Desktop eine Testnachricht</translation>
    </message>
    <message>
        <source>Webhook s&amp;ecret:</source>
        <translation>Webhook-&amp;Geheimnis:</translation>
    </message>
    <message>
        <source>the Atom file to write</source>
        <translation>die Atom-Datei, die geschrieben wird</translation>
    </message>
    <message>
        <source>Any feed reader can follow this file, e.g. /home/me/feeds/apples.atom</source>
        <translation>Jeder Feedreader kann dieser Datei folgen, z. B. /home/ich/feeds/aepfel.atom</translation>
    </message>
    <message>
        <source>&amp;Browse...</source>
        <translation>Du&amp;rchsuchen...</translation>
    </message>
    <message>
        <source>Choose the feed file</source>
        <translation>Feed-Datei wählen</translation>
    </message>
    <message>
        <source>optional, kept in the secret service</source>
        <translation>freiwillig, im Schlüsselbund verwahrt</translation>
    </message>
    <message>
        <source>Sent with each delivery, so that the hook knows the news is Quorlin&apos;s. Kept in the desktop&apos;s secret service, never in the settings; left empty, a secret kept before stays.</source>
        <translation>Wird mit jeder Zustellung gesendet, damit der Webhook weiß, dass die Neuigkeiten von Quorlin kommen. Im Schlüsselbund des Desktops verwahrt, nie in den Einstellungen; bleibt das Feld leer, gilt das zuvor verwahrte Geheimnis weiter.</translation>
    </message>
    <message>
        <source>Feed file</source>
        <translation>Feed-Datei</translation>
    </message>
    <message>
        <source>Atom feeds (*.atom *.xml)</source>
        <translation>Atom-Feeds (*.atom *.xml)</translation>
    </message>
    <message>
        <source>All files (*)</source>
        <translation>Alle Dateien (*)</translation>
    </message>
</context>
<context>
    <name>quorlin::WatchesWindow</name>
    <message>
        <source>Watches</source>
        <translation>Beobachtungen</translation>
    </message>
    <message>
        <source>Name</source>
        <translation>Name</translation>
    </message>
    <message>
        <source>Search</source>
        <translation>Suchen</translation>
    </message>
    <message>
        <source>Every</source>
        <translation>Alle</translation>
    </message>
    <message>
        <source>Last run</source>
        <translation>Zuletzt</translation>
    </message>
    <message>
        <source>Next run</source>
        <translation>Nächste</translation>
    </message>
    <message>
        <source>Result</source>
        <translation>Ergebnis</translation>
    </message>
    <message>
        <source>New</source>
        <translation>Neu</translation>
    </message>
    <message>
        <source>&amp;Run now</source>
        <translation>Jetzt &amp;ausführen</translation>
    </message>
    <message>
        <source>Re&amp;move</source>
        <translation>&amp;Entfernen</translation>
    </message>
    <message>
        <source>&amp;Pause watching</source>
        <translation>Beobachten &amp;pausieren</translation>
    </message>
    <message>
        <source>&amp;Start at login, in the tray</source>
        <translation>Bei der Anmeldung im Infobereich &amp;starten</translation>
    </message>
    <message>
        <source>running now</source>
        <translation>läuft gerade</translation>
    </message>
    <message>
        <source>&amp;Watches</source>
        <translation>&amp;Beobachtungen</translation>
    </message>
    <message>
        <source>&amp;Add...</source>
        <translation>&amp;Hinzufügen...</translation>
    </message>
    <message>
        <source>&amp;Change...</source>
        <translation>Ä&amp;ndern...</translation>
    </message>
    <message>
        <source>%1, deep: %2</source>
        <translation>%1, Tiefensuche: %2</translation>
    </message>
    <message>
        <source>%1, quick</source>
        <translation>%1, Schnellsuche</translation>
    </message>
    <message>
        <source>paused</source>
        <translation>pausiert</translation>
    </message>
    <message>
        <source>soon</source>
        <translation>bald</translation>
    </message>
    <message>
        <source>R&amp;esults...</source>
        <translation>&amp;Ergebnisse...</translation>
    </message>
    <message>
        <source>Send a test</source>
        <translation>Test senden</translation>
    </message>
    <message>
        <source>The test went out on every channel chosen.</source>
        <translation>Der Test ging auf jedem gewählten Weg hinaus.</translation>
    </message>
    <message>
        <source>The test did not reach:
%1</source>
        <translation>Der Test erreichte nicht:
%1</translation>
    </message>
</context>
<context>
    <name>quorlin::WebhookDelivery</name>
    <message>
        <source>The webhook at %1 gave no answer within %2 seconds.</source>
        <translation>Der Webhook bei %1 hat binnen %2 Sekunden nicht geantwortet.</translation>
    </message>
    <message>
        <source>The webhook at %1 could not be reached: %2</source>
        <translation>Der Webhook bei %1 ist nicht erreichbar: %2</translation>
    </message>
    <message>
        <source>The webhook at %1 answered %2.</source>
        <translation>Der Webhook bei %1 antwortete %2.</translation>
    </message>
    <message>
        <source>A webhook address must begin with http:// or https://.</source>
        <translation>Eine Webhook-Adresse muss mit http:// oder https:// beginnen.</translation>
    </message>
</context>
</TS>
