#include "common/process_stats.h"
#include "common/query.h"
#include "config/settings_keys.h"
#include "config/stored_sites.h"
#include "engine/search_controller.h"
#include "engine/session.h"
#include "engine/watcher.h"
#include "history/result_history.h"
#include "search/search_browsers.h"
#include "tests/support/fixture_server.h"
#include "tests/support/history_file.h"
#include "tests/support/started_programs.h"
#include "tests/support/test_main.h"
#include "watch/watch_store.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QElapsedTimer>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRandomGenerator>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QUrlQuery>

#include <algorithm>
#include <vector>

#include <signal.h>
#include <unistd.h>

using namespace quorlin;
using namespace std::chrono_literals;

namespace {

constexpr int Days = 7;
constexpr std::chrono::minutes Step = 30min;
constexpr int StepsPerDay = 24 * 60 / 30;
// Every so many steps a second process runs beside the watcher: a command-line search or a watch run.
constexpr int StepsBetweenCommands = 8;
constexpr qint64 IdleTreeLimitBytes = qint64(250) * 1024 * 1024;

class SoakClock final : public Clock
{
public:
    QDateTime now = QDateTime::currentDateTimeUtc();
    QDateTime Now() const override { return now; }
};

// Short bounds, so that a week of hostile pages fits in minutes; the rules are the program's.
PageLimits SoakLimits()
{
    PageLimits limits;
    limits.documentGraceMs = 1000;
    limits.navigationLimitMs = 3000;
    limits.readLimitMs = 2000;
    limits.rendererMemoryBytes = qint64(300) * 1024 * 1024;
    limits.pagesMemoryBytes = qint64(600) * 1024 * 1024;
    return limits;
}

QByteArray Page(const QByteArray &body)
{
    return "<!DOCTYPE html><html><head><title>t</title></head><body>" + body + "</body></html>";
}

QByteArray Link(const QByteArray &href, const QByteArray &text)
{
    return "<a href=\"" + href + "\">" + text + "</a>\n";
}

// Three sites as a week of the web serves them, run by run (the generation): a forum whose threads
// come and go, answer slowly, fail, arrive cut short, drop the connection, never answer or grow
// their heap; a news page whose links change every run; and a site that is down one way or another
// most of the time.
class SoakSites final
{
public:
    explicit SoakSites(FixtureServer &server)
        : m_server(server)
    {
        Serve(QStringLiteral("/forum"), [this](const QUrlQuery &) { return Response(Page(Forum())); });
        Serve(QStringLiteral("/thread"), [this](const QUrlQuery &query) { return Thread(query); });
        Serve(QStringLiteral("/news"), [this](const QUrlQuery &) {
            QByteArray body;
            for (int k = 0; k < 3; ++k)
                body += Link("/story?id=" + Id(k), "Apple news " + Id(k));
            FixtureServer::Response news = Response(Page(body));
            news.delayMs = m_generation % 5 == 2 ? 800 : 0;
            return news;
        });
        Serve(QStringLiteral("/flaky"), [this](const QUrlQuery &) {
            FixtureServer::Response flaky = Response(Page(Link("/flaky-item?id=" + Id(0), "Apple flaky " + Id(0))));
            switch (m_generation % 4) {
            case 0:
                flaky.status = 500;
                break;
            case 1:
                flaky.reset = true;
                break;
            case 2:
                flaky.truncateAt = flaky.body.size() / 3;
                break;
            default:
                break;
            }
            return flaky;
        });
    }

    void SetGeneration(int generation) { m_generation = generation; }

    QString Address(const QString &path) const { return m_server.Address(path); }

private:
    QByteArray Id(int k) const { return QByteArray::number(m_generation) + '-' + QByteArray::number(k); }

    static FixtureServer::Response Response(const QByteArray &body)
    {
        FixtureServer::Response response;
        response.body = body;
        return response;
    }

    void Serve(const QString &path, std::function<FixtureServer::Response(const QUrlQuery &)> make)
    {
        FixtureServer::Response route;
        route.handle = [make = std::move(make)](const FixtureServer::Request &request) {
            return make(QUrlQuery(QUrl(request.target).query()));
        };
        m_server.Set(path, route);
    }

    QByteArray Forum() const
    {
        QByteArray body =
            Link("/thread?id=stable-1", "Apple stable one") + Link("/thread?id=stable-2", "Pear stable two");
        for (int k = 0; k < 3; ++k)
            body += Link("/thread?id=" + Id(k), "Apple fresh " + Id(k));
        for (const char *kind : {"slow", "error", "cut", "reset"})
            body += Link(QByteArray("/thread?kind=") + kind + "&g=" + Id(0), QByteArray("Apple ") + kind);
        if (m_generation % 9 == 4)
            body += Link("/thread?kind=never&g=" + Id(0), "Apple never");
        if (m_generation % 7 == 3)
            body += Link("/thread?kind=heap&g=" + Id(0), "Apple heap");
        return body;
    }

    FixtureServer::Response Thread(const QUrlQuery &query) const
    {
        const QString kind = query.queryItemValue(QStringLiteral("kind"));
        const QByteArray id = query.queryItemValue(QStringLiteral("id")).toUtf8();
        FixtureServer::Response thread = Response(Page(Link("/post?id=" + id, "Apple post " + id)));
        if (kind == QLatin1String("slow")) {
            thread.delayMs = 400;
        } else if (kind == QLatin1String("error")) {
            thread.status = 500;
        } else if (kind == QLatin1String("cut")) {
            thread.truncateAt = thread.body.size() / 2;
        } else if (kind == QLatin1String("reset")) {
            thread.reset = true;
        } else if (kind == QLatin1String("never")) {
            thread.delayMs = 24 * 60 * 60 * 1000;
        } else if (kind == QLatin1String("heap")) {
            // Eight more megabytes every tenth of a second, until a bound ends the page.
            thread.body = Page(Link("/post?id=heap", "Apple heap post")
                               + "<script>var kept = []; setInterval(function () {"
                                 " kept.push(new Float64Array(1024 * 1024).fill(Math.random())); }, 100);</script>");
        }
        return thread;
    }

    FixtureServer &m_server;
    int m_generation = 0;
};

// When each address of a query was first kept by a run that had ended, in ms of the test.
using Kept = QHash<QString, QHash<QString, qint64>>;

struct DaySample
{
    qint64 mainBytes = 0; // this process, proportional
    qint64 treeBytes = 0; // with its browser helpers
    int descriptors = 0;
};

int OpenDescriptors()
{
    return int(QDir(QStringLiteral("/proc/self/fd")).entryList(QDir::NoDotAndDotDot | QDir::System).size());
}

// The slope of the values over their index, per step: the median of the slopes between every two
// of them (Theil and Sen), which a steady growth moves and a single day's outlier does not; a
// least-squares line took one day whose memory the system had trimmed for a climb.
double Slope(const QList<double> &values)
{
    std::vector<double> slopes;
    for (qsizetype i = 0; i < values.size(); ++i)
        for (qsizetype j = i + 1; j < values.size(); ++j)
            slopes.push_back((values[j] - values[i]) / double(j - i));
    if (slopes.empty())
        return 0;
    const auto middle = slopes.begin() + qsizetype(slopes.size() / 2);
    std::nth_element(slopes.begin(), middle, slopes.end());
    if (slopes.size() % 2 == 1)
        return *middle;
    const double upper = *middle;
    return (upper + *std::max_element(slopes.begin(), middle)) / 2;
}

} // namespace

// A week of watching in a few minutes: the watcher on a clock the test moves half an hour at a time,
// against sites that misbehave every way a server does, with command-line searches and watch runs
// beside it, some killed at random moments.
class TestSoak : public QObject
{
    Q_OBJECT

private:
    FixtureServer m_server;
    QTemporaryDir m_home;
    ProcessMark m_mark; // on the commands, and so on their Chromium processes
    QElapsedTimer m_clock;
    Kept m_kept;
    QStringList m_problems; // results listed as new again, with the run that did

    QString StorePath() const { return m_home.filePath(QStringLiteral("config/Quorlin/Quorlin.conf")); }
    QString HistoryPath() const { return m_home.filePath(QStringLiteral("data/Quorlin/history.sqlite")); }

    QProcessEnvironment Environment() const
    {
        return HomeEnvironment(m_mark.Marked(QProcessEnvironment::systemEnvironment()), m_home.path(), Desktop::None);
    }

    // A run that began at `began` listed these; the new ones must not have been kept before.
    void Listed(const QString &who, const QString &keywords, qint64 began, const QList<ListedResult> &results,
                bool kept)
    {
        const QString key = ResultHistory::QueryKey(ParseQuery(keywords, Combinator::Or));
        QHash<QString, qint64> &earlier = m_kept[key];
        for (const ListedResult &result : results) {
            const auto before = earlier.constFind(result.address);
            if (result.isNew && before != earlier.cend() && *before < began)
                m_problems << QStringLiteral("%1 listed %2 as new again").arg(who, result.address);
        }
        if (!kept)
            return;
        const qint64 now = m_clock.elapsed();
        for (const ListedResult &result : results)
            if (!earlier.contains(result.address))
                earlier.insert(result.address, now);
    }

    // This process and its browser helpers, the commands aside; with no hidden page, no renderer.
    QList<qint64> OwnTree() const
    {
        QList<qint64> tree{qint64(::getpid())};
        const QStringList marked = m_mark.LiveProcesses();
        for (const qint64 pid : DescendantsOf(::getpid())) {
            const bool command = std::any_of(marked.cbegin(), marked.cend(), [pid](const QString &line) {
                return line.section(QLatin1Char(' '), 0, 0).toLongLong() == pid;
            });
            if (!command && !ProcFile(pid, "cmdline").isEmpty())
                tree << pid;
        }
        return tree;
    }

    int Renderers() const
    {
        int renderers = 0;
        for (const qint64 pid : OwnTree())
            renderers += ProcFile(pid, "cmdline").contains("--type=renderer") ? 1 : 0;
        return renderers;
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(m_home.isValid());
        QVERIFY(m_server.Listen());
        m_clock.start();
    }

    void aWeekOfWatching()
    {
        SoakSites sites(m_server);
        QDir().mkpath(QFileInfo(StorePath()).path());
        QDir().mkpath(QFileInfo(HistoryPath()).path());
        const SettingsStore store(StorePath());
        struct Row
        {
            QString address;
            bool forum = false;
        };
        const QList<Row> rows{{sites.Address(QStringLiteral("/forum")), true},
                              {sites.Address(QStringLiteral("/news")), false},
                              {sites.Address(QStringLiteral("/flaky")), false}};
        for (int row = 1; row <= rows.size(); ++row) {
            store.WriteString(SettingName(SettingKey::SiteAddress, row), rows[row - 1].address);
            store.WriteString(SettingName(SettingKey::SiteSearched, row), QString(FlagChar(true)));
            store.WriteString(SettingName(SettingKey::SiteForum, row), QString(FlagChar(rows[row - 1].forum)));
        }
        Watch apples;
        apples.name = QStringLiteral("apples");
        apples.keywords = QStringLiteral("apple");
        apples.interval = Step;
        Watch pears;
        pears.name = QStringLiteral("pears");
        pears.keywords = QStringLiteral("pear");
        pears.deepSite = sites.Address(QStringLiteral("/forum"));
        pears.interval = 6h;
        WatchStore(store).Save({apples, pears});

        const ProfileFolders profile{m_home.filePath(QStringLiteral("data/Quorlin/browser")),
                                     m_home.filePath(QStringLiteral("cache/Quorlin/browser"))};
        Session session(store, std::make_unique<HiddenBrowsers>(profile, 6, SoakLimits()), HistoryPath());
        session.ReloadSites();
        SoakClock clock;
        Watcher watcher(session.ForWatcher(), clock);

        int runs = 0;
        QHash<QString, qint64> began;
        connect(&watcher, &Watcher::runStarted, this, [&](const QString &name) { began[name] = m_clock.elapsed(); });
        connect(&watcher, &Watcher::runEnded, this, [&](const Watch &watch, const RunOutcome &outcome) {
            ++runs;
            Listed(QStringLiteral("watch %1, run %2").arg(watch.name).arg(runs), watch.keywords,
                   began.value(watch.name), outcome.results, outcome.written);
        });

        QList<DaySample> days;
        int commands = 0;
        int killed = 0;
        QRandomGenerator random(20261217);
        for (int step = 0; step < Days * StepsPerDay; ++step) {
            sites.SetGeneration(step);
            m_server.ClearRequests(); // a week of them would be the test's own growth
            // Now and then a second process: a search, or a run of the watches, perhaps killed.
            std::unique_ptr<QProcess> command;
            qint64 commandBegan = 0;
            const bool searchCommand = (step / StepsBetweenCommands) % 2 == 0;
            if (step % StepsBetweenCommands == StepsBetweenCommands / 2) {
                command = std::make_unique<QProcess>();
                command->setProcessEnvironment(Environment());
                commandBegan = m_clock.elapsed();
                command->start(QStringLiteral(QUORLIN_EXECUTABLE),
                               searchCommand ? QStringList{"search", "--format", "json", "apple"}
                                             : QStringList{"watch", "run", "apples"});
                ++commands;
                if (commands % 3 == 0) {
                    ++killed;
                    // An ended command not yet reaped keeps its pid: no other process can have it.
                    QTimer::singleShot(int(random.bounded(200, 4000)), command.get(), [process = command.get()] {
                        if (process->state() == QProcess::Running)
                            ::kill(pid_t(process->processId()), SIGKILL);
                    });
                }
            }

            QSignalSpy idle(&watcher, &Watcher::idle);
            if (step == 0)
                watcher.StartSchedule();
            else
                clock.now = clock.now.addSecs(std::chrono::seconds(Step).count());
            watcher.CheckSchedule();
            QVERIFY2(idle.wait(120000), qPrintable(QStringLiteral("step %1: a run did not end").arg(step)));

            if (command) {
                QSignalSpy finished(command.get(), &QProcess::finished);
                QVERIFY2(command->state() == QProcess::NotRunning || finished.wait(120000),
                         qPrintable(QStringLiteral("step %1: the command did not end").arg(step)));
                QVERIFY2(m_mark.LeftBehind().isEmpty(), qPrintable(QStringLiteral("step %1").arg(step)));
                const bool ran = command->exitStatus() == QProcess::NormalExit;
                if (searchCommand && ran) {
                    QList<ListedResult> results;
                    for (const QByteArray &line : command->readAllStandardOutput().split('\n')) {
                        const QJsonObject object = QJsonDocument::fromJson(line).object();
                        if (!object.isEmpty())
                            results.append({object.value(QStringLiteral("caption")).toString(),
                                            object.value(QStringLiteral("address")).toString(),
                                            object.value(QStringLiteral("new")).toBool(), QString()});
                    }
                    Listed(QStringLiteral("command at step %1").arg(step), QStringLiteral("apple"), commandBegan,
                           results, command->exitCode() < 2);
                }
            }

            if (step % StepsPerDay == StepsPerDay - 1) {
                // Idle between runs: no hidden page, so no renderer, is kept.
                const QDeadlineTimer deadline(30000);
                while (Renderers() > 0 && !deadline.hasExpired())
                    QTest::qWait(100);
                QCOMPARE(Renderers(), 0);
                DaySample sample;
                sample.mainBytes = ProcessMemory(::getpid());
                for (const qint64 pid : OwnTree())
                    sample.treeBytes += ProcessMemory(pid);
                sample.descriptors = OpenDescriptors();
                days << sample;
                qInfo("day %lld: %d runs, %d commands (%d killed); idle: this process %.1f MiB, with its browser "
                      "helpers %.1f MiB, %d file descriptors; %.0f s so far",
                      qlonglong(days.size()), runs, commands, killed, double(sample.mainBytes) / 1048576.0,
                      double(sample.treeBytes) / 1048576.0, sample.descriptors, double(m_clock.elapsed()) / 1000.0);
            }
        }

        // Every run ended, and no result an earlier run kept was new again.
        QVERIFY2(runs >= 300, qPrintable(QString::number(runs)));
        QVERIFY2(m_problems.isEmpty(), qPrintable(m_problems.mid(0, 10).join(QLatin1Char('\n'))));

        // Flat after the first day, and small while idle.
        QList<double> memory;
        QList<double> descriptors;
        for (qsizetype day = 1; day < days.size(); ++day) {
            memory << double(days[day].mainBytes) / 1048576.0;
            descriptors << double(days[day].descriptors);
            QVERIFY2(days[day].treeBytes <= IdleTreeLimitBytes, qPrintable(QString::number(days[day].treeBytes)));
        }
        qInfo("after the first day: this process %+.2f MiB a day, %+.2f file descriptors a day", Slope(memory),
              Slope(descriptors));
        QVERIFY2(Slope(memory) < 1.0, qPrintable(QString::number(Slope(memory))));
        QVERIFY2(days.last().descriptors <= days.first().descriptors + 2,
                 qPrintable(QStringLiteral("%1 -> %2").arg(days.first().descriptors).arg(days.last().descriptors)));

        // What is kept is whole: the history, every site row and every watch.
        session.Shutdown();
        HistoryFile look(HistoryPath(), 5000);
        QCOMPARE(look.Text(QStringLiteral("PRAGMA integrity_check")), QStringLiteral("ok"));
        SiteTable table;
        QList<SiteRow> deep;
        LoadSiteTable(store, table, deep);
        for (int row = 1; row <= rows.size(); ++row)
            QCOMPARE(table.Row(row).address, rows[row - 1].address);
        QStringList names;
        for (const Watch &watch : WatchStore(store).Load())
            names << watch.name;
        QCOMPARE(names, (QStringList{"apples", "pears"}));
        qInfo("%d watch runs, %d commands beside them (%d killed), in %.0f s", runs, commands, killed,
              double(m_clock.elapsed()) / 1000.0);
    }
};

QUORLIN_TEST_MAIN(TestSoak)
#include "test_soak.moc"
