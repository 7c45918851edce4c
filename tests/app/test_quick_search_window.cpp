#include "app/main_window.h"
#include "tests/app/search_fixture_sites.h"
#include "tests/app/search_window_support.h"
#include "tests/support/fixture_server.h"
#include "tests/support/temp_stores.h"
#include "tests/support/test_main.h"
#include "tests/support/test_session.h"
#include "ui/system_opener.h"

#include <QAction>
#include <QClipboard>
#include <QComboBox>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>
#include <QTreeView>

#include <functional>
#include <memory>

using namespace quorlin;

// The quick search in the real window, with the real browsers, on sites served on 127.0.0.1.
class TestQuickSearchWindow : public QObject
{
    Q_OBJECT

private:
    FixtureServer m_server;
    TempStores m_stores;

    QString Site(const QString &path) const { return m_server.Address(path); }

    WindowOnSites Window(const QList<StoredSite> &rows) { return ShowWindowWithSites(m_stores.NewPath(), rows); }

    // Clicks Search and returns when the run has ended.
    static void Search(WindowOnSites &form, const QString &query)
    {
        Child<QLineEdit>(*form, "keywordsEdit")->setText(query);
        QVERIFY2(form.ClickAndWait("searchButton"), "the run did not end");
    }

    // Clicks a button once the status text satisfies the condition, checking every 50 ms.
    static void ClickWhen(MainWindow &form, const char *button, std::function<bool(const QString &)> condition,
                          int afterMs = 0)
    {
        auto *timer = new QTimer(&form);
        auto *since = new QElapsedTimer;
        QObject::connect(timer, &QTimer::timeout, &form, [&form, button, condition, timer, since, afterMs] {
            if (!condition(form.StatusText())) {
                since->invalidate();
                return;
            }
            if (!since->isValid())
                since->start();
            if (since->elapsed() < afterMs)
                return;
            timer->stop();
            delete since;
            QTest::mouseClick(Child<QPushButton>(form, button), Qt::LeftButton);
        });
        timer->start(50);
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(m_server.Listen());
        AddSearchFixtureSites(m_server);
    }

    void searchesEveryKindOfSite()
    {
        const QString unreachable = QStringLiteral("http://127.0.0.1:%1/").arg(FixtureServer::ClosedPort());
        auto form = Window({{Site("/plain")},
                            {Site("/forum"), true, true},
                            {Site("/many")},
                            {Site("/huge")},
                            {Site("/busy")},
                            {Site("/replaced")},
                            {Site("/latin")},
                            {Site("/frames")},
                            {unreachable},
                            {Site("/zipforum"), true, true},
                            {Site("/malformed")},
                            {QStringLiteral("   ")},
                            {Site("/unsafe"), false},
                            {Site("/fastthread")},
                            {Site("/built")}});

        // The busy page never completes: Next is the remedy.
        ClickWhen(
            *form, "nextButton", [&](const QString &status) { return status.endsWith(QLatin1String("/busy")); }, 300);
        Search(form, QStringLiteral("apple"));

        QCOMPARE(form->StatusText(), QStringLiteral("Done."));
        QVERIFY(ButtonsIdle(*form));
        const QStringList addresses = ResultColumn(*form, Qt::UserRole);
        const QStringList captions = ResultColumn(*form, Qt::DisplayRole);
        const QStringList expectedStart{Site("/t?id=1"), Site("/post/1"),    Site("/thread/case?t=abc"),
                                        Site("/post/3"), Site("/many/last"), Site("/huge/end")};
        QCOMPARE(addresses.mid(0, expectedStart.size()), expectedStart);
        QCOMPARE(captions.mid(0, 4),
                 (QStringList{"Apple pie recipe", "Apple in a post", "Apple board", "Lower-case thread apple"}));

        // The page replaced by its script is read as one of its two documents, not both.
        const int replaced = addresses.indexOf(Site("/replaced/old")) + addresses.indexOf(Site("/replacement/x")) + 1;
        QVERIFY2(replaced >= 6, qPrintable(addresses.join(QLatin1Char('\n'))));
        QCOMPARE(addresses.mid(replaced + 1, 2), (QStringList{Site("/cafe"), Site("/files/apples.zip")}));
        QCOMPARE(captions.at(replaced + 1), QStringLiteral(u"Café apple crème"));
        QVERIFY(addresses.contains(Site("/m/1")));
        // A page's script adds its last link in steps: read when the grace is over, it has both.
        QCOMPARE(addresses.mid(addresses.size() - 3),
                 (QStringList{Site("/fast/x"), Site("/built/early"), Site("/built/late")}));
        QVERIFY(!addresses.contains(Site("/busy/x")));
        QVERIFY(!addresses.contains(Site("/safe")));

        // "Done." all the same; beside the count, the site that could not be read, and why.
        const auto *unread = form->findChild<QLabel *>(QStringLiteral("unreadSites"));
        QVERIFY(unread);
        QVERIFY2(unread->text().startsWith(QLatin1String("1 of ")), qPrintable(unread->text()));
        QVERIFY2(unread->text().contains(QLatin1String("sites could not be read.")), qPrintable(unread->text()));
        QVERIFY2(unread->toolTip()
                     .split(QLatin1Char('\n'))
                     .contains(QStringLiteral("Could not read %1: the connection was refused").arg(unreachable)),
                 qPrintable(unread->toolTip()));
        // The plain site's two matching links to addresses ending in / and .html, which the
        // address rule leaves out.
        QVERIFY2(unread->text().endsWith(QLatin1String("Matching links left out: 2")), qPrintable(unread->text()));
        QVERIFY2(unread->toolTip().startsWith(Site("/plain") + QStringLiteral(": matching links left out")),
                 qPrintable(unread->toolTip()));
    }

    void stopEndsTheRunAndKeepsTheRows()
    {
        auto form = Window({{Site("/plain")}, {Site("/busy")}, {Site("/fastthread")}});
        ClickWhen(
            *form, "stopButton", [&](const QString &status) { return status.endsWith(QLatin1String("/busy")); }, 200);
        Search(form, QStringLiteral("apple"));
        QCOMPARE(form->StatusText(), QString());
        QVERIFY(ButtonsIdle(*form));
        QCOMPARE(ResultColumn(*form, Qt::UserRole), QStringList{Site("/t?id=1")});
    }

    void nextDuringASecondLevelWaitSkipsTheRestOfTheRow()
    {
        auto form = Window({{Site("/slowforum"), true, true}, {Site("/plain")}});
        ClickWhen(*form, "nextButton",
                  [&](const QString &status) { return status.endsWith(QLatin1String("->") + Site("/slowthread")); });
        Search(form, QStringLiteral("apple"));
        QCOMPARE(form->StatusText(), QStringLiteral("Done."));
        QCOMPARE(ResultColumn(*form, Qt::UserRole), (QStringList{Site("/slowthread"), Site("/t?id=1")}));
    }

    void queryWithoutKeywordsChangesNothing_data()
    {
        QTest::addColumn<QString>("query");
        QTest::newRow("empty") << "";
        QTest::newRow("blanks") << "   ";
        QTest::newRow("lone comma") << ",";
        QTest::newRow("word in the third field") << ",,apple";
    }

    void queryWithoutKeywordsChangesNothing()
    {
        QFETCH(QString, query);
        auto form = Window({{Site("/plain")}});
        Search(form, QStringLiteral("apple"));
        const QStringList before = ResultColumn(*form, Qt::UserRole);
        const Combinator combinator = form->Combinator();
        m_server.ClearRequests();
        Search(form, query);
        QCOMPARE(ResultColumn(*form, Qt::UserRole), before);
        QCOMPARE(form->StatusText(), QStringLiteral("Done."));
        QCOMPARE(form->Combinator(), combinator);
        QVERIFY(ButtonsIdle(*form));
        QVERIFY(m_server.Requests().isEmpty());
    }

    // Enter in the keywords searches as Search does.
    void enterInTheKeywordsSearches()
    {
        auto form = Window({{Site("/plain")}});
        m_server.ClearRequests();
        auto *keywords = Child<QLineEdit>(*form, "keywordsEdit");
        keywords->setText(QStringLiteral("apple"));
        QTest::keyClick(keywords, Qt::Key_Return);
        QVERIFY(WaitForRunEnd(form.Controller(), 60000));
        QCOMPARE(form->StatusText(), QStringLiteral("Done."));
        QVERIFY(!ResultColumn(*form, Qt::DisplayRole).isEmpty());
        QCOMPARE(m_server.RequestCount(QStringLiteral("/plain")), 1);
    }

    void andNeedsBothKeywords()
    {
        auto form = Window({{Site("/plain")}});
        Child<QComboBox>(*form, "combinatorBox")->setCurrentText(QStringLiteral("AND"));
        Search(form, QStringLiteral("apple, recipe"));
        QCOMPARE(form->Combinator(), Combinator::And);
        QCOMPARE(ResultColumn(*form, Qt::DisplayRole), QStringList{"Apple pie recipe"});
    }

    void resultsOpenOnlyWebAddresses_data()
    {
        QTest::addColumn<QString>("caption");
        QTest::addColumn<bool>("opened");
        QTest::newRow("file") << "Apple file" << false;
        QTest::newRow("javascript") << "Apple script" << false;
        QTest::newRow("http") << "Apple safe" << true;
    }

    void resultsOpenOnlyWebAddresses()
    {
        QFETCH(QString, caption);
        QFETCH(bool, opened);
        auto form = Window({{Site("/unsafe")}});
        Search(form, QStringLiteral("apple"));
        QList<QUrl> handed;
        SetOpenerHook([&handed](const QUrl &url) { handed << url; });
        auto *list = Child<QTreeView>(*form, "resultList");
        const QModelIndexList items =
            list->model()->match(list->model()->index(0, 0), Qt::DisplayRole, caption, -1, Qt::MatchExactly);
        QCOMPARE(items.size(), 1);
        const QString address = items.first().data(Qt::UserRole).toString();
        QVERIFY(items.first().data(Qt::ToolTipRole).toString().startsWith(address));
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualRect(items.first()).center());
        SetOpenerHook({});
        if (opened) {
            QCOMPARE(handed, QList<QUrl>{QUrl(address)});
            QCOMPARE(form->StatusText(), QStringLiteral("Done."));
        } else {
            QVERIFY(handed.isEmpty());
            QCOMPARE(form->StatusText(), QStringLiteral("Not opened: ") + address);
        }
    }

    void clickWithNoSelectedRowDoesNothing()
    {
        auto form = Window({{Site("/plain")}});
        Search(form, QStringLiteral("apple"));
        auto *list = Child<QTreeView>(*form, "resultList");
        list->clearSelection();
        QList<QUrl> handed;
        SetOpenerHook([&handed](const QUrl &url) { handed << url; });
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, QPoint(5, list->viewport()->height() - 3));
        SetOpenerHook({});
        QVERIFY(handed.isEmpty());
        QCOMPARE(form->StatusText(), QStringLiteral("Done."));
    }

    // A double-click opens its row once; Enter opens the current row.
    void doubleClickAndEnterOpenOnce()
    {
        auto form = Window({{Site("/malformed")}});
        Search(form, QStringLiteral("apple"));
        auto *list = Child<QTreeView>(*form, "resultList");
        QVERIFY(list->model()->rowCount() >= 2);
        const QModelIndex first = list->model()->index(0, 0);
        const QModelIndex second = list->model()->index(1, 0);
        QList<QUrl> handed;
        SetOpenerHook([&handed](const QUrl &url) { handed << url; });
        // As the window system gives it: press, release, double-click, release.
        const QPoint at = list->visualRect(first).center();
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, at);
        QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, at);
        QTest::mouseRelease(list->viewport(), Qt::LeftButton, {}, at);
        QCOMPARE(handed.size(), 1);
        list->setFocus();
        list->setCurrentIndex(second);
        QTest::keyClick(list, Qt::Key_Return);
        SetOpenerHook({});
        QCOMPARE(handed,
                 (QList<QUrl>{QUrl(first.data(Qt::UserRole).toString()), QUrl(second.data(Qt::UserRole).toString())}));
    }

    // Ctrl+C copies the chosen rows, "Copy all results" every row, as "caption<TAB>address" lines.
    void resultsAreCopiedAsLines()
    {
        auto form = Window({{Site("/malformed")}});
        Search(form, QStringLiteral("apple"));
        auto *list = Child<QTreeView>(*form, "resultList");
        const QStringList captions = ResultColumn(*form, Qt::DisplayRole);
        const QStringList addresses = ResultColumn(*form, Qt::UserRole);
        QCOMPARE(captions.size(), 3);
        const auto line = [&](int row) {
            return captions[row] + QLatin1Char('\t') + addresses[row] + QLatin1Char('\n');
        };

        list->setFocus();
        list->selectionModel()->select(list->model()->index(2, 0), QItemSelectionModel::Select);
        list->selectionModel()->select(list->model()->index(0, 0), QItemSelectionModel::Select);
        QTest::keyClick(list, Qt::Key_C, Qt::ControlModifier);
        QCOMPARE(QGuiApplication::clipboard()->text(), line(0) + line(2));

        Child<QAction>(*form, "copyAllAction")->trigger();
        QCOMPARE(QGuiApplication::clipboard()->text(), line(0) + line(1) + line(2));
    }

    // What an earlier search of the same query listed is not new; the status bar counts the new.
    void secondSearchMarksOnlyNewResults()
    {
        auto form = Window({{Site("/plain")}});
        auto *newCount = Child<QLabel>(*form, "newResultCount");
        // The captions in bold; a row's tooltip says "new" exactly when it is bold.
        const auto newRows = [&form] {
            QStringList marked;
            const QAbstractItemModel *results = Child<QTreeView>(*form, "resultList")->model();
            for (int row = 0; row < results->rowCount(); ++row) {
                const QModelIndex index = results->index(row, 0);
                const bool bold = index.data(Qt::FontRole).value<QFont>().bold();
                if (bold != index.data(Qt::ToolTipRole).toString().endsWith(QStringLiteral("\nnew")))
                    marked << QStringLiteral("tooltip and font disagree: ") + index.data().toString();
                else if (bold)
                    marked << index.data().toString();
            }
            return marked;
        };

        Search(form, QStringLiteral("apple"));
        const QStringList all = ResultColumn(*form, Qt::DisplayRole);
        QVERIFY(!all.isEmpty());
        QCOMPARE(newRows(), all);
        QCOMPARE(newCount->text(), QStringLiteral("%1 new of %1").arg(all.size()));
        QVERIFY(!Child<QProgressBar>(*form, "searchProgress")->isVisible());

        Search(form, QStringLiteral("Apple "));
        QCOMPARE(ResultColumn(*form, Qt::DisplayRole), all);
        QCOMPARE(newRows(), QStringList{});
        QCOMPARE(newCount->text(), QStringLiteral("0 new of %1").arg(all.size()));
        QCOMPARE(form->StatusText(), QStringLiteral("Done."));
    }

    void closingTheWindowEndsTheRun()
    {
        auto form = Window({{Site("/busy")}, {Site("/plain")}});
        QTimer::singleShot(800, form.get(), [&form] { form->close(); });
        Search(form, QStringLiteral("apple"));
        QVERIFY(!form->isVisible());
        QCOMPARE(form->StatusText(), QStringLiteral("Searching ") + Site("/busy"));
        QVERIFY(ResultColumn(*form, Qt::UserRole).isEmpty());
    }
};

QUORLIN_TEST_MAIN(TestQuickSearchWindow)
#include "test_quick_search_window.moc"
