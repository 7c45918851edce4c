<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1">
<context>
    <name>Autostart</name>
    <message>
        <source>Cannot remove the autostart entry &apos;%1&apos;: %2</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Cannot make the autostart folder &apos;%1&apos;</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Cannot write the autostart entry &apos;%1&apos;: %2</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>CommandLine</name>
    <message>
        <source>Unknown format &apos;%1&apos;: use %2.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Unknown reader &apos;%1&apos;: use browser or auto.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>No keyword given.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>--deep needs a site.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>watch %1 takes no --%2.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>watch list takes no name.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>watch add needs a name and keywords.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>A watch needs a name.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Unknown interval &apos;%1&apos;: give 15m to 24h, as 30m, 2h or 1h30m.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>watch %1 takes one name; quote a name with spaces.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>watch remove needs the name of a watch.</source>
        <translation type="unfinished"></translation>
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
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Exit status: 0 when something was listed (something new for --new-only and watch run),
1 when nothing was, 2 on an error.
</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Usage: </source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Usage: quorlin [--tray]
  Opens the window; with --tray, only the tray icon while watches are kept.
quorlin --help | --version

</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Try &apos;quorlin --help&apos;.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>--every %1 is too often: a watch runs at least 15 minutes apart.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>--every %1 is too seldom: a watch runs at least once in 24 hours.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1, %2 or %3</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1 or %2</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>--%1 and --no-%1 say opposite things.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&apos;%1&apos; is not a row: give a number from 1 to %2.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Which site command: list, set, clear, export or import?</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>site %1 does not take these arguments; see &apos;quorlin site --help&apos;.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Unknown site command &apos;%1&apos;: use list, set, clear, export or import.</source>
        <translation type="unfinished"></translation>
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
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>No address given: &apos;site clear %1&apos; empties the row.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Same address as row %1.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Cannot read &apos;%1&apos;: %2.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&apos;%1&apos; is too large for a list of sites.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The sites do not fit in the %1 rows of the table; nothing was imported.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Sites imported: %1; already in the table: %2.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Which watch command: list, add, remove, run or test?</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Unknown channel in &apos;%1&apos;: use desktop, email, webhook or feed.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Give the secret one way: --secret-env or --secret-stdin.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>watch test needs the name of a watch.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Unknown watch command &apos;%1&apos;: use list, add, remove, run or test.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Which mail command: set or show?</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Unknown mail command &apos;%1&apos;: use set or show.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>--server needs smtps://host:465 or smtp://host:587 (STARTTLS).</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>mail set needs --server with a host, --from and --to.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Give the password one way: --password-env or --password-stdin.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Unknown command &apos;%1&apos;: use search, watch, site or mail.</source>
        <translation type="unfinished"></translation>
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
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>quorlin mail set --server URL --from ADDRESS --to ADDRESSES [--user USER] [--ca-file FILE]
                 [--password-env VAR|--password-stdin]
quorlin mail show
  The mail account the email channel sends through: smtps://host:465 (TLS) or
  smtp://host:587 (STARTTLS, never in the clear). The password is kept in the secret
  service, never in the settings file.
</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The variable %1 is not set.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The watch tells only the desktop: there is nothing to test.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>No answer from the channels in time.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>A test went to: %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The mail account is set.</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>MailDelivery</name>
    <message>
        <source>The mail server %1 refused the login of %2: check the user name and the password.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The certificate of the mail server %1 could not be verified, so nothing was sent: the server may not be the one it claims to be. A server on a private certificate authority needs that authority&apos;s certificate file.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The certificate file %1 could not be read.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The mail server %1 offers no encrypted connection, so nothing was sent.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The mail server %1 could not be found.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The mail server %1 could not be reached.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The mail server %1 did not answer in time.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The mail server %1 refused a recipient of %2.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The mail server %1 refused the sender %2.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The connection to the mail server %1 broke off.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The mail could not be sent through %1.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The mail server address %1 is not an smtp:// or smtps:// address.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The sender %1 is not an e-mail address.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>No recipient is given.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The recipient %1 is not an e-mail address.</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>MailMessage</name>
    <message>
        <source>New results for %1: %2</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>New results of the watch &quot;%1&quot; for &quot;%2&quot;: %3.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Site: %1</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>ReadingStore</name>
    <message>
        <source>What the document reader keeps in %1 %2: %3.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>could not be opened</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>the SQLite driver of Qt SQL is not installed</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>its folder could not be made</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>could not be read</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>could not be written</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>ResultExport</name>
    <message>
        <source>The results could not be saved to &apos;%1&apos;: %2.</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>ResultHistory</name>
    <message>
        <source>could not be opened</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>could not be read</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>could not be written</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>it is a folder, not a file</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>its folder does not exist</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>the file is read-only</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>its folder is read-only</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>disk full</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>disk I/O error</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>another program is using it</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>it is damaged</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>it is not a database</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>unknown error</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The search history %1 %2 (%3): new results are not marked.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>its folder could not be made</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>it is not a search history</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>the SQLite driver of Qt SQL is not installed</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>is damaged and could not be moved aside</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The search history %1 was damaged; it was moved to %2 and a new one was started.</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>RunSentences</name>
    <message>
        <source>Searching </source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Done.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Ended %1: %2</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>it was still busy when its time ran out</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>its document was too large to read</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>it took too much memory</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>the pages together took too much memory and it was the largest</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>it did not answer a read in time</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Watch “%1”: %2</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1 new of %2</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>A search is running; it must end or be stopped before another starts.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>There is no keyword to search for.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>There is no site to search.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Quorlin is closing.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>A search looks for one keyword or two; ignored: %1.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>AND needs two keywords; searching for “%1” alone.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1 could not be loaded.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>None of the %1 sites could be loaded.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>There is no watch named &quot;%1&quot;.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>There is already a watch named &quot;%1&quot;.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>never run</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>stopped, %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>failed: %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Done, %1 found</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Stopped</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Failed: %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1 new for %2</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>AND</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>OR</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Added the watch “%1”: it runs every %2 while Quorlin watches, or with &apos;quorlin watch run&apos;.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1 of %2 sites could not be read.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>the connection was refused</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>no answer</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>not found</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>not an http or https address</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>ended by a bound of the page</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>it could not be loaded</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Could not read %1: %2</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>A site of %1 keeps failing</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1 could not be read in the last %2 runs (%3).</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Matching links left out: %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1: matching links left out as their addresses end in / or .html: %2; tick “(all links)” for this row in Input URLs to list them.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>; not delivered: %1</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>SecretStore</name>
    <message>
        <source>There is no secret service on this desktop: the secret was not stored.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>There is no secret service on this desktop: the secret could not be read.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>There is no secret service on this desktop: the secret was not removed.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The secret service refused access: the secret was not stored.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The secret service refused access: the secret could not be read.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The secret service refused access: the secret was not removed.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The secret service failed (%1): the secret was not stored.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The secret service failed (%1): the secret could not be read.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The secret service failed (%1): the secret was not removed.</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>SettingsStore</name>
    <message>
        <source>Invalid data type for &apos;%1&apos;</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>no folder of its own could be locked</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>cannot write a temporary file beside it: %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>QSettings could not write it</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&apos;%1&apos; (a link to &apos;%2&apos;)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&apos;%1&apos; is not a value name this store keeps</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>the new values would make the file larger than the limit of %1 bytes</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>it is a folder, not a file</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>it is not a file that can be read</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>cannot make a temporary folder beside it: %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>cannot read it: %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>cannot write a temporary copy beside it: %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>the new values would make the file %1 bytes, more than the limit of %2 bytes</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>cannot give the new file the mode of the old one: %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Failed to save the settings to %1: %2</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Failed to save the settings to &apos;%1&apos;</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Failed to set data for &apos;%1&apos; in %2: %3</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Failed to set data for &apos;%1&apos;</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>SiteExchange</name>
    <message>
        <source>%1: %2</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>line %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>unknown word “%1” after the address</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>outline %1</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>Watch</name>
    <message>
        <source>%1 min</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1 h</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1 h %2 min</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>A watch needs a name.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>A watch needs a keyword.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>A watch runs every 15 minutes to 24 hours.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>A feed needs the full path of its file.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>A webhook needs an http or https address.</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>WatchDelivery</name>
    <message>
        <source>A test of Quorlin&apos;s news: nothing new was found</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>no mail account is set (quorlin mail set)</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>quorlin::AboutDialog</name>
    <message>
        <source>About</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>To download your own brandable</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>copy of Quorlin, Go to:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Copyright © 2026 Quorlin Software. All rights reserved.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Developed by Quorlin Labs</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Version %1</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>quorlin::AtomFeed</name>
    <message>
        <source>Keywords: %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Found on %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Could not write the feed %1: %2</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>quorlin::BackgroundWatching</name>
    <message>
        <source>&amp;Open Quorlin</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;Run watches now</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;Pause watching</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;Quit</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Quorlin: running the watch “%1”</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Quorlin: watching paused</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Quorlin: watching %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Quorlin keeps watching</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Quorlin runs your watches in the tray. Quit it from the tray icon&apos;s menu.</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>quorlin::DesktopNotifications</name>
    <message>
        <source>Open</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>quorlin::Help</name>
    <message>
        <source>The help is not installed: there is no %1 and no %2.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>No program on this computer opened the help page %1. Open it in a web browser.</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>quorlin::InputUrlsDialog</name>
    <message>
        <source>(stored value unreadable: kept unless you type here)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Stored value unreadable: kept unless you click here</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Input URLs</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>(search)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>(input URL)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>(Check ONLY if Type 2 Forum)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>OK</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Log in...</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Opens the site of the row being edited in a browser window, to sign in</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>URL %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Search URL %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Type 2 forum URL %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>These values in &apos;%1&apos; could not be read as text: %2. Their rows show them as unreadable, and OK keeps them as they are unless you change them.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Also follow links whose addresses end in / or .html: without it, the quick search leaves them out</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>(all links)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Type 2: a forum. Its links are read one level deeper too (the thread pages), so matches inside threads are found.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Follow all links URL %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Same address as URL %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Nothing was saved. URL %1: %2</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>quorlin::KeptResultsModel</name>
    <message>
        <source>%1
unread</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>unread, %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Caption</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Site</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Host</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>First seen</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>quorlin::KeptResultsWindow</name>
    <message>
        <source>Results of “%1”</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Caption, site or address</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;Filter:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Filter</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;Unread only</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;Mark all read</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Results</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Not opened: %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Nothing found yet.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Results: %1, unread: %2</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>(shown: %1)</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>quorlin::LoginWindow</name>
    <message>
        <source>%1 asked for a permission; it was refused.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The certificate of %1 is not valid (%2): the page was not loaded.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Not a web address, not opened: %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Log in</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;Address:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Site:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Site</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Login page</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Log in: %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>  (not encrypted)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;Back</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Back to the previous page</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;Reload</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Reload the page</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;Done</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Done: close the window and stay logged in</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>quorlin::MailAccountDialog</name>
    <message>
        <source>Mail account</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;Server:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>smtps://mail.example.com:465 or smtp://mail.example.com:587</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;User:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;Password:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>kept in the desktop&apos;s secret service; empty keeps the one kept</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;From:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>quorlin@example.com</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;To:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>one address, or several separated by commas</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;CA file:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>only for a server whose certificate comes from a CA of your own</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The server needs smtps://host:465 (TLS) or smtp://host:587 (STARTTLS).</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>A message needs a sender and a recipient.</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>quorlin::MainWindow</name>
    <message>
        <source>&amp;Input URLs</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;Help</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;About</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Sponsored by: %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Join Quorlin Software Alerts!</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Search progress</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Results of the watch “%1”</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>quorlin::ResultListModel</name>
    <message>
        <source>Caption</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Host</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>quorlin::ResultPane</name>
    <message>
        <source>Results</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;Open</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Copy &amp;link address</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;Copy</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Copy &amp;all results</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;Save results...</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;Watch this search...</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Not opened: %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>No results to save.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Save results</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>CSV files (*.csv);;All files (*)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>No sites to search yet: add them in Input URLs...</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>quorlin::SearchBar</name>
    <message>
        <source>Enter keyword(s)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Match any or all keywords</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Search</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Next</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Stop</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Exit</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Deep search site</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Deep search</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>quorlin::SearchController</name>
    <message>
        <source>The search history %1 did not keep this run.</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>quorlin::Session</name>
    <message>
        <source>Ads and trackers are not blocked in full: </source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Another Quorlin is using the browser profile: this one reads pages off the record, without logins.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>: read by the browser (reading without it is off in the Tools menu)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>: read from documents since %1, checked on %2 pages</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>: read by the browser; its documents read differently on %1 (%2)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>: read by the browser until its documents are shown to read the same</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>quorlin::SiteAddress</name>
    <message>
        <source>Not a web address: it must start with http:// or https://, or with the site&apos;s name (www.example.com/forum)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>No site named: the address needs the site&apos;s name after http:// or https:// (https://www.example.com/forum)</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>quorlin::SponsorBanner</name>
    <message>
        <source>Quorlin logo</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>quorlin::ToolsMenu</name>
    <message>
        <source>&amp;Tools</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;Watches...</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Watch this &amp;search...</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Log in to %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>(no sites: add them with Input URLs)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;Forget logins and cached pages</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Forgetting logins and cached pages...</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Logins and cached pages are forgotten: searches see the sites as a stranger.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;Block ads and trackers in searched pages</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>    (the ad and tracker lists are missing)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;Read pages without the browser where it gives the same results</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;Keep logins between runs</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Takes effect when Quorlin starts again.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;Mail account for watches...</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>quorlin::WatchDialog</name>
    <message>
        <source>New watch</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Change watch</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>one keyword, or two separated by a comma</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Match any or all keywords</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;Quick search of the sites marked for search</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;Deep search of</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Deep search site</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Search:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Run &amp;every:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Choose the site to deep-search.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;Name:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;Keywords:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source> minutes</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Des&amp;ktop notice</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>E-&amp;mail</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;Webhook</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;Feed</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Tell by:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Feed &amp;file:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>https://...</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Webhook &amp;address:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Send a &amp;test</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Sends a test message on each channel chosen but the desktop&apos;s</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Webhook s&amp;ecret:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>the Atom file to write</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Any feed reader can follow this file, e.g. /home/me/feeds/apples.atom</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;Browse...</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Choose the feed file</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>optional, kept in the secret service</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Sent with each delivery, so that the hook knows the news is Quorlin&apos;s. Kept in the desktop&apos;s secret service, never in the settings; left empty, a secret kept before stays.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Feed file</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Atom feeds (*.atom *.xml)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>All files (*)</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>quorlin::WatchesWindow</name>
    <message>
        <source>Watches</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Name</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Search</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Every</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Last run</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Next run</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Result</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>New</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;Run now</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Re&amp;move</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;Pause watching</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;Start at login, in the tray</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>running now</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;Watches</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;Add...</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;Change...</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1, deep: %2</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1, quick</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>paused</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>soon</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>R&amp;esults...</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Send a test</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The test went out on every channel chosen.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The test did not reach:
%1</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>quorlin::WebhookDelivery</name>
    <message>
        <source>The webhook at %1 gave no answer within %2 seconds.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The webhook at %1 could not be reached: %2</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The webhook at %1 answered %2.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>A webhook address must begin with http:// or https://.</source>
        <translation type="unfinished"></translation>
    </message>
</context>
</TS>
