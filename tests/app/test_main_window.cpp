/*
 * Drives a real MainWindow, and the watch dialog and watches window beside it, through child
 * widgets found by object name, and checks what they show, keep and hand on. A main window is
 * built on a TestSession declared before it, so it is destroyed before the session it refers to.
 * Settings a test needs are written through a SettingsStore first, and the session then opens the
 * same location. For a run, pages are scripted in session.First(), a click on searchButton starts
 * the search, and WaitForRunEnd lets it finish before lists and labels are compared. State of the
 * whole process, such as hooks, fonts and environment variables, is put back by the test that
 * changed it.
 */
#include "app/main_window.h"
#include "app/result_list_model.h"
#include "app/watch_dialog.h"
#include "app/watches_window.h"
#include "branding/brand_slots.h"
#include "config/settings_keys.h"
#include "config/stored_sites.h"
#include "engine/run_feed.h"
#include "engine/watcher.h"
#include "history/history_thread.h"
#include "tests/support/child.h"
#include "tests/support/history_file.h"
#include "tests/support/temp_stores.h"
#include "tests/support/test_main.h"
#include "tests/support/test_session.h"
#include "tests/support/theme_palettes.h"
#include "ui/error_report.h"
#include "ui/system_opener.h"

#include <QAction>
#include <QClipboard>
#include <QComboBox>
#include <QDate>
#include <QFileDialog>
#include <QFont>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QScopeGuard>
#include <QSettings>
#include <QSignalSpy>
#include <QStyle>
#include <QStyleOptionFrame>
#include <QTemporaryDir>
#include <QTimer>
#include <QTreeView>
#include <QTreeWidget>

#include <memory>

using namespace quorlin;

// Lets a QVariant carry the enum, as the "key" column of toolsSwitchesAreKept does: its rows are
// written with addColumn<SettingKey>() and read back with QFETCH. The macro specialises a Qt
// template, so it stands outside the class and names the type in full.
Q_DECLARE_METATYPE(quorlin::SettingKey)

class TestMainWindow : public QObject
{
    Q_OBJECT

private:
    // QtTest runs the test functions on one object, so this lives through all of them, and a
    // location handed out here can be opened again by a second session in the same test.
    TempStores m_stores;

    // The store serves to prepare a file. Write to it before building the TestSession on its
    // Location(): the window takes its site table when it is created, as
    // siteTableIsLoadedAtCreation checks.
    SettingsStore NewStore() { return m_stores.New(); }

    // What a shown window of a fresh session saves.
    static QByteArray SavedGeometry()
    {
        TestSession session;
        MainWindow form(*session);
        form.show();
        // Taken after show(), so the bytes describe a window that has really been placed.
        // unusablePlaceIsIgnored_data cuts them short to get a value that begins like a real
        // geometry.
        return form.saveGeometry();
    }

private Q_SLOTS:
    void initialState()
    {
        TestSession session;
        MainWindow form(*session);
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));

        // A fresh session has no sites and no run. Search and Deep search can still be pressed,
        // while Next and Stop, which act on a run, are off.
        QCOMPARE(form.windowTitle(), QStringLiteral("Quorlin"));
        QVERIFY(Child<QPushButton>(form, "searchButton")->isEnabled());
        QVERIFY(Child<QPushButton>(form, "deepSearchButton")->isEnabled());
        QVERIFY(Child<QPushButton>(form, "exitButton")->isEnabled());
        QVERIFY(!Child<QPushButton>(form, "nextButton")->isEnabled());
        QVERIFY(!Child<QPushButton>(form, "stopButton")->isEnabled());

        auto *andOr = Child<QComboBox>(form, "combinatorBox");
        QCOMPARE(andOr->count(), 2);
        QCOMPARE(andOr->itemText(0), QStringLiteral("OR"));
        QCOMPARE(andOr->itemText(1), QStringLiteral("AND"));
        QCOMPARE(andOr->currentText(), QStringLiteral("OR"));

        QCOMPARE(QApplication::focusWidget(), Child<QLineEdit>(form, "keywordsEdit"));
        // Four sponsor lines at the step of 23 px that bannerLayoutFollowsTheWidestLabel checks
        // come to these 92 px, so a change of one number calls for a look at the other.
        QCOMPARE(Child<QWidget>(form, "sponsorBanner")->height(), 92);
        QCOMPARE(form.StatusText(), QString());

        QStringList menu;
        // Every item acts at once, but Tools, which lists the sites to log in to.
        for (QAction *action : form.menuBar()->actions()) {
            // Compares two truths, so it fails both when another item gets a drop-down and when
            // Tools loses its own.
            QCOMPARE(action->menu() != nullptr, action->text() == QLatin1String("&Tools"));
            menu << action->text();
        }
        // The sponsor item is built from the same brand slot the program reads, so another sponsor
        // text leaves the test valid, while the order, the wording and the & shortcuts of the
        // items are fixed here.
        QCOMPARE(menu,
                 (QStringList{"&Input URLs", "&Tools", "&Help", "&About",
                              "Sponsored by: " + ReadBrandSlot(BrandSlot::Link5), "Join Quorlin Software Alerts!"}));
    }

    void accessibleNames_data()
    {
        QTest::addColumn<QString>("object");
        QTest::addColumn<QString>("name");
        QTest::newRow("search text") << "keywordsEdit"
                                     << "Enter keyword(s)";
        QTest::newRow("results") << "resultList"
                                 << "Results";
        QTest::newRow("and/or") << "combinatorBox"
                                << "Match any or all keywords";
        QTest::newRow("deep site") << "deepSiteBox"
                                   << "Deep search site";
    }

    void accessibleNames()
    {
        QFETCH(QString, object);
        QFETCH(QString, name);
        TestSession session;
        MainWindow form(*session);
        // The window is not shown in this test: the names have to be there as soon as the
        // constructor has run.
        QCOMPARE(form.findChild<QWidget *>(object)->accessibleName(), name);
    }

    // Tab walks every control that can act, left to right and top to bottom, and comes back.
    void tabReachesEveryControlInOrder()
    {
        SettingsStore store = NewStore();
        // Without a stored address the result area would show the siteHint button, as
        // emptySiteTableShowsAHint checks, and that button could take a Tab stop of its own.
        store.WriteString(QStringLiteral("URL1"), QStringLiteral("http://a.example/"));
        TestSession session(store.Location());
        MainWindow form(*session);
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        // QApplication::focusWidget() is null while no window of the program is active, and
        // setFocus() on a child takes effect only in an active window, so the window is activated
        // before the walk.
        QApplication::setActiveWindow(&form);
        Child<QLineEdit>(form, "keywordsEdit")->setFocus();
        QStringList order;
        // The name is noted before Tab is pressed, so the first entry is the field focused above.
        // Twelve controls take part; steps 13 and 14 must give the first two again, which proves
        // that the walk comes round.
        for (int step = 0; step < 14; ++step) {
            order << QApplication::focusWidget()->objectName();
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        }
        // Next and Stop take the focus only while a search runs.
        QCOMPARE(order, (QStringList{"keywordsEdit", "combinatorBox", "searchButton", "exitButton", "deepSiteBox",
                                     "deepSearchButton", "resultList", "logo", "sponsorLink1", "sponsorLink2",
                                     "sponsorLink3", "sponsorLink4", "keywordsEdit", "combinatorBox"}));
    }

    // The window is laid out by relations, not pixels: at the designed font and at twice its size,
    // and made wider, every control is inside the window, none overlaps another, the rows keep
    // their order and alignment, and the list takes the room that is left.
    void controlsKeepTheirPlaces_data()
    {
        QTest::addColumn<double>("fontScale");
        QTest::addColumn<int>("extraWidth");
        QTest::newRow("1x") << 1.0 << 0;
        QTest::newRow("1x, wider") << 1.0 << 300;
        QTest::newRow("2x") << 2.0 << 0;
        QTest::newRow("2x, wider") << 2.0 << 300;
    }

    void controlsKeepTheirPlaces()
    {
        QFETCH(double, fontScale);
        QFETCH(int, extraWidth);
        SettingsStore store = NewStore();
        store.WriteString(QStringLiteral("URL1"), QStringLiteral("http://a.example/"));
        TestSession session(store.Location());
        MainWindow form(*session);
        QFont font = form.font();
        // Works while the form's font is set in pixels: pixelSize() is -1 for a font set in
        // points, and there would be nothing to scale.
        font.setPixelSize(int(font.pixelSize() * fontScale));
        form.setFont(font);
        // A font set on the form reaches those children that have no size of their own, so these
        // captions are scaled by themselves. A caption that inherited the form's size would be
        // enlarged twice here, to 4x in the 2x rows.
        for (QLabel *caption : {Child<QLabel>(form, "keywordsLabel"), Child<QLabel>(form, "resultsLabel")}) {
            QFont larger = caption->font();
            larger.setPixelSize(int(larger.pixelSize() * fontScale));
            caption->setFont(larger);
        }
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        form.resize(form.width() + extraWidth, form.height());
        // The layouts follow the new size in a turn of the event loop.
        QCoreApplication::processEvents();

        // The controls have different parents, so their own x() and y() cannot be compared.
        // Mapping each top left corner to the form gives rectangles in one coordinate system.
        // QRect::right() and bottom() are the last pixel inside, not the one after it.
        const auto at = [&form](const char *name) {
            QWidget *control = Child<QWidget>(form, name);
            return QRect(control->mapTo(&form, QPoint(0, 0)), control->size());
        };
        const QStringList firstRow{"keywordsEdit", "combinatorBox", "searchButton",
                                   "nextButton",   "stopButton",    "exitButton"};
        const QStringList secondRow{"deepSiteBox", "deepSearchButton"};
        QStringList all = firstRow + secondRow;
        all << "keywordsLabel"
            << "resultsLabel"
            << "resultList"
            << "logo";
        for (const QString &name : all) {
            const QRect place = at(qPrintable(name));
            QVERIFY2(form.rect().contains(place), qPrintable(name));
            // A control squeezed to no width or height could slip through the overlap check below,
            // so it is caught here.
            QVERIFY2(!place.isEmpty(), qPrintable(name));
            // Two rectangles intersect when they share a pixel; controls that merely touch pass.
            for (const QString &other : all)
                if (other != name)
                    QVERIFY2(!place.intersects(at(qPrintable(other))), qPrintable(name + " overlaps " + other));
        }
        // Left to right along each row, centred on one line.
        for (const QStringList &row : {firstRow, secondRow})
            for (qsizetype i = 1; i < row.size(); ++i) {
                const QRect left = at(qPrintable(row[i - 1]));
                const QRect right = at(qPrintable(row[i]));
                QVERIFY2(left.right() < right.left(), qPrintable(row[i]));
                // Two pixels of play, because a centre is rounded to a whole pixel and so shifts
                // between controls of odd and even height.
                QVERIFY2(qAbs(left.center().y() - right.center().y()) <= 2, qPrintable(row[i]));
            }
        // The caption stands left of the keywords, on their line; the site row under the first;
        // the list under both, right of its caption, and as wide as what is left of the window.
        const QRect label = at("keywordsLabel");
        const QRect keywords = at("keywordsEdit");
        QVERIFY(label.right() < keywords.left());
        // Looser than within a row: the caption's centre may be off by half its own height, which
        // still keeps it on the line of the field.
        QVERIFY(qAbs(label.center().y() - keywords.center().y()) <= label.height() / 2);
        QCOMPARE(at("deepSiteBox").left(), keywords.left());
        QVERIFY(at("deepSiteBox").top() > keywords.bottom());
        const QRect list = at("resultList");
        QVERIFY(list.top() > at("deepSearchButton").bottom());
        QCOMPARE(list.left(), keywords.left());
        QVERIFY(at("resultsLabel").right() < list.left());
        // right() is the last pixel inside the list. In a form 600 px wide, a list that reaches
        // the edge ends at pixel 599 and gives 1, so the bound leaves room for one pixel more.
        QVERIFY(form.width() - list.right() <= 2);
        // A caption is never cut: its column is as wide as it needs.
        for (const char *name : {"keywordsLabel", "resultsLabel"}) {
            auto *caption = Child<QLabel>(form, name);
            // Checked apart from the overlap: a label narrower than its size hint would cut its
            // text and still stay clear of its neighbours.
            QVERIFY2(caption->width() >= caption->sizeHint().width(), name);
        }
    }

    // "Watch this search" opens a new watch named after the keywords: its dialog says "New watch";
    // changing a kept watch says "Change watch".
    void watchDialogsSayWhatTheyDo()
    {
        TestSession session;
        MainWindow form(*session);
        WatchesWindow watches(*session, &form);
        form.SetWatchesWindow(&watches);
        Child<QLineEdit>(form, "keywordsEdit")->setText(QStringLiteral("apple"));
        // The timer is set before open() is called because open() is expected to stay in the
        // dialog's event loop until the dialog closes. That loop fires the timer, which notes the
        // title and the name field and then closes the dialog, so open() can return. The two parts
        // are joined as "New watch/apple", and one comparison covers both.
        const auto titleOfDialog = [](const std::function<void()> &open) {
            QString title;
            QTimer::singleShot(0, [&title] {
                if (QWidget *dialog = QApplication::activeModalWidget()) {
                    title = dialog->windowTitle();
                    if (auto *name = dialog->findChild<QLineEdit *>(QStringLiteral("watchNameEdit")))
                        title += QLatin1Char('/') + name->text();
                    // Rejecting adds no watch, which is why the list further down is expected to
                    // hold just the one added by hand. The cast is needed because
                    // activeModalWidget() gives a plain QWidget.
                    static_cast<QDialog *>(dialog)->reject();
                }
            });
            open();
            return title;
        };
        QCOMPARE(titleOfDialog([&form] { form.WatchThisSearch(); }), QStringLiteral("New watch/apple"));

        Watch kept;
        kept.name = QStringLiteral("fruit");
        kept.keywords = QStringLiteral("apple");
        // Add answers with an error text, and an empty one means that the watch was taken.
        QCOMPARE(session->Watches().Add(kept), QString());
        auto *list = Child<QTreeWidget>(watches, "watchList");
        QTRY_COMPARE(list->topLevelItemCount(), 1);
        // The Change button needs to know which watch is meant, so the row is made current before
        // the click.
        list->setCurrentItem(list->topLevelItem(0));
        QCOMPARE(titleOfDialog([&watches] { Child<QPushButton>(watches, "changeWatchButton")->click(); }),
                 QStringLiteral("Change watch/fruit"));
    }

    void watchDialogShowsItsHintsWhole_data()
    {
        QTest::addColumn<double>("fontScale");
        QTest::newRow("designed font") << 1.0;
        QTest::newRow("larger font") << 1.6;
    }

    // Every hint in a field of the watch dialog can be read to its end, whatever the font.
    void watchDialogShowsItsHintsWhole()
    {
        QFETCH(double, fontScale);
        const QFont designed = QApplication::font();
        // The font belongs to the whole application and would reach the tests that follow. The
        // guard puts it back even when a check fails, since a failed QVERIFY leaves the function
        // at once.
        const auto restore = qScopeGuard([&designed] { QApplication::setFont(designed); });
        QFont font = designed;
        font.setPointSizeF(font.pointSizeF() * fontScale);
        QApplication::setFont(font);
        // Built after the new font is set, so the dialog works out its size with the font under
        // test and has to make room for it by itself.
        WatchDialog dialog(WatchDialog::Purpose::Add, Watch{}, {}, [](const Watch &) { return QString(); });
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        int hints = 0;
        for (QLineEdit *edit : dialog.findChildren<QLineEdit *>()) {
            if (edit->placeholderText().isEmpty())
                continue;
            ++hints;
            QStyleOptionFrame option;
            option.initFrom(edit);
            // initFrom() copies the state common to all widgets, not the frame's width. The style
            // needs that width to say how much of the field is left for text, so it is filled in
            // by hand.
            option.lineWidth = edit->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &option, edit);
            const QMargins margins = edit->textMargins();
            // What QLineEdit paints its text into: the style's contents, less its margins and its own 2 px a side.
            const int room = edit->style()->subElementRect(QStyle::SE_LineEditContents, &option, edit).width()
                             - margins.left() - margins.right() - 4;
            // The hint's full advance must fit into the room. With 200 px of contents and no
            // margins the room is 196 px, so a hint of 197 px fails and the message names the
            // field.
            QVERIFY2(room >= edit->fontMetrics().horizontalAdvance(edit->placeholderText()),
                     qPrintable(edit->objectName() + QStringLiteral(": ") + edit->placeholderText()));
        }
        // Guards the loop itself: had the fields lost their placeholders, it would skip them all
        // and pass without measuring anything.
        QCOMPARE(hints, 4);
    }

    // Browse... names the feed file in a chooser that opens beside the dialog, not over a loop of its own.
    void feedFileIsChosen()
    {
        QTemporaryDir folder;
        QVERIFY(folder.isValid());
        Watch watch;
        // The feed channel is set from the start, so the test can go straight to Browse without
        // first choosing where the watch reports.
        watch.channels = Channel::Feed;
        WatchDialog dialog(WatchDialog::Purpose::Add, watch, {}, [](const Watch &) { return QString(); });
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        Child<QPushButton>(dialog, "watchFeedBrowseButton")->click();
        // Finding the chooser here already shows that click() has returned while the chooser is
        // open. The file picked below does not exist yet, so the chooser has to accept a new name.
        auto *chooser = Child<QFileDialog>(dialog, "watchFeedChooser");
        QVERIFY(chooser->isVisible());
        const QString path = folder.filePath(QStringLiteral("apples.atom"));
        chooser->selectFile(path);
        static_cast<QDialog *>(chooser)->accept(); // QFileDialog hides its accept()
        QCOMPARE(Child<QLineEdit>(dialog, "watchFeedEdit")->text(), path);
        // The field shows the path and Edited() builds the Watch from the dialog. Both are
        // compared, because a path that is shown but not carried over would be lost on saving.
        QCOMPARE(dialog.Edited().feedPath, path);
    }

    // Esc stops a run as Stop does, wherever the focus is in the window; with no run it does nothing.
    void escapeStopsTheRun()
    {
        SettingsStore store = NewStore();
        const QString site = QStringLiteral("http://a.example/");
        store.WriteString(SettingName(SettingKey::SiteAddress, 1), site);
        store.WriteString(SettingName(SettingKey::SiteSearched, 1), QString(FlagChar(true)));
        TestSession session(store.Location());
        session.First().AddPage(site, {{QStringLiteral("http://a.example/1"), QStringLiteral("apple one")}});
        // The page never answers, so the run is still going when Esc is pressed. With a page that
        // answers, the run could end by itself and the outcome would not be Stopped.
        session.First().Hang(site);
        MainWindow form(*session);
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        QApplication::setActiveWindow(&form);
        QTest::keyClick(&form, Qt::Key_Escape); // nothing runs: nothing happens
        QVERIFY(!session->Controller().IsRunning());

        // Connected before the run starts, so no finished signal can slip by. One signal is
        // expected in all: Esc must not report the end twice.
        QSignalSpy ended(&session->UserRuns(), &RunFeed::finished);
        Child<QLineEdit>(form, "keywordsEdit")->setText(QStringLiteral("apple"));
        QTest::mouseClick(Child<QPushButton>(form, "searchButton"), Qt::LeftButton);
        QTRY_VERIFY(Child<QPushButton>(form, "stopButton")->isEnabled());
        // The key goes to the result list, while the text was typed in the keywords field, so the
        // shortcut has to work for the window as a whole.
        QTest::keyClick(Child<QTreeView>(form, "resultList"), Qt::Key_Escape);
        QVERIFY(WaitForRunEnd(session->Controller()));
        QCOMPARE(ended.size(), 1);
        QCOMPARE(ended.first().first().value<RunOutcome>().end, RunOutcome::End::Stopped);
        QVERIFY(Child<QPushButton>(form, "searchButton")->isEnabled());
    }

    // A first start has no sites: the result area says so and leads to Input URLs; once a row
    // has an address the hint goes.
    void emptySiteTableShowsAHint()
    {
        TestSession session;
        MainWindow form(*session);
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        auto *hint = Child<QPushButton>(form, "siteHint");
        QVERIFY(hint->isVisible());
        QVERIFY(hint->text().contains(QLatin1String("Input URLs")));
        // The connection is made by the signal's name, because the pane is reached as a plain
        // QWidget here and its own type is not named in this test.
        QSignalSpy clicked(Child<QWidget>(form, "resultPane"), SIGNAL(siteHintClicked()));
        hint->click();
        QCOMPARE(clicked.size(), 1);

        // The address is set through the session's settings while the window is open, not in the
        // file beforehand, so the window has to notice the change by itself.
        session->UserSettings().SetSiteValues({{SettingName(SettingKey::SiteAddress, 1), "http://a.example/"}});
        QTRY_VERIFY(!hint->isVisible());
    }

    // A result opened from the list is read in the history, under the search's keywords.
    void openingAResultReadsIt()
    {
        SettingsStore store = NewStore();
        const QString site = QStringLiteral("http://a.example/");
        store.WriteString(SettingName(SettingKey::SiteAddress, 1), site);
        store.WriteString(SettingName(SettingKey::SiteSearched, 1), QString(FlagChar(true)));
        TestSession session(store.Location());
        session.First().AddPage(site, {{QStringLiteral("http://a.example/1"), QStringLiteral("apple one")},
                                       {QStringLiteral("http://a.example/2"), QStringLiteral("apple two")}});
        MainWindow form(*session);
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        // Typed with a capital, while the history is asked for "apple" below: both spellings must
        // lead to the same query key.
        Child<QLineEdit>(form, "keywordsEdit")->setText(QStringLiteral("Apple"));
        QTest::mouseClick(Child<QPushButton>(form, "searchButton"), Qt::LeftButton);
        QVERIFY(WaitForRunEnd(session->Controller()));
        // The history works on a thread of its own. Waiting for it here makes sure that the run's
        // results are stored before one of them is opened and marked as read.
        QVERIFY(session->History().Finish(QDeadlineTimer(HistoryThread::ClosingWaitMs)));

        QList<QUrl> opened;
        // Addresses go into the list instead of to the system's browser. The guard below takes the
        // hook out again, so a later test does not write into a list that is gone.
        SetOpenerHook([&opened](const QUrl &target) { opened << target; });
        const auto restore = qScopeGuard([] { SetOpenerHook({}); });
        auto *list = Child<QTreeView>(form, "resultList");
        QTRY_COMPARE(list->model()->rowCount(), 2);
        // Row 1 is the second result, so the read mark must land on the address ending in /2 and
        // on no other.
        Q_EMIT list->activated(list->model()->index(1, 0));
        QCOMPARE(opened, QList<QUrl>{QUrl(QStringLiteral("http://a.example/2"))});

        QList<KeptResult> kept;
        // The answer comes later through the callback, so the test waits for two results. The loop
        // then compares each read flag with "is this the opened address": false for /1, true for
        // /2.
        session->History().LoadKept(ResultHistory::QueryKey(ParseQuery(QStringLiteral("apple"), Combinator::Or)), &form,
                                    [&kept](QList<KeptResult> results, const QString &) { kept = results; });
        QTRY_COMPARE(kept.size(), 2);
        for (const KeptResult &result : kept)
            QCOMPARE(result.read, result.address == QLatin1String("http://a.example/2"));
    }

    // The keywords and the AND/OR choice of the last search come back at the next start, kept
    // in their own group beside the site table.
    void lastQueryComesBack()
    {
        SettingsStore store = NewStore();
        // A row that is not searched: the run ends at once.
        store.WriteString(SettingName(SettingKey::SiteAddress, 1), QStringLiteral("http://a.example/"));
        store.WriteString(SettingName(SettingKey::SiteSearched, 1), QString(FlagChar(false)));
        {
            TestSession session(store.Location());
            MainWindow form(*session);
            QCOMPARE(Child<QLineEdit>(form, "keywordsEdit")->text(), QString());
            Child<QLineEdit>(form, "keywordsEdit")->setText(QStringLiteral("apple, pie"));
            // Index 1 is AND, as initialState checks. OR is what a window starts with, so the test
            // would prove nothing if it kept that.
            Child<QComboBox>(form, "combinatorBox")->setCurrentIndex(1);
            QTest::mouseClick(Child<QPushButton>(form, "searchButton"), Qt::LeftButton);
        }
        // The first window and session ended with the block above, so what the second ones show
        // can come only from the store. The site row is compared too, to see that saving the query
        // left the table as it was.
        TestSession againSession(store.Location());
        MainWindow again(*againSession);
        QCOMPARE(Child<QLineEdit>(again, "keywordsEdit")->text(), QStringLiteral("apple, pie"));
        QCOMPARE(Child<QComboBox>(again, "combinatorBox")->currentText(), QStringLiteral("AND"));
        QCOMPARE(againSession->Controller().Sites().Row(1).address, QStringLiteral("http://a.example/"));
        // Read with plain QSettings, where "LastQuery/Keywords" is the key Keywords in the group
        // [LastQuery]. The comma matters: a text stored without quotes would come back as a list,
        // and toString() would give an empty text.
        QSettings file(store.Location(), QSettings::IniFormat);
        QCOMPARE(file.value(QStringLiteral("LastQuery/Keywords")).toString(), QStringLiteral("apple, pie"));
        QCOMPARE(file.value(QStringLiteral("LastQuery/Combinator")).toString(), QStringLiteral("AND"));
    }

    void bannerLayoutFollowsTheWidestLabel()
    {
        TestSession session;
        MainWindow form(*session);
        auto *third = Child<QLabel>(form, "sponsorLink3");
        third->setText(QString(80, QLatin1Char('W'))); // wider than any other caption
        // Done before show(), so the window's first layout already has to reckon with the widest
        // line.
        third->adjustSize();
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));

        auto *image = Child<QLabel>(form, "logo");
        QCOMPARE(image->width(), 100);
        const int q = Child<QWidget>(form, "sponsorLinks")->height() / 4;
        QCOMPARE(q, 23);
        auto *first = Child<QLabel>(form, "sponsorLink1");
        const int h = first->height();
        const char *names[] = {"sponsorLink1", "sponsorLink2", "sponsorLink3", "sponsorLink4"};
        // Each line ends 5 px above the end of its 23 px step, whatever its height. With h = 15
        // the tops are 23 - 15 - 5 = 3, then 26, 49 and 72, and the bottoms 18, 41, 64 and 87.
        for (int i = 0; i < 4; ++i)
            QCOMPARE(Child<QLabel>(form, names[i])->y(), (i + 1) * q - h - 5);

        for (const char *name : names)
            QVERIFY(Child<QLabel>(form, name)->width() <= third->width());
        // The widest line sets the window's width: logo, the lines' left offset, the line and 55
        // px. A line of 900 px at x = 10 gives 100 + 10 + 900 + 55 = 1065.
        QCOMPARE(form.width(), image->width() + first->x() + third->width() + 55);
        QCOMPARE(Child<QWidget>(form, "resultsLabelColumn")->width(), 100);
        QCOMPARE(Child<QWidget>(form, "keywordsLabelColumn")->width(), 100);
        for (const char *caption : {"keywordsLabel", "resultsLabel"}) {
            auto *label = Child<QLabel>(form, caption);
            // x() counts from the caption's own column, 100 px wide, so each caption ends 2 px
            // before the column does, however long it is.
            QCOMPARE(label->x() + label->width(), 100 - 2);
        }
    }

    void resultColumnsFollowTheList_data()
    {
        QTest::addColumn<int>("width");
        QTest::newRow("narrower") << 420;
        QTest::newRow("wider") << 900;
        QTest::newRow("narrow again") << 500;
    }

    // The caption and the host span the list; the caption keeps the larger part of it.
    void resultColumnsFollowTheList()
    {
        QFETCH(int, width);
        TestSession session;
        MainWindow form(*session);
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        form.resize(width, 400);
        auto *list = Child<QTreeView>(form, "resultList");
        QHeaderView *header = list->header();
        // Waited for, since the columns follow the resize in a later turn of the event loop.
        // Together they must come to 2 px less than the list: 298 px in a list of 300.
        QTRY_COMPARE(header->sectionSize(ResultListModel::CaptionColumn)
                         + header->sectionSize(ResultListModel::HostColumn),
                     list->width() - 2);
        QVERIFY(header->sectionSize(ResultListModel::HostColumn) > 0);
        // The host gets at most a third of the sum: of 300 px, no more than 100.
        QVERIFY(header->sectionSize(ResultListModel::CaptionColumn)
                >= 2 * header->sectionSize(ResultListModel::HostColumn));
        // With fixed sections the user cannot drag the border, so the widths depend on the list
        // alone.
        for (const int column : {ResultListModel::CaptionColumn, ResultListModel::HostColumn})
            QCOMPARE(header->sectionResizeMode(column), QHeaderView::Fixed);
        QVERIFY(!header->sectionsClickable());
    }

    void eitherColumnOpensAndCopiesItsRow_data()
    {
        QTest::addColumn<int>("column");
        QTest::newRow("caption") << int(ResultListModel::CaptionColumn);
        QTest::newRow("host") << int(ResultListModel::HostColumn);
    }

    // A click, Enter, "Copy link address" and Ctrl+C act on the row, whichever column they are in;
    // the host shown is the address's, whatever the caption says.
    void eitherColumnOpensAndCopiesItsRow()
    {
        QFETCH(int, column);
        SettingsStore store = NewStore();
        const QString site = QStringLiteral("http://a.example/");
        store.WriteString(SettingName(SettingKey::SiteAddress, 1), site);
        store.WriteString(SettingName(SettingKey::SiteSearched, 1), QString(FlagChar(true)));
        TestSession session(store.Location());
        // What stands before the @ in an address is user information, so this one leads to
        // evil.example, although both it and the caption mention another host. The host column has
        // to be worked out from the parsed address.
        const QString pretender = QStringLiteral("http://bank.example@evil.example/login");
        const QString plain = QStringLiteral("http://b.example/2");
        session.First().AddPage(site, {{pretender, QStringLiteral("https://bank.example/login apple")},
                                       {plain, QStringLiteral("apple two")}});
        MainWindow form(*session);
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        Child<QLineEdit>(form, "keywordsEdit")->setText(QStringLiteral("apple"));
        QTest::mouseClick(Child<QPushButton>(form, "searchButton"), Qt::LeftButton);
        QVERIFY(WaitForRunEnd(session->Controller()));
        auto *list = Child<QTreeView>(form, "resultList");
        QTRY_COMPARE(list->model()->rowCount(), 2);
        QCOMPARE(list->model()->index(0, ResultListModel::HostColumn).data().toString(),
                 QStringLiteral("evil.example"));

        QList<QUrl> handed;
        SetOpenerHook([&handed](const QUrl &url) { handed << url; });
        // visualRect() is in the viewport's coordinates, so the click goes to the viewport and not
        // to the list around it. A single click is enough to open row 0.
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {},
                          list->visualRect(list->model()->index(0, column)).center());
        list->setFocus();
        // Enter acts on the current cell, so row 1 is made current in the column under test. The
        // two addresses handed over must then come in this order, one for the click and one for
        // the key.
        list->setCurrentIndex(list->model()->index(1, column));
        QTest::keyClick(list, Qt::Key_Return);
        SetOpenerHook({});
        QCOMPARE(handed, (QList<QUrl>{QUrl(pretender), QUrl(plain)}));

        // Two ways of copying row 1: the action gives the bare address, Ctrl+C the caption, a tab,
        // the address and a line end.
        Child<QAction>(form, "copyAddressAction")->trigger();
        QCOMPARE(QGuiApplication::clipboard()->text(), plain);
        QTest::keyClick(list, Qt::Key_C, Qt::ControlModifier);
        QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("apple two\t") + plain + QLatin1Char('\n'));
        // One cell chosen, as a screen reader may choose it, chooses its row.
        list->selectionModel()->select(list->model()->index(0, column), QItemSelectionModel::ClearAndSelect);
        QTest::keyClick(list, Qt::Key_C, Qt::ControlModifier);
        QCOMPARE(QGuiApplication::clipboard()->text(),
                 QStringLiteral("https://bank.example/login apple\t") + pretender + QLatin1Char('\n'));
    }

    void siteTableIsLoadedAtCreation()
    {
        SettingsStore store = NewStore();
        store.WriteString(QStringLiteral("URL2"), QStringLiteral("http://b.example/"));
        store.WriteString(QStringLiteral("Forum2"), QStringLiteral("*"));
        TestSession session(store.Location());
        MainWindow form(*session);
        auto *deep = Child<QComboBox>(form, "deepSiteBox");
        // Row 1 has no address and is left out, so the one entry comes from row 2. Its item data
        // says whether the row is marked as a forum, here by "*".
        QCOMPARE(deep->count(), 1);
        QCOMPARE(deep->currentText(), QStringLiteral("http://b.example/"));
        QVERIFY(deep->currentData().toBool());
    }

    void storeErrorAtStartIsReportedAndTheWindowStillOpens()
    {
        const QString path = m_stores.FilePath(QStringLiteral("typed/Quorlin.conf"));
        QDir().mkpath(QFileInfo(path).absolutePath());
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        // A comma outside quotes makes QSettings read the value as a list of two, not as a text,
        // and that is the wrong type the report names.
        file.write("[General]\nURL1=http://a.example/\nForum1=a, b\n");
        file.close();

        QStringList reports;
        // Set before the session and the window are built, because the report comes while they
        // start. Set any later, it would miss the message.
        SetErrorReportHook([&reports](const QString &message) { reports << message; });
        TestSession session(path);
        MainWindow form(*session);
        SetErrorReportHook({});
        QCOMPARE(reports, QStringList{"Invalid data type for 'Forum1'"});
        QCOMPARE(Child<QComboBox>(form, "deepSiteBox")->count(), 1);
        // The address itself could be read, so the site is offered, but none is chosen.
        QCOMPARE(Child<QComboBox>(form, "deepSiteBox")->currentIndex(), -1);
    }

    // One run at a time, whoever asks: a second window on the same session shows the run, and
    // neither its Search, Enter in its keywords nor its Deep search starts another inside it.
    void secondWindowCannotStartARunInsideTheFirst()
    {
        SettingsStore store = NewStore();
        const QString a = QStringLiteral("http://a.example/");
        const QString b = QStringLiteral("http://b.example/");
        for (const auto &[row, address] : {std::pair{1, a}, std::pair{2, b}}) {
            store.WriteString(SettingName(SettingKey::SiteAddress, row), address);
            store.WriteString(SettingName(SettingKey::SiteSearched, row), QString(FlagChar(true)));
        }
        TestSession session(store.Location());
        session.First().AddPage(a, {{QStringLiteral("http://a.example/1"), QStringLiteral("apple one")},
                                    {QStringLiteral("http://a.example/2"), QStringLiteral("pear two")}});
        session.First().AddPage(b, {{QStringLiteral("http://b.example/3"), QStringLiteral("apple three")}});
        // The first site answers and the second does not, so the run stands still with a result
        // already found. That is the moment at which the second window tries to start its own.
        session.First().Hang(b);
        MainWindow first(*session);
        MainWindow second(*session);
        const auto keywords = [](MainWindow &form) { return Child<QLineEdit>(form, "keywordsEdit"); };
        const auto button = [](MainWindow &form, const char *name) { return Child<QPushButton>(form, name); };
        const auto listed = [](MainWindow &form) {
            QStringList captions;
            const QAbstractItemModel *results = Child<QTreeView>(form, "resultList")->model();
            for (int row = 0; row < results->rowCount(); ++row)
                captions << results->index(row, 0).data().toString();
            return captions;
        };

        keywords(first)->setText(QStringLiteral("apple"));
        QTest::mouseClick(button(first, "searchButton"), Qt::LeftButton);
        QTRY_COMPARE(session.First().navigations, (QStringList{a, b}));
        QCOMPARE(session->Controller().Sites().Row(2).address, b);
        for (MainWindow *form : {&first, &second}) {
            QVERIFY(!button(*form, "searchButton")->isEnabled());
            QVERIFY(!button(*form, "deepSearchButton")->isEnabled());
            QVERIFY(button(*form, "stopButton")->isEnabled());
        }
        keywords(second)->setText(QStringLiteral("pear"));
        QTest::keyClick(keywords(second), Qt::Key_Return);
        QTest::mouseClick(button(second, "searchButton"), Qt::LeftButton);
        QTest::mouseClick(button(second, "deepSearchButton"), Qt::LeftButton);
        // Enter and both buttons were tried. A run started by one of them would have added an
        // address to this list.
        QCOMPARE(session.First().navigations, (QStringList{a, b}));

        // Next from the other window: the run goes on past the page that never answers.
        QTest::mouseClick(button(second, "nextButton"), Qt::LeftButton);
        QVERIFY(WaitForRunEnd(session->Controller()));
        QCOMPARE(first.StatusText(), QStringLiteral("Done."));
        QCOMPARE(second.StatusText(), QStringLiteral("Done."));
        QCOMPARE(listed(first), QStringList{"apple one"});
        // The second window's field says "pear", yet it lists "apple one": both windows show the
        // session's run, not a search of their own.
        QCOMPARE(listed(second), QStringList{"apple one"});
        QCOMPARE(Child<QLabel>(second, "newResultCount")->text(), QStringLiteral("1 new of 1"));

        // The history holds the run: the same search again finds nothing new.
        session.First().StopHanging(b);
        QTest::mouseClick(button(second, "searchButton"), Qt::LeftButton);
        QVERIFY(WaitForRunEnd(session->Controller()));
        // With the run over, the second window's "pear" is searched at last. The new results
        // replace the old ones, so "apple one" is gone from the list.
        QCOMPARE(listed(second), QStringList{"pear two"});
        keywords(first)->setText(QStringLiteral("apple"));
        QTest::mouseClick(button(first, "searchButton"), Qt::LeftButton);
        QVERIFY(WaitForRunEnd(session->Controller()));
        // The second site answers now, so "apple three" is found for the first time, while "apple
        // one" is known from the earlier run. Hence 1 new of 2.
        QCOMPARE(listed(first), (QStringList{"apple one", "apple three"}));
        QCOMPARE(Child<QLabel>(first, "newResultCount")->text(), QStringLiteral("1 new of 2"));
    }

    // The history answers late (another program held its file): the rows are listed at once and
    // turn bold, with the count, once it answers.
    void lateMarksReachTheList()
    {
        SettingsStore store = NewStore();
        const QString a = QStringLiteral("http://a.example/");
        store.WriteString(SettingName(SettingKey::SiteAddress, 1), a);
        store.WriteString(SettingName(SettingKey::SiteSearched, 1), QString(FlagChar(true)));
        TestSession session(store.Location());
        session.First().AddPage(a, {{QStringLiteral("http://a.example/1"), QStringLiteral("apple one")}});
        MainWindow form(*session);
        const QAbstractItemModel *results = Child<QTreeView>(form, "resultList")->model();
        HistoryFile other(session->History().Path());
        // Locked after the session and the window are up, so the start itself is not held back,
        // only what the run asks of the history.
        QVERIFY(other.Lock());

        Child<QLineEdit>(form, "keywordsEdit")->setText(QStringLiteral("apple"));
        QTest::mouseClick(Child<QPushButton>(form, "searchButton"), Qt::LeftButton);
        QTRY_COMPARE(results->rowCount(), 1);
        QVERIFY(!results->index(0, 0).data(Qt::FontRole).value<QFont>().bold());
        // An empty text, not "0 new": until the history has answered, nothing is known about what
        // is new.
        QCOMPARE(Child<QLabel>(form, "newResultCount")->text(), QString());

        QVERIFY(other.Unlock());
        // The marks are checked straight after this wait, without another one, so the run may
        // count as ended only when the history's answer has reached the list.
        QVERIFY(WaitForRunEnd(session->Controller()));
        QVERIFY(results->index(0, 0).data(Qt::FontRole).value<QFont>().bold());
        QCOMPARE(Child<QLabel>(form, "newResultCount")->text(), QStringLiteral("1 new of 1"));
    }

    // Each switch of the Tools menu is kept in the store and shown as kept by the next window.
    void toolsSwitchesAreKept_data()
    {
        QTest::addColumn<QString>("action");
        QTest::addColumn<SettingKey>("key");
        QTest::newRow("block ads") << "blockAdsAction" << SettingKey::BlockAds;
        QTest::newRow("keep logins") << "keepLoginsAction" << SettingKey::KeepLogins;
        QTest::newRow("read documents") << "readDocumentsAction" << SettingKey::ReadDocuments;
    }

    void toolsSwitchesAreKept()
    {
        QFETCH(QString, action);
        QFETCH(SettingKey, key);
        TestSession session;
        const auto find = [&action](MainWindow &form) {
            return Child<QMenu>(form, "toolsMenu")->findChild<QAction *>(action);
        };
        bool kept = true; // every switch is on by default
        // Both passes share one session, but each has its own window. The first expects the switch
        // on and turns it off; the second window must open with it off and turns it on again. The
        // store is read after each change, so a switch that changes only on screen is caught.
        for (const bool on : {false, true}) {
            MainWindow form(*session);
            QAction *toggle = find(form);
            QVERIFY(toggle && toggle->isCheckable());
            QCOMPARE(toggle->isChecked(), kept);
            toggle->setChecked(on);
            QCOMPARE(IsFlagSet(session->Store().ReadString(SettingName(key))), on);
            kept = on;
        }
    }

    // However the window went away, the next window on the same store opens where it was, as large.
    void sizeAndPlaceComeBack_data()
    {
        QTest::addColumn<QString>("end");
        QTest::newRow("closed") << "close";
        QTest::newRow("hidden to the tray") << "tray";
        QTest::newRow("program ended") << "exit";
    }

    void sizeAndPlaceComeBack()
    {
        QFETCH(QString, end);
        SettingsStore store = NewStore();
        const QRect place(37, 51, 911, 533);
        {
            TestSession session(store.Location());
            MainWindow form(*session);
            // Asked when the window is closed: true for "tray", so closing hides it and the
            // program goes on; false for "close".
            form.SetKeepRunningOnClose([&end] { return end == QLatin1String("tray"); });
            form.show();
            QVERIFY(QTest::qWaitForWindowExposed(&form));
            form.setGeometry(place);
            // Lets the move and the resize reach the window before it goes away, so that the new
            // place is what it saves.
            QCoreApplication::processEvents();
            // When the program ends, the window gets no close(). SetClosing() and the destruction
            // at the end of the block have to be enough to keep the place.
            if (end == QLatin1String("exit"))
                form.SetClosing();
            else
                form.close();
        }
        TestSession session(store.Location());
        MainWindow again(*session);
        again.show();
        QVERIFY(QTest::qWaitForWindowExposed(&again));
        QCOMPARE(again.geometry(), place);
    }

    // A kept value that is no saved geometry leaves the window as it opens with none kept.
    void unusablePlaceIsIgnored_data()
    {
        QTest::addColumn<QString>("stored");
        QTest::newRow("text") << "not a geometry";
        // Twelve base64 characters hold 12 / 4 * 3 = 9 bytes: the start of a real saved geometry,
        // but none of its rectangles in full, so restoring it must fail.
        QTest::newRow("cut short") << QString::fromLatin1(SavedGeometry().toBase64().left(12));
    }

    void unusablePlaceIsIgnored()
    {
        QFETCH(QString, stored);
        // The window to compare with: a fresh session with no place kept shows where a window
        // opens by default on this screen, and no position has to be written into the test.
        TestSession fresh;
        MainWindow usual(*fresh);
        usual.show();
        QVERIFY(QTest::qWaitForWindowExposed(&usual));

        SettingsStore store = NewStore();
        store.WriteString(SettingName(SettingKey::WindowGeometry), stored);
        TestSession session(store.Location());
        MainWindow form(*session);
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        QCOMPARE(form.geometry(), usual.geometry());
    }

    // The window takes its colours from the desktop's theme, dark or light: the banner is the colour
    // of a page with its lines in the link colour, the captions in the window's text colour, and
    // a result's caption in the link colour, its host in the list's text colour, each readable
    // on what is under it. The screenshot is written where QUORLIN_SCREENSHOTS says, if it does.
    void coloursFollowTheTheme_data() { ThemeRows(); }

    void coloursFollowTheTheme()
    {
        QFETCH(bool, dark);
        const QPalette theme = ThemePalette(dark);
        // Applied before the window is built, so these are the colours the window finds when it
        // sets up its own.
        ApplicationPalette applied(theme);
        TestSession session;
        MainWindow form(*session);
        RunOutcome outcome;
        outcome.results = {{QStringLiteral("apple pie"), QStringLiteral("http://forum.example/1"), true, {}},
                           {QStringLiteral("apple tart"), QStringLiteral("http://forum.example/2"), false, {}}};
        // Puts two results into the list without a run, so the colours can be checked with no
        // pages scripted.
        form.ShowWatchResults(QStringLiteral("fruit"), outcome);
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));

        const QColor page = theme.color(QPalette::Base);
        const QColor link = theme.color(QPalette::Link);
        auto *banner = Child<QWidget>(form, "sponsorBanner");
        const QImage bannerShown = banner->grab().toImage();
        // A point 3 px from the right edge at half the height, where the plain background is
        // expected to show.
        QCOMPARE(QColor(bannerShown.pixel(banner->width() - 3, banner->height() / 2)), page);
        for (const char *name : {"sponsorLink1", "sponsorLink4"}) {
            auto *line = Child<QLabel>(form, name);
            QCOMPARE(line->palette().color(line->foregroundRole()), link);
            // The label's geometry counts from its parent, so the parent's position is added to
            // get the place in the banner's picture. One pixel in the exact colour is enough,
            // since smoothed letters are mostly mixed shades.
            QVERIFY2(PixelsOf(bannerShown, line->geometry().translated(line->parentWidget()->pos()), link) > 0, name);
        }
        // The two limits are the usual WCAG ones: 3 to 1, as for large text, for the link lines,
        // and 4.5 to 1, as for body text, for the captions below.
        QVERIFY(ContrastRatio(link, page) >= 3);
        for (const char *name : {"keywordsLabel", "resultsLabel"}) {
            auto *caption = Child<QLabel>(form, name);
            const QColor text = caption->palette().color(caption->foregroundRole());
            QCOMPARE(text, theme.color(QPalette::WindowText));
            QVERIFY2(ContrastRatio(text, caption->palette().color(QPalette::Window)) >= 4.5, name);
        }

        auto *list = Child<QTreeView>(form, "resultList");
        // A selected row is painted in the highlight colours, and the link and text colours looked
        // for below would not be found in it.
        list->clearSelection();
        const QImage rows = list->viewport()->grab().toImage();
        const QModelIndex second = list->model()->index(1, ResultListModel::CaptionColumn);
        QVERIFY(PixelsOf(rows, list->visualRect(second), link) > 0);
        QVERIFY(PixelsOf(rows, list->visualRect(second.siblingAtColumn(ResultListModel::HostColumn)),
                         theme.color(QPalette::Text))
                > 0);

        if (const QString folder = qEnvironmentVariable("QUORLIN_SCREENSHOTS"); !folder.isEmpty())
            QVERIFY(form.grab().save(QDir(folder).filePath(
                QStringLiteral("main_window_%1.png").arg(QLatin1String(QTest::currentDataTag())))));
    }

    // Save offers the user's documents folder, or the home folder where there is none, and a name
    // of the search's keywords and the day.
    void saveOffersAFolderAndAName_data()
    {
        QTest::addColumn<bool>("documents");
        QTest::newRow("documents folder") << true;
        QTest::newRow("no documents folder") << false;
    }

    void saveOffersAFolderAndAName()
    {
        QFETCH(bool, documents);
        QTemporaryDir home;
        const QByteArray homeBefore = qgetenv("HOME");
        const QByteArray configBefore = qgetenv("XDG_CONFIG_HOME");
        // The user's folders are looked up from HOME and from the configuration folder, so both
        // are changed before the window is asked for a folder. The results then depend on the
        // temporary home alone.
        qputenv("HOME", QFile::encodeName(home.path()));
        qunsetenv("XDG_CONFIG_HOME"); // no user-dirs.dirs of the machine's
        const auto restore = qScopeGuard([&] {
            qputenv("HOME", homeBefore);
            // qgetenv() gives a null array for a variable that was not set. It is left unset then,
            // because an empty value is not the same as none.
            if (!configBefore.isNull())
                qputenv("XDG_CONFIG_HOME", configBefore);
        });
        const QString folder = documents ? home.filePath(QStringLiteral("Documents")) : home.path();
        QVERIFY(QDir().mkpath(folder));

        SettingsStore store = NewStore();
        const QString site = QStringLiteral("http://a.example/");
        store.WriteString(SettingName(SettingKey::SiteAddress, 1), site);
        store.WriteString(SettingName(SettingKey::SiteSearched, 1), QString(FlagChar(true)));
        TestSession session(store.Location());
        session.First().AddPage(site, {{QStringLiteral("http://a.example/1"), QStringLiteral("apple pie")}});
        MainWindow form(*session);
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        // Spaces around the keywords, a comma and a slash: the offered name must be "apple pie
        // tart", with single spaces. A slash left in it would be taken for a folder.
        Child<QLineEdit>(form, "keywordsEdit")->setText(QStringLiteral(" apple , pie/tart "));
        QTest::mouseClick(Child<QPushButton>(form, "searchButton"), Qt::LeftButton);
        QVERIFY(WaitForRunEnd(session->Controller()));
        QTRY_COMPARE(form.Results().rowCount(), 1);

        QString offeredFolder;
        QString offeredName;
        // Queued before the action is triggered, because the dialog's own event loop has to run
        // it. It reads the offer and rejects the dialog, so no file is written. If no file dialog
        // is open, both texts stay empty and the comparisons below fail.
        QTimer::singleShot(0, [&] {
            if (auto *dialog = qobject_cast<QFileDialog *>(QApplication::activeModalWidget())) {
                offeredFolder = dialog->directory().absolutePath();
                offeredName = QFileInfo(dialog->selectedFiles().value(0)).fileName();
                dialog->reject();
            }
        });
        Child<QAction>(form, "saveAction")->trigger();
        QCOMPARE(offeredFolder, QDir(folder).absolutePath());
        QCOMPARE(offeredName,
                 QStringLiteral("quorlin apple pie tart %1.csv").arg(QDate::currentDate().toString(Qt::ISODate)));
    }

    void closingTheWindowIsAllowed()
    {
        TestSession session;
        MainWindow form(*session);
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        // close() gives false when the window refuses the close event. With no keep-running
        // callback set, it has to accept and be hidden.
        QVERIFY(form.close());
        QVERIFY(!form.isVisible());
    }
};

// The class with Q_OBJECT is declared in a .cpp, so the code moc makes for it is included at the
// end, where the class is already known.
QUORLIN_TEST_MAIN(TestMainWindow)
#include "test_main_window.moc"
