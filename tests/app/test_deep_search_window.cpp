/*
 * Drives the deep search through the window's own controls and judges a run by three things: the
 * result list, the status text and the addresses that the server was asked for. Each test stores
 * its site rows in a new store, shows a window on them, picks a row by its index and waits for the
 * run to end. One server serves every test, so the tests that count requests after the first one
 * clear its log just before the run they look at.
 */
#include "app/main_window.h"
#include "tests/app/search_fixture_sites.h"
#include "tests/app/search_window_support.h"
#include "tests/support/fixture_server.h"
#include "tests/support/temp_stores.h"
#include "tests/support/test_main.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>
#include <QTreeView>

#include <algorithm>
#include <memory>

using namespace quorlin;

// The deep search in the real window, with the real browser, on sites served on 127.0.0.1.
class TestDeepSearchWindow : public QObject
{
    Q_OBJECT

private:
    FixtureServer m_server;
    TempStores m_stores;

    QString Site(const QString &path) const { return m_server.Address(path); }

    // Rows of (address, forum); the deep search lists every row whatever its search flag.
    WindowOnSites Window(const QList<QPair<QString, bool>> &rows)
    {
        // The rows keep their order, so the index given to DeepSearch is the position in this
        // list: with two rows, 1 picks the second.
        QList<StoredSite> sites;
        for (const auto &[address, forum] : rows)
            sites.append({address, false, forum});
        return ShowWindowWithSites(m_stores.NewPath(), sites);
    }

    // Clicks Deep search and returns when the run has ended.
    static void DeepSearch(WindowOnSites &form, const QString &query, int site)
    {
        // The keywords and the site must be set before the click, since the wait for the run is
        // part of ClickAndWait. A site of -1 leaves the box with nothing chosen. A failed check
        // here returns from this helper only, and the calling test goes on to its next line.
        Child<QLineEdit>(*form, "keywordsEdit")->setText(query);
        Child<QComboBox>(*form, "deepSiteBox")->setCurrentIndex(site);
        QVERIFY2(form.ClickAndWait("deepSearchButton"), "the run did not end");
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(m_server.Listen());
        AddSearchFixtureSites(m_server);
    }

    void crawlsAForumThroughAwkwardPages()
    {
        // The forum's address is stored with blanks around it, while the expected results below
        // are built without them. The plain site before it makes sure that the chosen row is
        // searched and not simply the first.
        auto form =
            Window({{Site("/plain"), false}, {QStringLiteral("  ") + Site("/deepforum") + QStringLiteral(" "), true}});
        // Next stays disabled for the whole run.
        bool nextEverEnabled = false;
        // DeepSearch does not return until the run is over, so the button is sampled by a timer
        // that fires while it waits. The flag is only ever set, so one enabled sample among many
        // is enough to fail the test.
        QTimer watch;
        connect(&watch, &QTimer::timeout, this,
                [&] { nextEverEnabled |= Child<QPushButton>(*form, "nextButton")->isEnabled(); });
        watch.start(20);
        DeepSearch(form, QStringLiteral("APPLE"), 1);
        watch.stop();

        QVERIFY(!nextEverEnabled);
        QCOMPARE(form->StatusText(), QStringLiteral("Done."));
        QVERIFY(ButtonsIdle(*form));
        const QStringList addresses = ResultColumn(*form, Qt::UserRole);
        const QStringList captions = ResultColumn(*form, Qt::DisplayRole);

        // Phase 2: every matching link text of the gathered pages.
        QCOMPARE(std::count_if(addresses.cbegin(), addresses.cend(),
                               [](const QString &a) { return a.contains(QLatin1String("/mm/t?")); }),
                 20000);
        QVERIFY(addresses.contains(Site("/huge/end")));
        QVERIFY(addresses.contains(Site("/cafe")));
        QVERIFY(addresses.contains(Site("/built/late")));
        // This page must never be asked for, and the thread below must be asked for exactly once,
        // with the capitals of its address kept.
        QVERIFY(!m_server.Requests().contains(QStringLiteral("/old.asp")));
        QCOMPARE(m_server.Requests().count(QStringLiteral("/dthread/Cats?t=AbC")), 1);

        // Phase 3: whole words in page text, under the caption that phase 2 gave, listed once,
        // loaded at the address the page gave.
        const auto captionOf = [&](const QString &path) {
            // Both lists come from the same rows, so an index in one fits the other. An address
            // that is not listed gives an empty caption, which fails the comparison instead of
            // reading at -1.
            const qsizetype i = addresses.indexOf(Site(path));
            return i < 0 ? QString() : captions.at(i);
        };
        QCOMPARE(captionOf("/dpage/Whole"), QStringLiteral("Whole page"));
        QCOMPARE(addresses.count(Site("/dpage/Whole")), 1);
        QVERIFY(!m_server.Requests().contains(QStringLiteral("/dpage/whole")));
        QVERIFY(!addresses.contains(Site("/dpage/Sub")));
        QCOMPARE(captionOf("/huge"), QStringLiteral("Huge text"));
        QCOMPARE(captionOf("/latin"), QStringLiteral("Latin text"));
        QVERIFY(m_server.Requests().contains(QStringLiteral("/loopa")));
    }

    void plainSiteIsLoadedOnceInPhaseTwo()
    {
        auto form = Window({{QStringLiteral(" ") + Site("/plain"), false}});
        // Cleared after the window is up, so that the count of 1 below covers the run alone.
        m_server.ClearRequests();
        DeepSearch(form, QStringLiteral("pears"), 0);
        QCOMPARE(form->StatusText(), QStringLiteral("Done."));
        QCOMPARE(m_server.Requests().count(QStringLiteral("/plain")), 1);
        QCOMPARE(ResultColumn(*form, Qt::DisplayRole), QStringList{"Pears"});
    }

    void stopEndsWithDone()
    {
        auto form = Window({{Site("/busy"), false}});
        // Armed before the search starts, because DeepSearch blocks until the end. The window is
        // the timer's context object, so the click is dropped if the window is gone by then.
        QTimer::singleShot(1000, form.get(),
                           [&form] { QTest::mouseClick(Child<QPushButton>(*form, "stopButton"), Qt::LeftButton); });
        DeepSearch(form, QStringLiteral("apple"), 0);
        QCOMPARE(form->StatusText(), QStringLiteral("Done."));
        QVERIFY(ButtonsIdle(*form));
    }

    void earlyEndsChangeNothing_data()
    {
        QTest::addColumn<QString>("query");
        QTest::addColumn<bool>("withSite");
        QTest::newRow("lone comma") << "," << true;
        QTest::newRow("blanks") << "   " << true;
        // The keywords are good here, so the missing site alone has to keep the run from starting.
        QTest::newRow("no site listed") << "pears" << false;
    }

    void earlyEndsChangeNothing()
    {
        QFETCH(QString, query);
        QFETCH(bool, withSite);
        auto form =
            Window(withSite ? QList<QPair<QString, bool>>{{Site("/plain"), false}} : QList<QPair<QString, bool>>{});
        // A first, successful search puts a result in the list, so that an early end which emptied
        // it would show. Without a site there is nothing to search, and the window's initial state
        // is compared instead.
        if (withSite) {
            DeepSearch(form, QStringLiteral("pears"), 0);
            QCOMPARE(ResultColumn(*form, Qt::DisplayRole), QStringList{"Pears"});
        }
        const QStringList before = ResultColumn(*form, Qt::DisplayRole);
        const QString status = form->StatusText();
        m_server.ClearRequests();
        DeepSearch(form, query, withSite ? 0 : -1);
        QCOMPARE(ResultColumn(*form, Qt::DisplayRole), before);
        QCOMPARE(form->StatusText(), status);
        QVERIFY(ButtonsIdle(*form));
        // An unchanged list could also come from a run that found the same again; an empty request
        // log rules that out.
        QVERIFY(m_server.Requests().isEmpty());
    }
};

// The class has Q_OBJECT in a .cpp file, so the moc output has to be included after its
// definition.
QUORLIN_TEST_MAIN(TestDeepSearchWindow)
#include "test_deep_search_window.moc"
