/*
 * Tests that results found by a watch outlive the program and that their list can be read,
 * filtered and sorted. The first test writes runs through a HistoryThread on a SQLite path, then
 * destroys and recreates that object to stand for a restart, checking through a fresh window each
 * time what was kept. The sorting test needs no history: it fills a model by hand and reads it
 * through the filter. Both judge the outcome by what the view's model shows, using the helpers
 * below.
 */
#include "app/kept_results_model.h"
#include "app/kept_results_window.h"
#include "history/history_thread.h"
#include "tests/support/widget_test_main.h"
#include "ui/system_opener.h"

#include <QCheckBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTreeView>

using namespace quorlin;

namespace {

// One site has a scheme and the other does not, so both spellings go through the site column and
// its filter.
const QString Forum = QStringLiteral("http://127.0.0.1:8081/board");
const QString OtherForum = QStringLiteral("127.0.0.1:8082/board");

// Writing and reading must use the same key, so both sides build it here, with the same
// combinator.
QString Key(const char *keywords)
{
    return ResultHistory::QueryKey(ParseQuery(QString::fromUtf8(keywords), Combinator::Or));
}

KeptResult Result(const char *token, const char *caption, const QString &site)
{
    // The address is on port 8081 whatever the site, so a filter on 8082 can match only through
    // the site.
    return {QStringLiteral("http://127.0.0.1:8081/thread/") + QString::fromUtf8(token), QString::fromUtf8(caption),
            site};
}

// One run of the query, written as the controller hands it over, and waited for.
void WriteRun(HistoryThread &history, const QString &key, const QList<KeptResult> &listed)
{
    // Finish is not the end of the thread's use: the first test calls this several times on one
    // history.
    history.EndRun(history.BeginRun(key), listed);
    // In a helper, a failed QVERIFY marks the test as failed but returns only from the helper.
    QVERIFY(history.Finish(QDeadlineTimer(HistoryThread::ClosingWaitMs)));
}

// The column of the list, as shown, top to bottom.
QStringList Column(const QTreeView *list, int column)
{
    // Reads the model the view holds, so rows a filter hides are left out and the order is the
    // sorted one.
    QStringList shown;
    for (int row = 0; row < list->model()->rowCount(); ++row)
        shown << list->model()->index(row, column).data().toString();
    return shown;
}

QStringList Unread(const QTreeView *list)
{
    QStringList unread;
    for (int row = 0; row < list->model()->rowCount(); ++row) {
        const QModelIndex index = list->model()->index(row, 0);
        if (!index.data(KeptResultsModel::ReadRole).toBool())
            unread << index.data().toString();
    }
    return unread;
}

std::unique_ptr<KeptResultsWindow> OpenWindow(HistoryThread &history, const QString &key)
{
    // Gives null if the list has not loaded within ten seconds, so callers check the pointer
    // before using it.
    auto window = std::make_unique<KeptResultsWindow>(history, QStringLiteral("Pies"), key);
    QSignalSpy loaded(window.get(), &KeptResultsWindow::loaded);
    window->show();
    // The wait counts only signals that arrive while it runs the event loop, so loading has to end
    // after show() returns.
    if (!loaded.wait(10000))
        return nullptr;
    return window;
}

} // namespace

class TestKeptResultsWindow : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir m_dir;
    QList<QUrl> m_opened;

private Q_SLOTS:
    void initTestCase()
    {
        // A failure here makes Qt Test skip the test functions, which need the directory.
        QVERIFY(m_dir.isValid());
        SetOpenerHook([this](const QUrl &target) { m_opened << target; });
    }

    // What two runs of a watch listed is there after a restart, in the order and with the read
    // state the user left; a filter and "Unread only" narrow it.
    void keptAcrossRestarts()
    {
        const QString path = m_dir.filePath(QStringLiteral("restart.sqlite"));
        const QString key = Key("pie");
        {
            HistoryThread history(path);
            WriteRun(history, key, {Result("1", "Apple pie", Forum), Result("2", "Cherry pie", OtherForum)});
            // Keeps the runs' times apart. Within the same millisecond, Plum pie would not be sure
            // to count as first seen later than the others.
            QTest::qWait(5);
            WriteRun(history, key, {Result("3", "Plum pie", Forum), Result("1", "Apple pie", Forum)});
            // A run under another key, which must not show up in the pie window.
            WriteRun(history, Key("tart"), {Result("9", "Tart", Forum)});
        }
        {
            HistoryThread history(path); // a program started again
            const auto window = OpenWindow(history, key);
            QVERIFY(window);
            QTreeView *list = window->List();
            // The most recently first seen on top.
            QCOMPARE(Column(list, KeptResultsModel::CaptionColumn).first(), QStringLiteral("Plum pie"));
            // The two pie runs list four entries, but Apple pie is in both and is kept once: 3
            // rows.
            QCOMPARE(Column(list, KeptResultsModel::CaptionColumn).size(), 3);
            QCOMPARE(Unread(list).size(), 3);
            QVERIFY(list->model()->index(0, 0).data(Qt::FontRole).value<QFont>().bold());
            const QStringList sites = Column(list, KeptResultsModel::SiteColumn);
            // Compared as a set, since the order of the two results from the first run is not at
            // issue. Scheme and path are dropped, the port stays.
            QCOMPARE(QSet<QString>(sites.cbegin(), sites.cend()),
                     (QSet<QString>{QStringLiteral("127.0.0.1:8081"), QStringLiteral("127.0.0.1:8082")}));

            // Opening a result reads it: the browser gets it, and the history keeps that.
            const QModelIndex cherry =
                list->model()
                    ->match(list->model()->index(0, 0), Qt::DisplayRole, QStringLiteral("Cherry pie"))
                    .value(0);
            // With no match, value(0) gives an invalid index, caught here before it is activated.
            QVERIFY(cherry.isValid());
            m_opened.clear();
            Q_EMIT list->activated(cherry);
            QCOMPARE(m_opened, QList<QUrl>{QUrl(QStringLiteral("http://127.0.0.1:8081/thread/2"))});
            QCOMPARE(Unread(list), (QStringList{QStringLiteral("Plum pie"), QStringLiteral("Apple pie")}));

            auto *filter = window->findChild<QLineEdit *>(QStringLiteral("keptFilter"));
            // Upper case on purpose: the filter has to ignore case.
            filter->setText(QStringLiteral("APPLE"));
            QCOMPARE(Column(list, 0), QStringList{QStringLiteral("Apple pie")});
            filter->setText(QStringLiteral("8082")); // the site column
            QCOMPARE(Column(list, 0), QStringList{QStringLiteral("Cherry pie")});
            // The text has to go first, or it would still narrow the list along with the check
            // box.
            filter->clear();
            window->findChild<QCheckBox *>(QStringLiteral("unreadOnlyBox"))->setChecked(true);
            QCOMPARE(Column(list, 0), (QStringList{QStringLiteral("Plum pie"), QStringLiteral("Apple pie")}));
            // Waits for the read mark to be written before the history is destroyed. The window,
            // declared later, is destroyed first.
            QVERIFY(history.Finish(QDeadlineTimer(HistoryThread::ClosingWaitMs)));
        }
        {
            HistoryThread history(path);
            const auto window = OpenWindow(history, key);
            QVERIFY(window);
            QCOMPARE(Unread(window->List()), (QStringList{QStringLiteral("Plum pie"), QStringLiteral("Apple pie")}));
            auto *markAll = window->findChild<QPushButton *>(QStringLiteral("markAllReadButton"));
            QVERIFY(markAll->isEnabled());
            markAll->click();
            QVERIFY(Unread(window->List()).isEmpty());
            QVERIFY(!markAll->isEnabled());
            QVERIFY(history.Finish(QDeadlineTimer(HistoryThread::ClosingWaitMs)));
        }
        HistoryThread history(path);
        const auto window = OpenWindow(history, key);
        QVERIFY(window);
        QVERIFY(Unread(window->List()).isEmpty());
        // An empty list would also have nothing unread, so the count shows that marking all read
        // removed no rows.
        QCOMPARE(window->List()->model()->rowCount(), 3);
    }

    void sortsByAnyColumn_data()
    {
        QTest::addColumn<int>("column");
        QTest::addColumn<Qt::SortOrder>("order");
        QTest::addColumn<QStringList>("captions");

        // Compared by character code, Banana would come before apple, as capitals sort first.
        QTest::newRow("caption, ascending, case folded")
            << int(KeptResultsModel::CaptionColumn) << Qt::AscendingOrder
            << QStringList{QStringLiteral("apple"), QStringLiteral("Banana"), QStringLiteral("cherry")};
        QTest::newRow("caption, descending")
            << int(KeptResultsModel::CaptionColumn) << Qt::DescendingOrder
            << QStringList{QStringLiteral("cherry"), QStringLiteral("Banana"), QStringLiteral("apple")};
        // Sorts by bare host: aa, mm, zz. With the scheme included, both http sites would come
        // before mm.example and cherry would be last.
        QTest::newRow("site") << int(KeptResultsModel::SiteColumn) << Qt::AscendingOrder
                              << QStringList{QStringLiteral("Banana"), QStringLiteral("cherry"),
                                             QStringLiteral("apple")};
        // The times are in milliseconds: 9000, 10000, 100000. As text, 9000 would come last.
        QTest::newRow("first seen, by time not text")
            << int(KeptResultsModel::FirstSeenColumn) << Qt::AscendingOrder
            << QStringList{QStringLiteral("cherry"), QStringLiteral("apple"), QStringLiteral("Banana")};
    }

    // A header click sorts; times by their value, not by how the locale spells them.
    void sortsByAnyColumn()
    {
        QFETCH(int, column);
        QFETCH(Qt::SortOrder, order);
        QFETCH(QStringList, captions);
        KeptResultsModel model;
        // First seen 9 s, 10 s and 100 s after 1970: as text, "100" would come between the others.
        model.SetResults({{QStringLiteral("http://a.example/1"), QStringLiteral("apple"),
                           QStringLiteral("http://zz.example:81/"), 10000, 10000, false},
                          {QStringLiteral("http://a.example/2"), QStringLiteral("Banana"),
                           QStringLiteral("http://aa.example/"), 100000, 100000, true},
                          {QStringLiteral("http://a.example/3"), QStringLiteral("cherry"), QStringLiteral("mm.example"),
                           9000, 9000, true}});
        KeptResultsFilter filter;
        // The view sits on the filter, not on the model, so sorting reorders the filter's rows.
        // They go in as apple, Banana, cherry, so every case but the first needs a real reorder.
        filter.setSourceModel(&model);
        QTreeView list;
        list.setModel(&filter);
        list.setSortingEnabled(true);
        list.sortByColumn(column, order);
        QCOMPARE(Column(&list, KeptResultsModel::CaptionColumn), captions);
    }
};

// The .moc include that follows is needed because the Q_OBJECT class is defined in a .cpp file.
QUORLIN_WIDGET_TEST_MAIN(TestKeptResultsWindow)
#include "test_kept_results_window.moc"
