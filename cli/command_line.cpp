/*
 * Turns the argument list into one CommandLine value and composes the help texts; it runs none of
 * the commands. ParseCommandLine picks a parser by the first word, and that parser declares its
 * options, calls ParseOptions and only then reads values. The Read helpers share the line being
 * filled: on failure they replace it with an error line and return false, so a caller must stop
 * there and return it. Help is tested before missing or wrong arguments, so asking for help works
 * without them.
 */
#include "cli/command_line.h"

#include "common/site_table.h"
#include "watch/watch.h"

#include <QCommandLineParser>
#include <QUrl>

#include <algorithm>

namespace quorlin {

namespace {

using Command = CommandLine::Command;

// Starts from a fresh CommandLine, so assigning the result over a half-filled line drops the
// command, format and names read so far. Nothing may be filled in afterwards, or the error line
// would carry stray values.
CommandLine Failed(const QString &error)
{
    CommandLine line;
    line.command = Command::Error;
    line.error = error;
    return line;
}

// ParseSearch, ParseWatch and ParseSite declare these shared objects as they need them. They stay
// single objects at namespace scope because ParseWatch tells them apart by address.
const QCommandLineOption HelpOption({QStringLiteral("h"), QStringLiteral("help")}, QStringLiteral("Show this help."));
const QCommandLineOption AndOption(QStringLiteral("and"), QStringLiteral("Both keywords must occur."));
const QCommandLineOption DeepOption(QStringLiteral("deep"), QStringLiteral("Deep-search this site."),
                                    QStringLiteral("SITE"));
const QCommandLineOption NewOnlyOption(QStringLiteral("new-only"), QStringLiteral("List only new results."));
// The default makes value() return "text" when the option is absent, while isSet() still says
// false; ReadFormat relies on both.
const QCommandLineOption FormatOption(QStringLiteral("format"), QStringLiteral("text, csv or json."),
                                      QStringLiteral("FORMAT"), QStringLiteral("text"));
const QCommandLineOption ReaderOption(QStringLiteral("reader"), QStringLiteral("browser or auto."),
                                      QStringLiteral("READER"));
const QCommandLineOption NotifyOption(QStringLiteral("notify"), QStringLiteral("Where the news goes."),
                                      QStringLiteral("CHANNELS"));
const QCommandLineOption FeedOption(QStringLiteral("feed"), QStringLiteral("The watch's Atom file."),
                                    QStringLiteral("PATH"));
const QCommandLineOption WebhookOption(QStringLiteral("webhook"), QStringLiteral("Where the webhook posts."),
                                       QStringLiteral("URL"));
const QCommandLineOption SecretEnvOption(QStringLiteral("secret-env"),
                                         QStringLiteral("The environment variable that holds the secret."),
                                         QStringLiteral("VARIABLE"));
const QCommandLineOption SecretStdinOption(QStringLiteral("secret-stdin"),
                                           QStringLiteral("The secret is the first line of standard input."));
// The default goes through the same interval check in ParseWatch as a typed value, so it has to be
// one that ParseInterval accepts.
const QCommandLineOption EveryOption(QStringLiteral("every"), QStringLiteral("How often the watch runs."),
                                     QStringLiteral("INTERVAL"), QStringLiteral("1h"));

// Parses the arguments after the command's name; false with the line's error set when they do not
// parse.
bool ParseOptions(QCommandLineParser &parser, const QStringList &rest, const QString &name, CommandLine &line)
{
    // Without this mode a single dash would start a cluster of one-letter options: "-and" would be
    // read as -a, -n and -d. With it, "-and" means the same as "--and".
    parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
    parser.addOption(HelpOption);
    // The parser skips the first element as the program's name, so the command's name fills that
    // place; otherwise the first real argument would be lost. parse() reports an unknown option or
    // a missing value by returning false, where process() would end the program.
    if (!parser.parse(QStringList{name} + rest)) {
        line = Failed(parser.errorText());
        return false;
    }
    return true;
}

// The formats a command writes, by the names given on the line.
const QList<std::pair<QString, CommandLine::Format>> FormatNames{{QStringLiteral("text"), CommandLine::Format::Text},
                                                                 {QStringLiteral("csv"), CommandLine::Format::Csv},
                                                                 {QStringLiteral("json"), CommandLine::Format::Json},
                                                                 {QStringLiteral("opml"), CommandLine::Format::Opml}};

// Matches the lower-cased value against the known formats and the ones this command allows, so
// "JSON" works and "csv" is refused by watch list although search takes it. The allowed list must
// hold two or three names, because the error message indexes them.
bool ReadFormat(const QCommandLineParser &parser, CommandLine &line, const QStringList &allowed)
{
    // Keeps an explicit "--format text" distinct from the default, which would otherwise look the
    // same in line.format.
    line.formatGiven = parser.isSet(FormatOption);
    const QString format = parser.value(FormatOption).toLower();
    for (const auto &[name, value] : FormatNames) {
        if (name == format && allowed.contains(name)) {
            line.format = value;
            return true;
        }
    }
    const QString choices = allowed.size() == 3
                                ? CommandLine::tr("%1, %2 or %3").arg(allowed[0], allowed[1], allowed[2])
                                : CommandLine::tr("%1 or %2").arg(allowed[0], allowed[1]);
    // Both values go into one arg() call, which fills the places in a single pass: a "%2" typed as
    // the format is shown as typed and not replaced by the choices.
    line = Failed(CommandLine::tr("Unknown format '%1': use %2.").arg(format, choices));
    return false;
}

const QStringList TextOrJson{QStringLiteral("text"), QStringLiteral("json")};

// Without the option line.reading keeps its initial value, so a later step can tell "not given"
// from either reader. Case does not matter, as for the format.
bool ReadReader(const QCommandLineParser &parser, CommandLine &line)
{
    if (!parser.isSet(ReaderOption))
        return true;
    const QString reader = parser.value(ReaderOption).toLower();
    if (reader == QLatin1String("browser"))
        line.reading = CommandLine::Reading::Browser;
    else if (reader == QLatin1String("auto"))
        line.reading = CommandLine::Reading::Auto;
    else {
        line = Failed(CommandLine::tr("Unknown reader '%1': use browser or auto.").arg(reader));
        return false;
    }
    return true;
}

// The keyword words as the window's field holds them. The one keyword rule reads them when the
// search starts (a third keyword ignored, AND with one keyword searched as that keyword), and the
// command says what it left out.
bool ReadKeywords(const QStringList &words, CommandLine &line)
{
    // Splits at commas only, so a quoted argument with spaces stays one keyword. The words "web
    // design, seo" and "ads" give three parts and the text "web design, seo, ads". Blank parts are
    // dropped, so "seo,,ads" gives two keywords.
    QStringList keywords;
    for (const QString &word : words)
        for (const QString &part : word.split(QLatin1Char(','), Qt::SkipEmptyParts))
            if (!part.trimmed().isEmpty())
                keywords << part.trimmed();
    // Reached with no words at all and also with words made of commas and blanks, such as ", ,".
    if (keywords.isEmpty()) {
        line = Failed(CommandLine::tr("No keyword given."));
        return false;
    }
    line.keywords = keywords.join(QStringLiteral(", "));
    return true;
}

// Fills the line in the order that decides which error is reported: option syntax, help, the deep
// site, format, reader and finally the keywords. The first failure ends the parse.
CommandLine ParseSearch(const QStringList &rest)
{
    CommandLine line;
    line.command = Command::Search;
    QCommandLineParser parser;
    parser.addOptions({AndOption, DeepOption, NewOnlyOption, FormatOption, ReaderOption});
    if (!ParseOptions(parser, rest, QStringLiteral("search"), line))
        return line;
    if (parser.isSet(HelpOption)) {
        line.command = Command::Help;
        line.helpTopic = QStringLiteral("search");
        return line;
    }
    line.choice = parser.isSet(AndOption) ? Combinator::And : Combinator::Or;
    line.newOnly = parser.isSet(NewOnlyOption);
    line.deepSite = parser.value(DeepOption).trimmed();
    // An absent option also gives an empty value, so isSet() is needed to refuse a blank site;
    // otherwise a deep search asked for with "--deep ''" would look like an ordinary one.
    if (parser.isSet(DeepOption) && line.deepSite.isEmpty())
        return Failed(CommandLine::tr("--deep needs a site."));
    // The chain stops at the first failure, so a later helper cannot overwrite its error or add
    // keywords to it. The result of ReadKeywords is not needed: by then the line is either
    // complete or already the error.
    if (ReadFormat(parser, line, {QStringLiteral("text"), QStringLiteral("csv"), QStringLiteral("json")})
        && ReadReader(parser, line))
        ReadKeywords(parser.positionalArguments(), line);
    return line;
}

// Declares the options of all watch verbs in one parser, since the verb is itself a positional
// argument and known only after parsing. Each verb then refuses the options that are not its own,
// checks its words and returns.
CommandLine ParseWatch(const QStringList &rest)
{
    CommandLine line;
    QCommandLineParser parser;
    parser.addOptions({AndOption, DeepOption, FormatOption, EveryOption, ReaderOption, NotifyOption, FeedOption,
                       WebhookOption, SecretEnvOption, SecretStdinOption});
    if (!ParseOptions(parser, rest, QStringLiteral("watch"), line))
        return line;
    QStringList words = parser.positionalArguments();
    // Help wins even when a verb is present, so "watch add --help" shows the help without asking
    // for a name. With neither help nor a verb it is an error, but the topic is still set.
    if (parser.isSet(HelpOption) || words.isEmpty()) {
        line.command = words.isEmpty() && !parser.isSet(HelpOption) ? Command::Error : Command::Help;
        line.helpTopic = QStringLiteral("watch");
        if (line.command == Command::Error)
            line.error = CommandLine::tr("Which watch command: list, add, remove, run or test?");
        return line;
    }
    // Takes the verb off the list, so below this point words holds only the verb's own arguments.
    const QString verb = words.takeFirst();
    // Options that belong to another verb are refused, not ignored.
    const auto only = [&](std::initializer_list<const QCommandLineOption *> allowed) {
        // Compares addresses, not names, so callers must pass the namespace-scope objects
        // themselves. An option added to the parser must be added to this list too, or verbs that
        // do not take it would accept it silently. Defaults do not count as set, so the "1h" of
        // --every does not trip watch list.
        for (const QCommandLineOption *option :
             {&AndOption, &DeepOption, &FormatOption, &EveryOption, &ReaderOption, &NotifyOption, &FeedOption,
              &WebhookOption, &SecretEnvOption, &SecretStdinOption}) {
            if (parser.isSet(*option) && std::find(allowed.begin(), allowed.end(), option) == allowed.end()) {
                line = Failed(CommandLine::tr("watch %1 takes no --%2.").arg(verb, option->names().constFirst()));
                return false;
            }
        }
        return true;
    };
    if (verb == QLatin1String("list")) {
        line.command = Command::WatchList;
        // The option check comes before the format is read. Either helper has already put its
        // error in the line, so returning it is enough.
        if (!only({&FormatOption}) || !ReadFormat(parser, line, TextOrJson))
            return line;
        if (!words.isEmpty())
            return Failed(CommandLine::tr("watch list takes no name."));
        return line;
    }
    if (verb == QLatin1String("add")) {
        line.command = Command::WatchAdd;
        if (!only({&AndOption, &DeepOption, &EveryOption, &NotifyOption, &FeedOption, &WebhookOption, &SecretEnvOption,
                   &SecretStdinOption}))
            return line;
        // Channels are read only when asked for, so an add without --notify leaves line.channels
        // as it started. An empty result from ReadChannels means the list could not be read, and
        // the whole value is quoted back.
        if (parser.isSet(NotifyOption)) {
            line.channels = ReadChannels(parser.value(NotifyOption));
            if (!line.channels)
                return Failed(CommandLine::tr("Unknown channel in '%1': use desktop, email, webhook or feed.")
                                  .arg(parser.value(NotifyOption)));
        }
        line.feedPath = parser.value(FeedOption).trimmed();
        line.webhook = parser.value(WebhookOption).trimmed();
        line.secretEnv = parser.value(SecretEnvOption).trimmed();
        line.secretStdin = parser.isSet(SecretStdinOption);
        // A blank variable name counts as not given, because the value is trimmed first. Only the
        // name of the variable or the wish to read standard input is recorded here; the secret
        // itself is not read.
        if (!line.secretEnv.isEmpty() && line.secretStdin)
            return Failed(CommandLine::tr("Give the secret one way: --secret-env or --secret-stdin."));
        if (words.isEmpty())
            return Failed(CommandLine::tr("watch add needs a name and keywords."));
        // The first word is the name and the rest are keywords: "watch add News seo ads" gives the
        // name "News" and the keywords "seo, ads". A name with spaces must therefore be quoted.
        line.watchName = words.takeFirst().trimmed();
        if (line.watchName.isEmpty())
            return Failed(CommandLine::tr("A watch needs a name."));
        line.choice = parser.isSet(AndOption) ? Combinator::And : Combinator::Or;
        line.deepSite = parser.value(DeepOption).trimmed();
        if (parser.isSet(DeepOption) && line.deepSite.isEmpty())
            return Failed(CommandLine::tr("--deep needs a site."));
        const QString given = parser.value(EveryOption);
        const auto every = ParseInterval(given);
        // ReadInterval is asked only after ParseInterval has refused the value, to choose the
        // message. A readable interval below MinInterval is too often, one above MaxInterval is
        // too seldom, and what remains is reported as unknown with the accepted forms.
        if (!every) {
            const auto read = ReadInterval(given);
            if (read && *read < Watch::MinInterval)
                return Failed(
                    CommandLine::tr("--every %1 is too often: a watch runs at least 15 minutes apart.").arg(given));
            if (read && *read > Watch::MaxInterval)
                return Failed(
                    CommandLine::tr("--every %1 is too seldom: a watch runs at least once in 24 hours.").arg(given));
            return Failed(CommandLine::tr("Unknown interval '%1': give 15m to 24h, as 30m, 2h or 1h30m.").arg(given));
        }
        line.every = *every;
        // The result can be ignored: on failure the line has become the error, and both outcomes
        // are returned the same way.
        ReadKeywords(words, line);
        return line;
    }
    if (verb == QLatin1String("test")) {
        line.command = Command::WatchTest;
        // An empty list allows no option, so even --format is refused here. The name is then
        // required, unlike for watch run.
        if (!only({}))
            return line;
        if (words.size() != 1)
            return Failed(CommandLine::tr("watch test needs the name of a watch."));
        line.watchName = words[0].trimmed();
        return line;
    }
    if (verb == QLatin1String("remove") || verb == QLatin1String("run")) {
        line.command = verb == QLatin1String("run") ? Command::WatchRun : Command::WatchRemove;
        // The conditional binds more loosely than ||, so the three checks before the colon belong
        // to run and the one after it to remove. Evaluation stops at the first failing check,
        // which leaves its error in the line.
        if (line.command == Command::WatchRun ? !only({&ReaderOption, &FormatOption}) || !ReadReader(parser, line)
                                                    || !ReadFormat(parser, line, TextOrJson)
                                              : !only({}))
            return line;
        // Two words are more likely an unquoted name than two watches, so the message mentions
        // quoting. Remove then insists on a name, while run may go without.
        if (words.size() > 1)
            return Failed(CommandLine::tr("watch %1 takes one name; quote a name with spaces.").arg(verb));
        if (words.isEmpty() && line.command == Command::WatchRemove)
            return Failed(CommandLine::tr("watch remove needs the name of a watch."));
        // value(0) gives an empty string for an empty list, where words[0] would be out of range.
        // An empty name is how "watch run" without a name asks for every watch.
        line.watchName = words.value(0).trimmed();
        return line;
    }
    return Failed(CommandLine::tr("Unknown watch command '%1': use list, add, remove, run or test.").arg(verb));
}

// A flag given on or off ("--forum", "--no-forum"); none when neither is given, an error for both.
bool ReadSwitch(const QCommandLineParser &parser, const QString &name, std::optional<bool> &value, CommandLine &line)
{
    // Three outcomes are kept apart: "--forum" stores true, "--no-forum" stores false, and neither
    // leaves the optional as it was, so that site set can keep the row's flag. The name and its
    // "no-" form must both be declared in the parser.
    const bool on = parser.isSet(name);
    const bool off = parser.isSet(QStringLiteral("no-") + name);
    if (on && off) {
        line = Failed(CommandLine::tr("--%1 and --no-%1 say opposite things.").arg(name));
        return false;
    }
    // Both at once has been ruled out, so when only the "no-" form is set, on is false and is the
    // value to store.
    if (on || off)
        value = on;
    return true;
}

// A site row's number as given: 1 to 15.
bool ReadRowNumber(const QString &given, CommandLine &line)
{
    bool ok = false;
    // toInt gives 0 and clears ok for text such as "7x" or a number too large for an int. With
    // fifteen rows, "0" and "16" parse but fall outside the range. The number is stored as typed,
    // counting from 1.
    const int number = given.toInt(&ok);
    if (!ok || number < 1 || number > SiteRowCount) {
        line = Failed(CommandLine::tr("'%1' is not a row: give a number from 1 to %2.").arg(given).arg(SiteRowCount));
        return false;
    }
    line.siteNumber = number;
    return true;
}

// Works like ParseWatch but with simpler rules: each verb states whether it takes a format,
// whether it takes flags and exactly how many words follow. The address and the file are passed on
// as typed, without being checked or opened here.
CommandLine ParseSite(const QStringList &rest)
{
    CommandLine line;
    QCommandLineParser parser;
    QList<QCommandLineOption> switches;
    // Makes six options from three names, each with its "no-" form. ReadSwitch looks them up by
    // the same names, so a new flag needs an entry here as well as a call under set.
    for (const QString &name : {QStringLiteral("search"), QStringLiteral("forum"), QStringLiteral("all-links")}) {
        switches << QCommandLineOption(name, QStringLiteral("Sets the row's flag."))
                 << QCommandLineOption(QStringLiteral("no-") + name, QStringLiteral("Clears the row's flag."));
    }
    parser.addOptions(switches);
    parser.addOption(FormatOption);
    if (!ParseOptions(parser, rest, QStringLiteral("site"), line))
        return line;
    QStringList words = parser.positionalArguments();
    if (parser.isSet(HelpOption) || words.isEmpty()) {
        line.command = words.isEmpty() && !parser.isSet(HelpOption) ? Command::Error : Command::Help;
        line.helpTopic = QStringLiteral("site");
        if (line.command == Command::Error)
            line.error = CommandLine::tr("Which site command: list, set, clear, export or import?");
        return line;
    }
    const QString verb = words.takeFirst();
    // Worked out once for all flags, since a verb either takes them all or none.
    const bool switched = std::any_of(switches.cbegin(), switches.cend(),
                                      [&](const QCommandLineOption &option) { return parser.isSet(option); });
    // The word count is exact, which is what lets the verbs below index words without a further
    // check. The verb has already been taken off, so set asks for 2: the row and the address.
    const auto takes = [&](bool format, bool flags, qsizetype count) {
        if ((!format && parser.isSet(FormatOption)) || (!flags && switched) || words.size() != count) {
            line =
                Failed(CommandLine::tr("site %1 does not take these arguments; see 'quorlin site --help'.").arg(verb));
            return false;
        }
        return true;
    };
    if (verb == QLatin1String("list")) {
        line.command = Command::SiteList;
        if (takes(true, false, 0))
            ReadFormat(parser, line, TextOrJson);
        return line;
    }
    if (verb == QLatin1String("set")) {
        line.command = Command::SiteSet;
        // The count must be tested first, because words[0] does not exist when nothing follows the
        // verb.
        if (!takes(false, true, 2) || !ReadRowNumber(words[0], line))
            return line;
        line.siteAddress = words[1];
        // Each call may replace the line with an error, so the next runs only if the one before
        // succeeded. "site set 3 URL --no-forum" ends with siteNumber 3 and siteForum false, the
        // other two flags untouched.
        if (ReadSwitch(parser, QStringLiteral("search"), line.siteSearch, line)
            && ReadSwitch(parser, QStringLiteral("forum"), line.siteForum, line))
            ReadSwitch(parser, QStringLiteral("all-links"), line.siteAllLinks, line);
        return line;
    }
    if (verb == QLatin1String("clear")) {
        line.command = Command::SiteClear;
        if (takes(false, false, 1))
            ReadRowNumber(words[0], line);
        return line;
    }
    if (verb == QLatin1String("export")) {
        line.command = Command::SiteExport;
        // Export shares the text default but offers OPML instead of JSON, so it passes its own
        // list and not TextOrJson.
        if (takes(true, false, 0))
            ReadFormat(parser, line, {QStringLiteral("text"), QStringLiteral("opml")});
        return line;
    }
    if (verb == QLatin1String("import")) {
        line.command = Command::SiteImport;
        if (takes(false, false, 1))
            line.siteFile = words[0];
        return line;
    }
    return Failed(CommandLine::tr("Unknown site command '%1': use list, set, clear, export or import.").arg(verb));
}

// The mail account a server sends its news through; its password never an argument.
CommandLine ParseMail(const QStringList &rest)
{
    CommandLine line;
    QCommandLineParser parser;
    // These options are local because no other command declares them. The two password options
    // name a source only, which keeps the password out of the argument list.
    const QCommandLineOption server(QStringLiteral("server"), QStringLiteral("smtps://host:465 or smtp://host:587."),
                                    QStringLiteral("URL"));
    const QCommandLineOption user(QStringLiteral("user"), QStringLiteral("The login."), QStringLiteral("USER"));
    const QCommandLineOption from(QStringLiteral("from"), QStringLiteral("The sender."), QStringLiteral("ADDRESS"));
    const QCommandLineOption to(QStringLiteral("to"), QStringLiteral("The recipients."), QStringLiteral("ADDRESSES"));
    const QCommandLineOption caFile(QStringLiteral("ca-file"), QStringLiteral("A CA certificate of your own."),
                                    QStringLiteral("FILE"));
    const QCommandLineOption passwordEnv(QStringLiteral("password-env"),
                                         QStringLiteral("The environment variable that holds the password."),
                                         QStringLiteral("VARIABLE"));
    const QCommandLineOption passwordStdin(QStringLiteral("password-stdin"),
                                           QStringLiteral("The password is the first line of standard input."));
    parser.addOptions({server, user, from, to, caFile, passwordEnv, passwordStdin});
    if (!ParseOptions(parser, rest, QStringLiteral("mail"), line))
        return line;
    const QStringList words = parser.positionalArguments();
    if (parser.isSet(HelpOption) || words.isEmpty()) {
        // The command alone tells help from error here; the error text is set in both cases.
        line.command = parser.isSet(HelpOption) ? Command::Help : Command::Error;
        line.helpTopic = QStringLiteral("mail");
        line.error = CommandLine::tr("Which mail command: set or show?");
        return line;
    }
    if (words.size() == 1 && words[0] == QLatin1String("show")) {
        line.command = Command::MailShow;
        return line;
    }
    // The count is part of the test, so "mail set now" is refused and quoted back whole.
    if (words.size() != 1 || words[0] != QLatin1String("set"))
        return Failed(CommandLine::tr("Unknown mail command '%1': use set or show.").arg(words.join(QLatin1Char(' '))));
    line.command = Command::MailSet;
    line.mailServer = parser.value(server).trimmed();
    line.mailUser = parser.value(user).trimmed();
    line.mailFrom = parser.value(from).trimmed();
    line.mailTo = parser.value(to).trimmed();
    line.mailCaFile = parser.value(caFile).trimmed();
    // Uses the same two fields as the secret of watch add, so code that fetches the secret must
    // look at the command to know which one it is.
    line.secretEnv = parser.value(passwordEnv).trimmed();
    line.secretStdin = parser.isSet(passwordStdin);
    const QUrl address(line.mailServer);
    // The scheme is checked first, so a missing --server, whose scheme is empty, is reported here.
    // So is "host:465", where QUrl takes "host" as the scheme.
    if (address.scheme() != QLatin1String("smtps") && address.scheme() != QLatin1String("smtp"))
        return Failed(CommandLine::tr("--server needs smtps://host:465 or smtp://host:587 (STARTTLS)."));
    // Catches an address with the right scheme but no host, such as "smtps:host", where "host" is
    // only a path. The login and the CA file may stay empty.
    if (address.host().isEmpty() || line.mailFrom.isEmpty() || line.mailTo.isEmpty())
        return Failed(CommandLine::tr("mail set needs --server with a host, --from and --to."));
    if (!line.secretEnv.isEmpty() && line.secretStdin)
        return Failed(CommandLine::tr("Give the password one way: --password-env or --password-stdin."));
    return line;
}

} // namespace

CommandLine ParseCommandLine(const QStringList &arguments)
{
    // Drops the program's name. With nothing left, a default CommandLine is returned, the same
    // starting point a plain "--tray" builds on.
    const QStringList rest = arguments.mid(1);
    if (rest.isEmpty())
        return {};
    const QString first = rest.constFirst();
    // A command word counts only in first place. The sub-parsers get the arguments after it,
    // because ParseOptions puts the name back in front.
    if (first == QLatin1String("search"))
        return ParseSearch(rest.mid(1));
    if (first == QLatin1String("watch"))
        return ParseWatch(rest.mid(1));
    if (first == QLatin1String("site"))
        return ParseSite(rest.mid(1));
    if (first == QLatin1String("mail"))
        return ParseMail(rest.mid(1));

    CommandLine line;
    QCommandLineParser parser;
    const QCommandLineOption version(QStringLiteral("version"), QStringLiteral("Show the version."));
    const QCommandLineOption tray(QStringLiteral("tray"), QStringLiteral("Start in the tray."));
    parser.addOptions({version, tray});
    if (!ParseOptions(parser, rest, QStringLiteral("quorlin"), line))
        return line;
    // Help goes before the version, and both before the check for stray words, so "--version" with
    // an extra word still shows the version.
    if (parser.isSet(HelpOption)) {
        line.command = Command::Help;
        return line;
    }
    if (parser.isSet(version)) {
        line.command = Command::Version;
        return line;
    }
    if (!parser.positionalArguments().isEmpty())
        return Failed(CommandLine::tr("Unknown command '%1': use search, watch, site or mail.")
                          .arg(parser.positionalArguments()[0]));
    // The command keeps its initial value here; only the tray flag sets this start apart from one
    // without arguments.
    line.tray = parser.isSet(tray);
    return line;
}

QString UsageText(const QString &topic)
{
    // Each block is one translatable text, so line breaks and column alignment are part of what a
    // translator gets. The blocks are written by hand and do not draw on the option descriptions
    // above; a changed option has to be changed here too.
    const QString search = CommandLine::tr(
        "quorlin search [--and] [--deep SITE] [--new-only] [--format text|csv|json] [--reader browser|auto]\n"
        "               KEYWORD [KEYWORD]\n"
        "  Searches the sites of the site table (those marked for search), or deep-searches SITE,\n"
        "  and lists each matching link: caption, address, site and whether it is new. The results\n"
        "  are kept in the history, as a search in the window keeps them.\n"
        "  --and           both keywords must occur (the default: either)\n"
        "  --deep SITE     deep-search this site instead\n"
        "  --new-only      list only results no earlier search of these keywords listed\n"
        "  --format F      text (tab-separated lines), csv (as the window saves it) or json\n"
        "                  (one object per line)\n"
        "  --reader R      browser (every page in the browser) or auto (a page without the browser\n"
        "                  where that gives the same read); the default is the setting's\n");
    const QString watch =
        CommandLine::tr("quorlin watch list [--format text|json]\n"
                        "quorlin watch add [--and] [--deep SITE] [--every INTERVAL] [--notify CHANNELS]\n"
                        "                  [--feed PATH] [--webhook URL [--secret-env VAR|--secret-stdin]]\n"
                        "                  NAME KEYWORD [KEYWORD]\n"
                        "quorlin watch remove NAME\n"
                        "quorlin watch test NAME\n"
                        "quorlin watch run [--reader browser|auto] [--format text|json] [NAME]\n"
                        "  Watches are searches that run on their own while Quorlin runs. 'run' runs them (or the\n"
                        "  named one) now, one after another, notifies the desktop of new results and exits.\n"
                        "  With --format, it lists the new results (caption, address, site, watch) and says how\n"
                        "  each watch ended on standard error.\n"
                        "  --every INTERVAL  15m to 24h, as 30m, 2h or 1h30m (the default: 1h)\n"
                        "  --notify CHANNELS where the news goes: desktop, email, webhook, feed, comma-separated\n"
                        "                    (the default: desktop); 'test' sends a test to each of them\n"
                        "  --feed PATH       the Atom file the feed channel replaces\n"
                        "  --webhook URL     where the webhook channel posts; its secret from the variable\n"
                        "                    named, or standard input, kept in the secret service\n");
    const QString mail =
        CommandLine::tr("quorlin mail set --server URL --from ADDRESS --to ADDRESSES [--user USER] [--ca-file FILE]\n"
                        "                 [--password-env VAR|--password-stdin]\n"
                        "quorlin mail show\n"
                        "  The mail account the email channel sends through: smtps://host:465 (TLS) or\n"
                        "  smtp://host:587 (STARTTLS, never in the clear). The password is kept in the secret\n"
                        "  service, never in the settings file.\n");
    const QString site = CommandLine::tr(
        "quorlin site list [--format text|json]\n"
        "quorlin site set N URL [--search|--no-search] [--forum|--no-forum] [--all-links|--no-all-links]\n"
        "quorlin site clear N\n"
        "quorlin site export [--format text|opml]\n"
        "quorlin site import FILE\n"
        "  The site table's fifteen rows, as the Input URLs dialog edits them. 'set' checks the\n"
        "  address as the dialog does; a flag not given keeps its value (a row that was empty is\n"
        "  searched). 'import' adds the sites of a file of lines (an address, then 'forum',\n"
        "  'no-search' or 'all-links') or of an OPML outline, as 'export' writes them, to the\n"
        "  empty rows; FILE '-' is standard input.\n");
    // Appended to each topic below, so the exit codes are stated in one place.
    const QString exits =
        CommandLine::tr("Exit status: 0 when something was listed (something new for --new-only and watch run),\n"
                        "1 when nothing was, 2 on an error.\n");
    // The topic is the helpTopic a parser set. An empty or unknown one matches none of these tests
    // and falls through to the general text.
    if (topic == QLatin1String("search"))
        return CommandLine::tr("Usage: ") + search + QLatin1Char('\n') + exits;
    if (topic == QLatin1String("watch"))
        return CommandLine::tr("Usage: ") + watch + QLatin1Char('\n') + exits;
    if (topic == QLatin1String("site"))
        return CommandLine::tr("Usage: ") + site + QLatin1Char('\n') + mail + QLatin1Char('\n') + exits;
    if (topic == QLatin1String("mail"))
        return CommandLine::tr("Usage: ") + mail + QLatin1Char('\n') + exits;
    return CommandLine::tr("Usage: quorlin [--tray]\n"
                           "  Opens the window; with --tray, only the tray icon while watches are kept.\n"
                           "quorlin --help | --version\n\n")
           + search + QLatin1Char('\n') + watch + QLatin1Char('\n') + site + QLatin1Char('\n') + exits;
}

} // namespace quorlin
