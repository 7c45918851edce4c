/*
 * Carries out one parsed command and turns its outcome into an exit status. RunCommandLine answers
 * help, version and a faulty line at once; for anything else it opens a session, starts the event
 * loop and lets RunCommand pick the function for the command. Searches, watch runs, tests and the
 * keeping of secrets are coroutines that wait for Qt signals or futures, so they need that loop
 * running; the other commands finish without waiting. Results go to `out` and complaints to `err`.
 * Site commands share one path, which loads the table under a lock and stores only the values a
 * command has put into `changes`.
 */
#include "cli/command_runner.h"

#include "common/termination_signals.h"
#include "common/text_rules.h"
#include "common/web_address.h"
#include "config/site_exchange.h"
#include "config/stored_sites.h"
#include "engine/result_export.h"
#include "engine/run_feed.h"
#include "engine/search_controller.h"
#include "engine/search_request.h"
#include "engine/session.h"
#include "engine/watch_delivery.h"
#include "engine/watch_notices.h"
#include "engine/watcher.h"
#include "secrets/secret_store.h"
#include "sentences/run_sentences.h"
#include "watch/watch_store.h"

#include <QCoreApplication>
#include <QCoroFuture>
#include <QCoroSignal>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPromise>
#include <QTextStream>

#include <cstdio>

namespace quorlin {

namespace {

using Format = CommandLine::Format;

// The time a command waits for the desktop to take its notifications.
constexpr std::chrono::seconds NotificationWait{10};
// A delivery retries with back-off: a mail server that never answers takes its attempts' timeouts.
constexpr std::chrono::minutes DeliveryWait{10};

// A watch's results name the watch too.
void PrintResults(const QList<ListedResult> &results, Format format, QTextStream &out, const QString &watch = {})
{
    // JSON is written as one compact object per line, not as an array, so the output of several
    // watches can follow on and still be read line by line. The fourth text column depends on the
    // caller: "new" or "-" for a search, the watch's name for a watch run, which has already
    // removed the results that are not new. CSV takes no watch name.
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
    case Format::Opml: // not a format of results: the line refuses it
    case Format::Text:
        for (const ListedResult &result : results)
            out << OneLine(result.caption) << '\t' << OneLine(result.address) << '\t' << OneLine(result.site) << '\t'
                << (watch.isEmpty() ? QString::fromLatin1(result.isNew ? "new" : "-") : OneLine(watch)) << '\n';
        break;
    }
}

// Always UTC, whatever the local zone: 14:30 at two hours ahead of UTC ends in "T12:30:00Z". An
// invalid time gives an empty string, so the column or JSON key stays in place with nothing in it.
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
        // The remaining keyword may stand in either field: with keyword1 empty and keyword2
        // "pear", the sentence names "pear".
        err << "quorlin: "
            << RunSentences::AndWithOneKeyword(query.keyword1.isEmpty() ? query.keyword2 : query.keyword1) << '\n';
    }
}

// What ends a run's command besides its results: a run that failed, sites none of which could be
// loaded, a history that does not hold the run. Each is said; any of them is an error.
int Problems(const RunOutcome &outcome, QTextStream &err)
{
    // No problem hides the next: a failed run whose history could not be written either gives both
    // messages and a count of 2. The number is a count and not an exit status; the caller only
    // asks whether it is above zero.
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

// Starts a quick or a deep search, depending on whether a deep site was given, and waits until the
// run feed records its outcome. Results are printed even when Problems then makes the status an
// error, so a partly failed search still shows what it found.
QCoro::Task<int> Search(const CommandLine &line, Session &session, QTextStream &out, QTextStream &err)
{
    RunFeed &runs = session.UserRuns();
    std::optional<RunOutcome> ended;
    // Connected before the start, so that an outcome recorded while Start is still running is not
    // missed. Qt calls slots in the order they were connected, so this one has also filled `ended`
    // by the time the wait below resumes.
    const QMetaObject::Connection connection =
        QObject::connect(&runs, &RunFeed::recorded, [&ended](const RunOutcome &outcome) { ended = outcome; });
    const SearchRequest request = line.deepSite.isEmpty()
                                      ? SearchRequest::Quick(line.keywords, line.choice)
                                      : SearchRequest::Deep(line.keywords, line.choice, line.deepSite);
    SayKeywordRule(request.Reading(), err);
    const SearchController::Start start = session.Start(request);
    // A refused start records no outcome to wait for, so the command must leave here; going on
    // would wait for a signal that has no run behind it.
    if (start != SearchController::Start::Started) {
        QObject::disconnect(connection);
        err << SearchController::Explain(start) << '\n';
        co_return ExitError;
    }
    // Waits only if the outcome has not come already: a wait begun after the signal would miss it.
    if (!ended)
        co_await qCoro(&runs, &RunFeed::recorded);
    // The lambda writes into this coroutine's frame and has no context object to end the
    // connection, so it is cut by hand before the frame goes.
    QObject::disconnect(connection);
    // Printed once the history holds them: a command ended right after its output loses nothing.
    QList<ListedResult> shown = ended->results;
    if (line.newOnly)
        shown.removeIf([](const ListedResult &result) { return !result.isNew; });
    PrintResults(shown, line.format, out);
    if (Problems(*ended, err) > 0)
        co_return ExitError;
    // The status follows the filtered list: five results of which none is new give ExitFound
    // normally, but ExitNothing with newOnly set.
    co_return shown.isEmpty() ? ExitNothing : ExitFound;
}

// Reads the watches straight from the store and asks the session's watcher only for the next run
// of each. JSON holds the stored values, such as the interval in minutes, while the text columns
// hold readable forms of them. No watches at all is ExitNothing, not an error.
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
                                     {QStringLiteral("notify"), ChannelNames(watch.channels)},
                                     {QStringLiteral("feed"), watch.feedPath},
                                     {QStringLiteral("webhook"), watch.webhook},
                                     {QStringLiteral("lastDelivery"), watch.lastDelivery},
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

// A secret given to a command: from the environment variable named, or the first line of standard
// input; never an argument. Empty when none is given; none when the variable is not set.
std::optional<QByteArray> GivenSecret(const CommandLine &line, QTextStream &err)
{
    // A named variable wins over standard input if both are given. The two empty outcomes differ:
    // nullopt means the error has been said and the caller must stop, while an empty array means
    // there is no secret to keep. A variable that is set but empty falls in the second group.
    if (!line.secretEnv.isEmpty()) {
        if (!qEnvironmentVariableIsSet(line.secretEnv.toLocal8Bit().constData())) {
            err << "quorlin: " << CommandLine::tr("The variable %1 is not set.").arg(line.secretEnv) << '\n';
            return std::nullopt;
        }
        return qgetenv(line.secretEnv.toLocal8Bit().constData());
    }
    if (line.secretStdin) {
        QFile in;
        if (!in.open(stdin, QIODevice::ReadOnly))
            return QByteArray();
        QByteArray secret = in.readLine();
        // readLine keeps the line's end, which would become part of the secret: "abc\r\n" must be
        // kept as "abc". Spaces are left alone, as they may belong to it.
        while (secret.endsWith('\n') || secret.endsWith('\r'))
            secret.chop(1);
        return secret;
    }
    return QByteArray();
}

// Keeps the secret in the secret service; why not, or nothing when it is kept.
QCoro::Task<QString> KeepSecret(const QString &key, const QByteArray &secret)
{
    // Turns the store's callback into something a coroutine can await. The callback holds a
    // reference to `kept`, and `secrets` is both the store and the callback's context, so both
    // must live until the answer is in; as locals of the suspended coroutine they do.
    SecretStore secrets;
    QPromise<QString> kept;
    QFuture<QString> answer = kept.future();
    kept.start();
    secrets.Write(key, secret, &secrets, [&kept](const QString &error) {
        kept.addResult(error);
        kept.finish();
    });
    co_return co_await answer;
}

// Adds the watch first and keeps its webhook secret afterwards, so a watch that is refused leaves
// no secret behind.
QCoro::Task<int> AddWatch(const CommandLine &line, Session &session, QTextStream &out, QTextStream &err)
{
    // Read before anything is stored: a variable that is not set ends the command with no watch
    // added.
    const std::optional<QByteArray> secret = GivenSecret(line, err);
    if (!secret)
        co_return ExitError;
    Watch watch;
    watch.name = line.watchName;
    watch.keywords = line.keywords;
    watch.choice = line.choice;
    watch.deepSite = line.deepSite;
    watch.interval = line.every;
    // With no channels on the line the watch tells the desktop only. Channels that are given
    // replace this default and do not add to it.
    watch.channels = line.channels.value_or(Channel::Desktop);
    watch.feedPath = line.feedPath;
    watch.webhook = line.webhook;
    SayKeywordRule(ReadKeywords(watch.keywords, watch.choice), err);
    if (const QString problem = session.Watches().Add(watch); !problem.isEmpty()) {
        err << problem << '\n';
        co_return ExitError;
    }
    out << RunSentences::WatchAdded(watch.name.trimmed(), IntervalText(watch.interval)) << '\n';
    if (!secret->isEmpty()) {
        // The watch has been added by now. If the secret cannot be kept the command ends with
        // ExitError, but the watch stays.
        if (const QString problem = co_await KeepSecret(WebhookSecretKey(watch.name), *secret); !problem.isEmpty()) {
            err << "quorlin: " << problem << '\n';
            co_return ExitError;
        }
    }
    co_return ExitFound;
}

// "Send a test" of the command line: a message on each of the watch's channels but the desktop's.
QCoro::Task<int> TestWatch(const CommandLine &line, Session &session, QTextStream &out, QTextStream &err)
{
    Watcher &watcher = session.Watches();
    watcher.Reload();
    const Watch *watch = watcher.Find(line.watchName);
    if (!watch) {
        err << RunSentences::NoWatchNamed(line.watchName) << '\n';
        co_return ExitError;
    }
    // A copy of the channel bits, taken before the wait: the last line needs them, and `watch`
    // points into what the watcher holds, which should not be relied on across a suspension. A
    // watch on desktop and email leaves only email here.
    const Channels told = watch->channels & (Channel::Email | Channel::Webhook | Channel::Feed);
    if (!told) {
        err << "quorlin: " << CommandLine::tr("The watch tells only the desktop: there is nothing to test.") << '\n';
        co_return ExitNothing;
    }
    WatchDelivery &delivery = session.Delivery();
    delivery.SendTest(*watch);
    const auto answer = co_await qCoro(&delivery, &WatchDelivery::delivered, DeliveryWait);
    // An empty answer means the time ran out. Otherwise the second value of the signal lists the
    // failures, and an empty list there means the test went through.
    if (!answer) {
        err << "quorlin: " << CommandLine::tr("No answer from the channels in time.") << '\n';
        co_return ExitError;
    }
    for (const QString &failure : std::get<1>(*answer))
        err << "quorlin: " << failure << '\n';
    if (!std::get<1>(*answer).isEmpty())
        co_return ExitError;
    out << CommandLine::tr("A test went to: %1").arg(ChannelNames(told)) << '\n';
    co_return ExitFound;
}

QCoro::Task<int> SetMail(const CommandLine &line, Session &session, QTextStream &out, QTextStream &err)
{
    // The password is read before the settings are written, so a variable that is not set leaves
    // the stored account as it was.
    const std::optional<QByteArray> password = GivenSecret(line, err);
    if (!password)
        co_return ExitError;
    const MailSettings mail{line.mailServer, line.mailUser, line.mailFrom, line.mailTo, line.mailCaFile};
    try {
        WriteMailSettings(session.Store(), mail);
    } catch (const StoreError &error) {
        err << "quorlin: " << QString::fromUtf8(error.what()) << '\n';
        co_return ExitError;
    }
    // With no password given the secret service is not touched, and the settings change alone. The
    // key is made from the new settings, not from those they replace.
    if (!password->isEmpty()) {
        if (const QString problem = co_await KeepSecret(MailSecretKey(mail), *password); !problem.isEmpty()) {
            err << "quorlin: " << problem << '\n';
            co_return ExitError;
        }
    }
    out << CommandLine::tr("The mail account is set.") << '\n';
    co_return ExitFound;
}

// An account counts as set once it has a server; without one nothing is printed and the status is
// ExitNothing. The password is not among the lines shown.
int ShowMail(Session &session, QTextStream &out, QTextStream &err)
{
    try {
        const MailSettings mail = ReadMailSettings(session.Store());
        if (mail.server.isEmpty())
            return ExitNothing;
        out << "server\t" << OneLine(mail.server) << "\nuser\t" << OneLine(mail.user) << "\nfrom\t"
            << OneLine(mail.from) << "\nto\t" << OneLine(mail.to) << "\nca-file\t" << OneLine(mail.caFile) << '\n';
        return ExitFound;
    } catch (const StoreError &error) {
        err << "quorlin: " << QString::fromUtf8(error.what()) << '\n';
        return ExitError;
    }
}

int RemoveWatch(const CommandLine &line, Session &session, QTextStream &err)
{
    if (const QString problem = session.Watches().Remove(line.watchName); !problem.isEmpty()) {
        err << problem << '\n';
        return ExitError;
    }
    return ExitFound;
}

// Runs one named watch, or all of them when no name is given, and prints each as it ends. It then
// waits in turn for the runs, the desktop notices and the deliveries, since leaving early would
// end the program with messages still on their way.
QCoro::Task<int> RunWatches(const CommandLine &line, Session &session, QTextStream &out, QTextStream &err)
{
    Watcher &watcher = session.Watches();
    watcher.Reload();
    // An unknown name is refused before anything is connected or started. An empty name is no
    // mistake: it stands for all the watches.
    if (!line.watchName.isEmpty() && !watcher.Find(line.watchName)) {
        err << RunSentences::NoWatchNamed(line.watchName) << '\n';
        co_return ExitError;
    }
    WatchNotices notices;
    // The other channels are told as each run ends; what did not arrive is said and kept on the
    // watch's row, and is no failed search.
    WatchDelivery &delivery = session.Delivery();
    const QMetaObject::Connection told = QObject::connect(
        &delivery, &WatchDelivery::delivered, [&err](const QString &watch, const QStringList &failures) {
            for (const QString &failure : failures)
                err << "quorlin: " << OneLine(watch) << ": " << failure << '\n';
        });
    // Gathered over all the runs by the lambda below, as the status can be told only after the
    // last one.
    bool anyNew = false;
    bool anyFailed = false;
    // Said once the history holds the run, as a watch's end is kept only then.
    const QMetaObject::Connection connection =
        QObject::connect(&watcher, &Watcher::runEnded, [&](const Watch &watch, const RunOutcome &outcome) {
            // Counts the run's new results as the outcome gives them, whether or not they are
            // printed. A run that found something but could not be written to the history sets
            // both flags, and the failure then decides the status.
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
            // Lets a watch's lines out when its run ends, instead of holding them in the buffer
            // until the last watch is done.
            out.flush();
            // The history error is added only for a watch that did not itself end as failed, so a
            // failed one gets its end line and no second message here.
            if (!outcome.written && !outcome.historyError.isEmpty() && watch.lastEnd != Watch::End::Failed)
                err << "quorlin: " << outcome.historyError << '\n';
            if (watch.channels.testFlag(Channel::Desktop))
                notices.Send(watch, outcome);
        });
    if (line.watchName.isEmpty())
        watcher.RunAllNow();
    else
        watcher.RunNow(line.watchName);
    co_await qCoro(&watcher, &Watcher::idle);
    QObject::disconnect(connection);
    // Pending is asked before each wait, so notices already answered cost no time. The limit is
    // for each answer and not for the whole: three notices answered 8 seconds apart take 24
    // seconds, and only a gap of 10 seconds ends the loop. Giving up here does not change the
    // status.
    while (notices.Pending() > 0) {
        if (!co_await qCoro(&notices, &WatchNotices::answered, NotificationWait))
            break;
    }
    // The same pattern with the longer limit, counted anew from each delivery. Failures reported
    // meanwhile are printed by the `told` connection, which must therefore stay until this loop is
    // over.
    while (delivery.Pending() > 0) {
        if (!co_await qCoro(&delivery, &WatchDelivery::delivered, DeliveryWait))
            break;
    }
    QObject::disconnect(told);
    // A failure outweighs what the other watches found: a script must hear of it.
    co_return anyFailed ? ExitError : anyNew ? ExitFound : ExitNothing;
}

QString Flag(bool on)
{
    return on ? QStringLiteral("yes") : QStringLiteral("-");
}

// `row` is the site's number in the table, the one that the set and clear commands take. A table
// with no sites listed gives ExitNothing and no output.
int ListSites(const CommandLine &line, const SiteTable &table, QTextStream &out)
{
    const QList<NumberedSite> sites = ListedSites(table);
    for (const NumberedSite &site : sites) {
        if (line.format == Format::Json) {
            const QJsonObject object{{QStringLiteral("row"), site.number},
                                     {QStringLiteral("address"), site.row.address},
                                     {QStringLiteral("search"), site.row.search},
                                     {QStringLiteral("forum"), site.row.forum},
                                     {QStringLiteral("allLinks"), site.row.followAllLinks}};
            out << QString::fromUtf8(QJsonDocument(object).toJson(QJsonDocument::Compact)) << '\n';
        } else {
            out << site.number << '\t' << OneLine(site.row.address) << '\t' << Flag(site.row.search) << '\t'
                << Flag(site.row.forum) << '\t' << Flag(site.row.followAllLinks) << '\n';
        }
    }
    return sites.isEmpty() ? ExitNothing : ExitFound;
}

// The row as the line sets it: its address checked as the Input URLs dialog checks it, the flags
// given, the others kept; a row that was empty is searched, as typing into it in the dialog does.
int SetSite(const CommandLine &line, SiteTable &table, StringValues &changes, QTextStream &err)
{
    if (const SiteAddressFault fault = CheckSiteAddress(line.siteAddress); fault != SiteAddressFault::None) {
        err << "quorlin: " << SiteAddressFaultText(fault) << '\n';
        return ExitError;
    }
    if (IsBlank(line.siteAddress)) {
        err << "quorlin: " << CommandLine::tr("No address given: 'site clear %1' empties the row.").arg(line.siteNumber)
            << '\n';
        return ExitError;
    }
    SiteRow &row = table.Row(line.siteNumber);
    // Must be read before the address is overwritten, as the three defaults below depend on it.
    // With no flags given, an empty row becomes searched, not a forum and without all links; a
    // filled row that was not searched stays so.
    const bool wasEmpty = IsBlank(row.address);
    row.address = line.siteAddress.trimmed();
    row.search = line.siteSearch.value_or(wasEmpty || row.search);
    row.forum = line.siteForum.value_or(!wasEmpty && row.forum);
    row.followAllLinks = line.siteAllLinks.value_or(!wasEmpty && row.followAllLinks);
    // A repeated address is only mentioned, once for each other row that holds it; the row is set
    // all the same. Rows are numbered from 1, and the row being set is skipped, as it would match
    // itself.
    for (int other = 1; other <= SiteRowCount; ++other) {
        if (other != line.siteNumber && SameSiteAddress(table.Row(other).address, row.address))
            err << "quorlin: " << CommandLine::tr("Same address as row %1.").arg(other) << '\n';
    }
    // Filled only here, after every check, so a refused address leaves `changes` empty and the
    // caller stores nothing.
    changes = SiteRowValues(line.siteNumber, row);
    return ExitFound;
}

// Takes a list whole or not at all: a file that cannot be read, is too large, has a wrong line or
// does not fit returns before `changes` is filled, and so nothing is stored.
int ImportSites(const CommandLine &line, SiteTable &table, StringValues &changes, QTextStream &out, QTextStream &err)
{
    QFile file;
    const bool opened = line.siteFile == QLatin1String("-")
                            ? file.open(stdin, QIODevice::ReadOnly)
                            : (file.setFileName(line.siteFile), file.open(QIODevice::ReadOnly));
    if (!opened) {
        err << "quorlin: " << CommandLine::tr("Cannot read '%1': %2.").arg(line.siteFile, file.errorString()) << '\n';
        return ExitError;
    }
    // A list is a few kilobytes: far more is not one.
    constexpr qint64 MaxImportBytes = 1 << 20;
    // One byte more than the limit is asked for, to tell a full file from one too large without
    // knowing its size, which standard input cannot give. Exactly 1,048,576 bytes pass; 1,048,577
    // are refused, and no more than that is ever read.
    const QByteArray data = file.read(MaxImportBytes + 1);
    if (data.size() > MaxImportBytes) {
        err << "quorlin: " << CommandLine::tr("'%1' is too large for a list of sites.").arg(line.siteFile) << '\n';
        return ExitError;
    }
    const SiteImport import = ReadSiteList(data);
    for (const QString &problem : import.problems)
        err << "quorlin: " << line.siteFile << ": " << problem << '\n';
    if (!import.problems.isEmpty())
        return ExitError; // nothing of a list with a wrong line is taken
    const SitesAdded added = AddSites(table, import.rows);
    if (!added.fits) {
        err << "quorlin: "
            << CommandLine::tr("The sites do not fit in the %1 rows of the table; nothing was imported.")
                   .arg(SiteRowCount)
            << '\n';
        return ExitError;
    }
    // Writes out all the rows of the table, not just the new ones, so what is stored matches the
    // table as AddSites left it.
    for (int number = 1; number <= SiteRowCount; ++number)
        changes << SiteRowValues(number, table.Row(number));
    out << CommandLine::tr("Sites imported: %1; already in the table: %2.").arg(added.added).arg(added.alreadyThere)
        << '\n';
    // A list whose sites are all in the table already is ExitNothing: no error, but nothing
    // gained.
    return added.added > 0 ? ExitFound : ExitNothing;
}

// Every site command reads the table and saves its change under the store's change lock: two
// commands at once, or a command and the window, lose nothing of each other's.
int RunSiteCommand(const CommandLine &line, Session &session, QTextStream &out, QTextStream &err)
{
    const SettingsStore &store = session.Store();
    try {
        // Taken before the table is loaded and held until the try block is left, after the write.
        // Loading first would let another command's change slip in between and be overwritten by
        // this one's older copy.
        const auto lock = store.LockChanges();
        SiteTable table;
        QList<SiteRow> deepSites;
        LoadSiteTable(store, table, deepSites);
        StringValues changes;
        int status = ExitFound;
        switch (line.command) {
        case CommandLine::Command::SiteList:
            // Listing and exporting return from inside the switch, so they never reach the write
            // below.
            return ListSites(line, table, out);
        case CommandLine::Command::SiteExport: {
            const QList<NumberedSite> sites = ListedSites(table);
            out << (line.format == Format::Opml ? QString::fromUtf8(SitesAsOpml(sites)) : SitesAsLines(sites));
            return sites.isEmpty() ? ExitNothing : ExitFound;
        }
        case CommandLine::Command::SiteSet:
            status = SetSite(line, table, changes, err);
            break;
        case CommandLine::Command::SiteClear:
            // A default SiteRow gives the values of an empty row. Clearing a row that is empty
            // already goes the same way and also ends in ExitFound.
            changes = SiteRowValues(line.siteNumber, SiteRow{});
            break;
        case CommandLine::Command::SiteImport:
            status = ImportSites(line, table, changes, out, err);
            break;
        default:
            return ExitError;
        }
        // A refused change leaves this empty, so its error status is returned with the store
        // untouched.
        if (!changes.isEmpty())
            store.WriteStrings(changes);
        return status;
    } catch (const StoreError &error) {
        err << "quorlin: " << QString::fromUtf8(error.what()) << '\n';
        return ExitError;
    }
}

} // namespace

// `line` is taken by value on purpose: the coroutine keeps its own copy, and the commands awaited
// below hold references to it across their waits. Commands that do not wait return through the
// same task, so the caller awaits them all alike.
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
        co_return co_await AddWatch(line, session, out, err);
    case CommandLine::Command::WatchTest:
        co_return co_await TestWatch(line, session, out, err);
    case CommandLine::Command::MailSet:
        co_return co_await SetMail(line, session, out, err);
    case CommandLine::Command::MailShow:
        co_return ShowMail(session, out, err);
    case CommandLine::Command::WatchRemove:
        co_return RemoveWatch(line, session, err);
    case CommandLine::Command::WatchRun:
        co_return co_await RunWatches(line, session, out, err);
    case CommandLine::Command::SiteList:
    case CommandLine::Command::SiteSet:
    case CommandLine::Command::SiteClear:
    case CommandLine::Command::SiteExport:
    case CommandLine::Command::SiteImport:
        co_return RunSiteCommand(line, session, out, err);
    // Reached by commands that need no session, such as Help and Version, which RunCommandLine
    // answers before it opens one.
    default:
        break;
    }
    err << "Not a command for a session.\n";
    co_return ExitError;
}

// Drops Qt's debug, info and warning messages, so that standard error holds the command's own
// lines; critical and fatal ones still get through. Setting QUORLIN_DEBUG, even to an empty value,
// leaves Qt's handler in place. The lambda captures nothing because Qt takes a plain function
// pointer here.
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
    // Only these two commands load web pages; the others get a session opened with Pages::None.
    const bool readsPages =
        line.command == CommandLine::Command::Search || line.command == CommandLine::Command::WatchRun;
    const std::unique_ptr<Session> session = OpenUserSession(readsPages ? Pages::Read : Pages::None);
    // Chosen before the command starts, so that its first page is already read this way. Without
    // the option the session's own choice stands.
    if (line.reading != CommandLine::Reading::Setting)
        session->UseReader(line.reading == CommandLine::Reading::Browser ? Reader::Browser : Reader::Auto);
    // A signal ends the command as a run's end does: the run ends with its history written, and
    // what it listed is printed before the program ends by the signal.
    TerminationSignals signals;
    QObject::connect(&signals, &TerminationSignals::received, session.get(), [&session] { session->Shutdown(); });
    // Holds an error until the command has given its own status, so a loop that ends any other way
    // does not pass for success.
    int status = ExitError;
    // The lambda is a named local because a coroutine made from a lambda reaches its captures
    // through the lambda object. Called as a temporary, it would leave them dangling at the first
    // wait; here it lives until exec() has returned.
    auto run = [&]() -> QCoro::Task<> {
        status = co_await RunCommand(line, *session, out, err);
        out.flush();
        err.flush();
        QCoreApplication::exit(status);
    };
    // Started from the event loop, so that exit() reaches it.
    QMetaObject::invokeMethod(
        QCoreApplication::instance(), [&] { run(); }, Qt::QueuedConnection);
    // Blocks until the command calls exit(). Even one that never waits, such as a site list,
    // starts within this loop; run before it, its exit() would have no effect and the loop would
    // not end.
    QCoreApplication::exec();
    return status;
}

} // namespace quorlin
