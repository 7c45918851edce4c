#include "cli/command_runner.h"

#include "common/termination_signals.h"
#include "engine/result_export.h"
#include "engine/run_feed.h"
#include "engine/search_controller.h"
#include "engine/search_request.h"
#include "engine/session.h"
#include "engine/watch_notices.h"
#include "engine/watcher.h"
#include "sentences/run_sentences.h"
#include "watch/watch_store.h"

#include <QCoreApplication>
#include <QCoroSignal>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTextStream>

#include <cstdio>

namespace quorlin {

namespace {

using Format = CommandLine::Format;

// The time a command waits for the desktop to take its notifications.
constexpr std::chrono::seconds NotificationWait{10};

// A watch's results name the watch too.
void PrintResults(const QList<ListedResult> &results, Format format, QTextStream &out, const QString &watch = {})
{
    switch (format) {
    case Format::Csv:
        out << QString::fromUtf8(ResultsAsCsv(results));
        break;
    case Format::Json:
        for (const ListedResult &result : results) {
            QJsonObject object{{QStringLiteral("caption"), result.caption},
                               {QStringLiteral("address"), result.address},
                               {QStringLiteral("site"), result.site},
                               {QStringLiteral("new"), result.isNew}};
            if (!watch.isEmpty())
                object.insert(QStringLiteral("watch"), watch);
            out << QString::fromUtf8(QJsonDocument(object).toJson(QJsonDocument::Compact)) << '\n';
        }
        break;
    case Format::Text:
        for (const ListedResult &result : results)
            out << OneLine(result.caption) << '\t' << OneLine(result.address) << '\t' << OneLine(result.site) << '\t'
                << (watch.isEmpty() ? QString::fromLatin1(result.isNew ? "new" : "-") : OneLine(watch)) << '\n';
        break;
    }
}

QString TimeText(const QDateTime &time)
{
    return time.isValid() ? time.toUTC().toString(Qt::ISODate) : QString();
}

// What the one keyword rule left out of the keywords given, said rather than refused.
void SayKeywordRule(const KeywordReading &reading, QTextStream &err)
{
    if (!reading.ignored.isEmpty())
        err << "quorlin: " << RunSentences::KeywordsIgnored(reading.ignored) << '\n';
    if (reading.andDropped) {
        const SearchQuery &query = reading.query;
        err << "quorlin: "
            << RunSentences::AndWithOneKeyword(query.keyword1.isEmpty() ? query.keyword2 : query.keyword1) << '\n';
    }
}

// What ends a run's command besides its results: a run that failed, sites none of which could be
// loaded, a history that does not hold the run. Each is said; any of them is an error.
int Problems(const RunOutcome &outcome, QTextStream &err)
{
    int problems = 0;
    if (outcome.end == RunOutcome::End::Failed) {
        err << "quorlin: " << outcome.error << '\n';
        ++problems;
    }
    // A line for each site that could not be read; only none read at all is an error.
    for (const SiteFailure &failed : outcome.unloadedSites)
        err << "quorlin: " << RunSentences::SiteFailed(failed.site, failed.why) << '\n';
    if (NoSiteLoaded(outcome))
        ++problems;
    for (const DroppedLinks &links : outcome.droppedLinks)
        err << "quorlin: " << RunSentences::LinksLeftOutAt(links.site, links.count) << '\n';
    if (!outcome.written) {
        err << "quorlin: " << outcome.historyError << '\n';
        ++problems;
    }
    return problems;
}

QCoro::Task<int> Search(const CommandLine &line, Session &session, QTextStream &out, QTextStream &err)
{
    RunFeed &runs = session.UserRuns();
    std::optional<RunOutcome> ended;
    const QMetaObject::Connection connection =
        QObject::connect(&runs, &RunFeed::recorded, [&ended](const RunOutcome &outcome) { ended = outcome; });
    const SearchRequest request = line.deepSite.isEmpty()
                                      ? SearchRequest::Quick(line.keywords, line.choice)
                                      : SearchRequest::Deep(line.keywords, line.choice, line.deepSite);
    SayKeywordRule(request.Reading(), err);
    const SearchController::Start start = session.Start(request);
    if (start != SearchController::Start::Started) {
        QObject::disconnect(connection);
        err << SearchController::Explain(start) << '\n';
        co_return ExitError;
    }
    if (!ended)
        co_await qCoro(&runs, &RunFeed::recorded);
    QObject::disconnect(connection);
    // Printed once the history holds them: a command ended right after its output loses nothing.
    QList<ListedResult> shown = ended->results;
    if (line.newOnly)
        shown.removeIf([](const ListedResult &result) { return !result.isNew; });
    PrintResults(shown, line.format, out);
    if (Problems(*ended, err) > 0)
        co_return ExitError;
    co_return shown.isEmpty() ? ExitNothing : ExitFound;
}

int ListWatches(const CommandLine &line, Session &session, QTextStream &out, QTextStream &err)
{
    QList<Watch> watches;
    try {
        watches = WatchStore(session.Store()).Load();
    } catch (const StoreError &error) {
        err << QString::fromUtf8(error.what()) << '\n';
        return ExitError;
    }
    const Watcher &watcher = session.Watches();
    for (const Watch &watch : std::as_const(watches)) {
        const QDateTime next = watcher.NextRun(watch);
        if (line.format == Format::Json) {
            const QJsonObject object{{QStringLiteral("name"), watch.name},
                                     {QStringLiteral("keywords"), watch.keywords},
                                     {QStringLiteral("combinator"), CombinatorName(watch.choice)},
                                     {QStringLiteral("deepSite"), watch.deepSite},
                                     {QStringLiteral("everyMinutes"), qint64(watch.interval.count())},
                                     {QStringLiteral("lastEnded"), TimeText(watch.lastEnded)},
                                     {QStringLiteral("lastEnd"), WatchEndName(watch.lastEnd)},
                                     {QStringLiteral("lastError"), watch.lastError},
                                     {QStringLiteral("lastNew"), watch.lastNew},
                                     {QStringLiteral("lastFound"), watch.lastFound},
                                     {QStringLiteral("nextRun"), TimeText(next)}};
            out << QString::fromUtf8(QJsonDocument(object).toJson(QJsonDocument::Compact)) << '\n';
        } else {
            const QString search = watch.IsDeep() ? QStringLiteral("deep ") + watch.deepSite : QStringLiteral("quick");
            out << OneLine(watch.name) << '\t' << OneLine(watch.keywords) << '\t' << CombinatorName(watch.choice)
                << '\t' << OneLine(search) << '\t' << IntervalText(watch.interval) << '\t' << TimeText(watch.lastEnded)
                << '\t' << OneLine(RunSentences::WatchEndLine(watch)) << '\t' << TimeText(next) << '\n';
        }
    }
    return watches.isEmpty() ? ExitNothing : ExitFound;
}

int AddWatch(const CommandLine &line, Session &session, QTextStream &out, QTextStream &err)
{
    Watch watch;
    watch.name = line.watchName;
    watch.keywords = line.keywords;
    watch.choice = line.choice;
    watch.deepSite = line.deepSite;
    watch.interval = line.every;
    SayKeywordRule(ReadKeywords(watch.keywords, watch.choice), err);
    if (const QString problem = session.Watches().Add(watch); !problem.isEmpty()) {
        err << problem << '\n';
        return ExitError;
    }
    out << RunSentences::WatchAdded(watch.name.trimmed(), IntervalText(watch.interval)) << '\n';
    return ExitFound;
}

int RemoveWatch(const CommandLine &line, Session &session, QTextStream &err)
{
    if (const QString problem = session.Watches().Remove(line.watchName); !problem.isEmpty()) {
        err << problem << '\n';
        return ExitError;
    }
    return ExitFound;
}

QCoro::Task<int> RunWatches(const CommandLine &line, Session &session, QTextStream &out, QTextStream &err)
{
    Watcher &watcher = session.Watches();
    watcher.Reload();
    if (!line.watchName.isEmpty() && !watcher.Find(line.watchName)) {
        err << RunSentences::NoWatchNamed(line.watchName) << '\n';
        co_return ExitError;
    }
    WatchNotices notices;
    bool anyNew = false;
    bool anyFailed = false;
    // Said once the history holds the run, as a watch's end is kept only then.
    const QMetaObject::Connection connection =
        QObject::connect(&watcher, &Watcher::runEnded, [&](const Watch &watch, const RunOutcome &outcome) {
            anyNew = anyNew || outcome.newResults > 0;
            anyFailed = anyFailed || watch.lastEnd != Watch::End::Done || !outcome.written;
            // Asked for the results, the output holds only them, in the format asked for.
            QTextStream &said = line.formatGiven ? err : out;
            said << OneLine(watch.name) << ": " << OneLine(RunSentences::WatchEndLine(watch)) << '\n';
            if (line.formatGiven) {
                QList<ListedResult> fresh = outcome.results;
                fresh.removeIf([](const ListedResult &result) { return !result.isNew; });
                PrintResults(fresh, line.format, out, watch.name);
            }
            out.flush();
            if (!outcome.written && !outcome.historyError.isEmpty() && watch.lastEnd != Watch::End::Failed)
                err << "quorlin: " << outcome.historyError << '\n';
            notices.Send(watch, outcome);
        });
    if (line.watchName.isEmpty())
        watcher.RunAllNow();
    else
        watcher.RunNow(line.watchName);
    co_await qCoro(&watcher, &Watcher::idle);
    QObject::disconnect(connection);
    while (notices.Pending() > 0) {
        if (!co_await qCoro(&notices, &WatchNotices::answered, NotificationWait))
            break;
    }
    // A failure outweighs what the other watches found: a script must hear of it.
    co_return anyFailed ? ExitError : anyNew ? ExitFound : ExitNothing;
}

} // namespace

QCoro::Task<int> RunCommand(CommandLine line, Session &session, QTextStream &out, QTextStream &err)
{
    // A store that cannot be read is an error, not an empty site table.
    if (const QString &problem = session.Sites().error; !problem.isEmpty()) {
        err << problem << '\n';
        co_return ExitError;
    }
    // Searches say when they run without the user's logins.
    if (const QString notice = session.ProfileNotice();
        !notice.isEmpty()
        && (line.command == CommandLine::Command::Search || line.command == CommandLine::Command::WatchRun))
        err << "quorlin: " << notice << '\n';
    switch (line.command) {
    case CommandLine::Command::Search:
        co_return co_await Search(line, session, out, err);
    case CommandLine::Command::WatchList:
        co_return ListWatches(line, session, out, err);
    case CommandLine::Command::WatchAdd:
        co_return AddWatch(line, session, out, err);
    case CommandLine::Command::WatchRemove:
        co_return RemoveWatch(line, session, err);
    case CommandLine::Command::WatchRun:
        co_return co_await RunWatches(line, session, out, err);
    default:
        break;
    }
    err << "Not a command for a session.\n";
    co_return ExitError;
}

void KeepQtQuiet()
{
    if (qEnvironmentVariableIsSet("QUORLIN_DEBUG"))
        return;
    qInstallMessageHandler([](QtMsgType type, const QMessageLogContext &, const QString &message) {
        if (type == QtCriticalMsg || type == QtFatalMsg)
            std::fprintf(stderr, "%s\n", qPrintable(message));
    });
}

int RunCommandLine(const CommandLine &line)
{
    QTextStream out(stdout);
    QTextStream err(stderr);
    switch (line.command) {
    case CommandLine::Command::Help:
        out << UsageText(line.helpTopic);
        return ExitFound;
    case CommandLine::Command::Version:
        out << QCoreApplication::applicationName() << ' ' << QCoreApplication::applicationVersion() << '\n';
        return ExitFound;
    case CommandLine::Command::Error:
        err << "quorlin: " << line.error << '\n' << CommandLine::tr("Try 'quorlin --help'.") << '\n';
        return ExitError;
    default:
        break;
    }
    const bool readsPages =
        line.command == CommandLine::Command::Search || line.command == CommandLine::Command::WatchRun;
    const std::unique_ptr<Session> session = OpenUserSession(readsPages ? Pages::Read : Pages::None);
    if (line.reading != CommandLine::Reading::Setting)
        session->UseReader(line.reading == CommandLine::Reading::Browser ? Reader::Browser : Reader::Auto);
    // A signal ends the command as a run's end does: the run ends with its history written, and
    // what it listed is printed before the program ends by the signal.
    TerminationSignals signals;
    QObject::connect(&signals, &TerminationSignals::received, session.get(), [&session] { session->Shutdown(); });
    int status = ExitError;
    auto run = [&]() -> QCoro::Task<> {
        status = co_await RunCommand(line, *session, out, err);
        out.flush();
        err.flush();
        QCoreApplication::exit(status);
    };
    // Started from the event loop, so that exit() reaches it.
    QMetaObject::invokeMethod(
        QCoreApplication::instance(), [&] { run(); }, Qt::QueuedConnection);
    QCoreApplication::exec();
    return status;
}

} // namespace quorlin
