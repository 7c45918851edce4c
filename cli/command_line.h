#pragma once

#include "common/query.h"
#include "watch/watch.h"

#include <QCoreApplication>
#include <QString>
#include <QStringList>

#include <chrono>
#include <optional>

namespace quorlin {

// The program's command line, read without a display or an application object; its sentences are
// in the user's language once the application has installed its translations.
struct CommandLine
{
    Q_DECLARE_TR_FUNCTIONS(CommandLine)

public:
    enum class Command {
        Window,      // no command: the window, as ever
        Help,        // --help, for the program or for one command
        Version,     // --version
        Search,      // search [--and] [--deep SITE] [--new-only] [--format F] [--reader R] KEYWORDS
        WatchList,   // watch list [--format text|json]
        WatchAdd,    // watch add [--and] [--deep SITE] [--every INTERVAL] NAME KEYWORDS
        WatchRemove, // watch remove NAME
        WatchRun,    // watch run [--reader R] [--format text|json] [NAME]
        WatchTest,   // watch test NAME: a test message on each of its channels
        SiteList,    // site list [--format text|json]
        SiteSet,     // site set N URL [--forum|--no-forum] [--search|--no-search] [--all-links|--no-all-links]
        SiteClear,   // site clear N
        SiteExport,  // site export [--format text|opml]
        SiteImport,  // site import FILE
        MailSet, // mail set --server URL --user U --from F --to LIST [--ca-file F] [--password-env VAR|--password-stdin]
        MailShow, // mail show
        Error,    // what is wrong is in `error`
    };
    enum class Format { Text, Csv, Json, Opml };
    // Which reader reads the pages: as the setting says, or as --reader says for this command.
    enum class Reading { Setting, Browser, Auto };

    Command command = Command::Window;
    QString error;
    QString helpTopic; // "", "search" or "watch"
    bool tray = false; // the window's start: only the tray icon, as at login

    QString keywords; // "apple, pear": the words given, joined as the window's field holds two
    Combinator choice = Combinator::Or;
    QString deepSite;
    bool newOnly = false;
    Format format = Format::Text;
    bool formatGiven = false; // watch run lists the new results only when asked to
    Reading reading = Reading::Setting;
    QString watchName;
    std::chrono::minutes every{60};

    // The site commands': a row by its number (1 to 15), an address or a file, and the flags given.
    int siteNumber = 0;
    QString siteAddress;
    QString siteFile; // "-": standard input
    std::optional<bool> siteSearch;
    std::optional<bool> siteForum;
    std::optional<bool> siteAllLinks;

    // Where a watch's news goes (watch add), and the secrets and mail account a server is given.
    std::optional<Channels> channels;
    QString feedPath;
    QString webhook;
    QString secretEnv;        // the environment variable that holds a secret: never an argument itself
    bool secretStdin = false; // the secret is the first line of standard input
    QString mailServer;
    QString mailUser;
    QString mailFrom;
    QString mailTo;
    QString mailCaFile;

    bool IsForTerminal() const { return command != Command::Window; }
};

// `arguments` as main gets them, the program's name first.
CommandLine ParseCommandLine(const QStringList &arguments);

// The usage text of the program, or of one command ("search", "watch").
QString UsageText(const QString &topic);

// The exit statuses, as grep's: something listed, nothing listed, an error.
enum ExitStatus { ExitFound = 0, ExitNothing = 1, ExitError = 2 };

} // namespace quorlin
