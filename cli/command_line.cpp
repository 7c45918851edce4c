#include "cli/command_line.h"

#include "watch/watch.h"

#include <QCommandLineParser>

namespace quorlin {

namespace {

using Command = CommandLine::Command;

CommandLine Failed(const QString &error)
{
    CommandLine line;
    line.command = Command::Error;
    line.error = error;
    return line;
}

const QCommandLineOption HelpOption({QStringLiteral("h"), QStringLiteral("help")}, QStringLiteral("Show this help."));
const QCommandLineOption AndOption(QStringLiteral("and"), QStringLiteral("Both keywords must occur."));
const QCommandLineOption DeepOption(QStringLiteral("deep"), QStringLiteral("Deep-search this site."),
                                    QStringLiteral("SITE"));
const QCommandLineOption NewOnlyOption(QStringLiteral("new-only"), QStringLiteral("List only new results."));
const QCommandLineOption FormatOption(QStringLiteral("format"), QStringLiteral("text, csv or json."),
                                      QStringLiteral("FORMAT"), QStringLiteral("text"));
const QCommandLineOption ReaderOption(QStringLiteral("reader"), QStringLiteral("browser or auto."),
                                      QStringLiteral("READER"));
const QCommandLineOption EveryOption(QStringLiteral("every"), QStringLiteral("How often the watch runs."),
                                     QStringLiteral("INTERVAL"), QStringLiteral("1h"));

// Parses the arguments after the command's name; false with the line's error set when they do not
// parse.
bool ParseOptions(QCommandLineParser &parser, const QStringList &rest, const QString &name, CommandLine &line)
{
    parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
    parser.addOption(HelpOption);
    if (!parser.parse(QStringList{name} + rest)) {
        line = Failed(parser.errorText());
        return false;
    }
    return true;
}

bool ReadFormat(const QCommandLineParser &parser, CommandLine &line, bool csvAllowed)
{
    line.formatGiven = parser.isSet(FormatOption);
    const QString format = parser.value(FormatOption).toLower();
    if (format == QLatin1String("text"))
        line.format = CommandLine::Format::Text;
    else if (format == QLatin1String("json"))
        line.format = CommandLine::Format::Json;
    else if (format == QLatin1String("csv") && csvAllowed)
        line.format = CommandLine::Format::Csv;
    else {
        line =
            Failed(CommandLine::tr("Unknown format '%1': use %2.")
                       .arg(format, csvAllowed ? QStringLiteral("text, csv or json") : QStringLiteral("text or json")));
        return false;
    }
    return true;
}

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
    QStringList keywords;
    for (const QString &word : words)
        for (const QString &part : word.split(QLatin1Char(','), Qt::SkipEmptyParts))
            if (!part.trimmed().isEmpty())
                keywords << part.trimmed();
    if (keywords.isEmpty()) {
        line = Failed(CommandLine::tr("No keyword given."));
        return false;
    }
    line.keywords = keywords.join(QStringLiteral(", "));
    return true;
}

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
    if (parser.isSet(DeepOption) && line.deepSite.isEmpty())
        return Failed(CommandLine::tr("--deep needs a site."));
    if (ReadFormat(parser, line, true) && ReadReader(parser, line))
        ReadKeywords(parser.positionalArguments(), line);
    return line;
}

CommandLine ParseWatch(const QStringList &rest)
{
    CommandLine line;
    QCommandLineParser parser;
    parser.addOptions({AndOption, DeepOption, FormatOption, EveryOption, ReaderOption});
    if (!ParseOptions(parser, rest, QStringLiteral("watch"), line))
        return line;
    QStringList words = parser.positionalArguments();
    if (parser.isSet(HelpOption) || words.isEmpty()) {
        line.command = words.isEmpty() && !parser.isSet(HelpOption) ? Command::Error : Command::Help;
        line.helpTopic = QStringLiteral("watch");
        if (line.command == Command::Error)
            line.error = CommandLine::tr("Which watch command: list, add, remove or run?");
        return line;
    }
    const QString verb = words.takeFirst();
    // Options that belong to another verb are refused, not ignored.
    const auto only = [&](std::initializer_list<const QCommandLineOption *> allowed) {
        for (const QCommandLineOption *option : {&AndOption, &DeepOption, &FormatOption, &EveryOption, &ReaderOption}) {
            if (parser.isSet(*option) && std::find(allowed.begin(), allowed.end(), option) == allowed.end()) {
                line = Failed(CommandLine::tr("watch %1 takes no --%2.").arg(verb, option->names().constFirst()));
                return false;
            }
        }
        return true;
    };
    if (verb == QLatin1String("list")) {
        line.command = Command::WatchList;
        if (!only({&FormatOption}) || !ReadFormat(parser, line, false))
            return line;
        if (!words.isEmpty())
            return Failed(CommandLine::tr("watch list takes no name."));
        return line;
    }
    if (verb == QLatin1String("add")) {
        line.command = Command::WatchAdd;
        if (!only({&AndOption, &DeepOption, &EveryOption}))
            return line;
        if (words.isEmpty())
            return Failed(CommandLine::tr("watch add needs a name and keywords."));
        line.watchName = words.takeFirst().trimmed();
        if (line.watchName.isEmpty())
            return Failed(CommandLine::tr("A watch needs a name."));
        line.choice = parser.isSet(AndOption) ? Combinator::And : Combinator::Or;
        line.deepSite = parser.value(DeepOption).trimmed();
        if (parser.isSet(DeepOption) && line.deepSite.isEmpty())
            return Failed(CommandLine::tr("--deep needs a site."));
        const QString given = parser.value(EveryOption);
        const auto every = ParseInterval(given);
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
        ReadKeywords(words, line);
        return line;
    }
    if (verb == QLatin1String("remove") || verb == QLatin1String("run")) {
        line.command = verb == QLatin1String("run") ? Command::WatchRun : Command::WatchRemove;
        if (line.command == Command::WatchRun
                ? !only({&ReaderOption, &FormatOption}) || !ReadReader(parser, line) || !ReadFormat(parser, line, false)
                : !only({}))
            return line;
        if (words.size() > 1)
            return Failed(CommandLine::tr("watch %1 takes one name; quote a name with spaces.").arg(verb));
        if (words.isEmpty() && line.command == Command::WatchRemove)
            return Failed(CommandLine::tr("watch remove needs the name of a watch."));
        line.watchName = words.value(0).trimmed();
        return line;
    }
    return Failed(CommandLine::tr("Unknown watch command '%1': use list, add, remove or run.").arg(verb));
}

} // namespace

CommandLine ParseCommandLine(const QStringList &arguments)
{
    const QStringList rest = arguments.mid(1);
    if (rest.isEmpty())
        return {};
    const QString first = rest.constFirst();
    if (first == QLatin1String("search"))
        return ParseSearch(rest.mid(1));
    if (first == QLatin1String("watch"))
        return ParseWatch(rest.mid(1));

    CommandLine line;
    QCommandLineParser parser;
    const QCommandLineOption version(QStringLiteral("version"), QStringLiteral("Show the version."));
    const QCommandLineOption tray(QStringLiteral("tray"), QStringLiteral("Start in the tray."));
    parser.addOptions({version, tray});
    if (!ParseOptions(parser, rest, QStringLiteral("quorlin"), line))
        return line;
    if (parser.isSet(HelpOption)) {
        line.command = Command::Help;
        return line;
    }
    if (parser.isSet(version)) {
        line.command = Command::Version;
        return line;
    }
    if (!parser.positionalArguments().isEmpty())
        return Failed(
            CommandLine::tr("Unknown command '%1': use search or watch.").arg(parser.positionalArguments()[0]));
    line.tray = parser.isSet(tray);
    return line;
}

QString UsageText(const QString &topic)
{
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
                        "quorlin watch add [--and] [--deep SITE] [--every INTERVAL] NAME KEYWORD [KEYWORD]\n"
                        "quorlin watch remove NAME\n"
                        "quorlin watch run [--reader browser|auto] [--format text|json] [NAME]\n"
                        "  Watches are searches that run on their own while Quorlin runs. 'run' runs them (or the\n"
                        "  named one) now, one after another, notifies the desktop of new results and exits.\n"
                        "  With --format, it lists the new results (caption, address, site, watch) and says how\n"
                        "  each watch ended on standard error.\n"
                        "  --every INTERVAL  15m to 24h, as 30m, 2h or 1h30m (the default: 1h)\n");
    const QString exits =
        CommandLine::tr("Exit status: 0 when something was listed (something new for --new-only and watch run),\n"
                        "1 when nothing was, 2 on an error.\n");
    if (topic == QLatin1String("search"))
        return CommandLine::tr("Usage: ") + search + QLatin1Char('\n') + exits;
    if (topic == QLatin1String("watch"))
        return CommandLine::tr("Usage: ") + watch + QLatin1Char('\n') + exits;
    return CommandLine::tr("Usage: quorlin [--tray]\n"
                           "  Opens the window; with --tray, only the tray icon while watches are kept.\n"
                           "quorlin --help | --version\n\n")
           + search + QLatin1Char('\n') + watch + QLatin1Char('\n') + exits;
}

} // namespace quorlin
