/*
 * Checks that the main window and the About dialog show the texts held in this executable's brand
 * slots and open the right addresses. An opener hook collects each opened address in m_opened,
 * which is emptied before every test, so tests compare the complete list. Windows are shown and
 * exposed before they receive input. To try other slot values, brandedCopy copies the running
 * executable, rebrands the copy and runs it as a child process.
 */
#include "app/main_window.h"
#include "branding/about_dialog.h"
#include "branding/brand_slots.h"
#include "branding/link_label.h"
#include "branding/product_addresses.h"
#include "tests/support/temp_stores.h"
#include "tests/support/test_main.h"
#include "tests/support/test_session.h"
#include "ui/system_opener.h"

#include <QAccessible>
#include <QAction>
#include <QMenuBar>
#include <QProcess>
#include <QTemporaryDir>

using namespace quorlin;

// The sponsor captions and links of the main window, fed by this executable's own brand slots.
class TestSponsorLinks : public QObject
{
    Q_OBJECT

private:
    TempStores m_stores;
    QList<QUrl> m_opened;

    SettingsStore NewStore() { return m_stores.New(); }

    // Finds the control by object name, as a label first and as an action second, so one data
    // table can mix labels and menu items. A missing name aborts the program, since QVERIFY in a
    // helper would return from the helper alone.
    static void Click(MainWindow &form, const QString &control)
    {
        if (auto *label = form.findChild<LinkLabel *>(control)) {
            // Clicks close to the left edge at half height, where even a short caption has text.
            QTest::mouseClick(label, Qt::LeftButton, {}, QPoint(2, label->height() / 2));
            return;
        }
        auto *action = form.findChild<QAction *>(control);
        if (!action)
            qFatal("no control %s", qPrintable(control));
        action->trigger();
    }

private Q_SLOTS:
    // Qt Test calls this before each data row as well as each plain test, so no opened address
    // leaks from one row to the next.
    void init()
    {
        m_opened.clear();
        SetOpenerHook([this](const QUrl &target) { m_opened << target; });
    }

    // The hook captures this object and is dropped before the object can go away.
    void cleanup() { SetOpenerHook({}); }

    void captionsComeFromTheSlots()
    {
        TestSession session;
        MainWindow form(*session);
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));

        const auto *sponsorItem = form.menuBar()->findChild<QAction *>(QStringLiteral("sponsorAction"));
        QVERIFY(sponsorItem);
        QCOMPARE(sponsorItem->text(), QStringLiteral("Sponsored by: ") + ReadBrandSlot(BrandSlot::Link5));
        // Without this check an empty slot would pass the comparison above with a bare "Sponsored
        // by: ".
        QVERIFY(!ReadBrandSlot(BrandSlot::Link5).isEmpty());

        const BrandSlot items4[] = {BrandSlot::Item1, BrandSlot::Item2, BrandSlot::Item3, BrandSlot::Item4};
        int widest = 0;
        for (int i = 0; i < 4; ++i) {
            auto *label = form.findChild<LinkLabel *>(QStringLiteral("sponsorLink%1").arg(i + 1));
            QCOMPARE(label->text(), ReadBrandSlot(items4[i]));
            QVERIFY(!label->text().isEmpty());
            QCOMPARE(label->width(), label->sizeHint().width());
            widest = std::max(widest, label->width());
        }
        // The window is as wide as the logo, the labels' left and the widest caption need.
        auto *logo = form.findChild<LinkLabel *>(QStringLiteral("logo"));
        auto *first = form.findChild<LinkLabel *>(QStringLiteral("sponsorLink1"));
        // With a logo 200 wide, labels starting at 220 and a widest caption of 150, the window
        // must be 200 + 220 + 150 + 55 = 625 wide.
        QCOMPARE(form.width(), logo->width() + first->x() + widest + 55);
    }

    void clicksOpenTheirAddresses_data()
    {
        QTest::addColumn<QString>("control");
        QTest::addColumn<QString>("address");
        QTest::newRow("first label") << "sponsorLink1" << ReadBrandSlot(BrandSlot::Link1);
        QTest::newRow("second label") << "sponsorLink2" << ReadBrandSlot(BrandSlot::Link2);
        QTest::newRow("third label") << "sponsorLink3" << ReadBrandSlot(BrandSlot::Link3);
        QTest::newRow("fourth label") << "sponsorLink4" << ReadBrandSlot(BrandSlot::Link4);
        QTest::newRow("sponsor menu item") << "sponsorAction" << ReadBrandSlot(BrandSlot::Link5);
        QTest::newRow("logo") << "logo" << ReadBrandSlot(BrandSlot::Link6);
        QTest::newRow("alerts menu item") << "alertsAction" << AlertsSignupURL();
    }

    void clicksOpenTheirAddresses()
    {
        QFETCH(QString, control);
        QFETCH(QString, address);
        QVERIFY(!address.isEmpty());

        TestSession session;
        MainWindow form(*session);
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        Click(form, control);
        Click(form, control);
        // Each click opens the address again.
        QCOMPARE(m_opened, (QList<QUrl>{QUrl(address), QUrl(address)}));
    }

    // The keyboard and a screen reader open a link as a click does; a reader hears it as a link.
    void keysAndScreenReadersOpenTheLinks_data()
    {
        QTest::addColumn<QString>("control");
        QTest::addColumn<QString>("address");
        QTest::newRow("first label") << "sponsorLink1" << ReadBrandSlot(BrandSlot::Link1);
        QTest::newRow("fourth label") << "sponsorLink4" << ReadBrandSlot(BrandSlot::Link4);
        QTest::newRow("logo") << "logo" << ReadBrandSlot(BrandSlot::Link6);
    }

    void keysAndScreenReadersOpenTheLinks()
    {
        QFETCH(QString, control);
        QFETCH(QString, address);
        TestSession session;
        MainWindow form(*session);
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        auto *link = form.findChild<LinkLabel *>(control);
        QVERIFY(link);
        QCOMPARE(link->focusPolicy(), Qt::TabFocus);
        QTest::keyClick(link, Qt::Key_Return);
        QTest::keyClick(link, Qt::Key_Space);
        // An ordinary key must open nothing: the three addresses expected at the end belong to
        // Return, Space and the accessible press action.
        QTest::keyClick(link, Qt::Key_A);

        QAccessibleInterface *accessible = QAccessible::queryAccessibleInterface(link);
        QVERIFY(accessible);
        QCOMPARE(accessible->role(), QAccessible::Link);
        // A label without an accessible name of its own is announced by its text; the check after
        // this one makes sure that something is announced.
        QCOMPARE(accessible->text(QAccessible::Name),
                 link->accessibleName().isEmpty() ? link->text() : link->accessibleName());
        QVERIFY(!accessible->text(QAccessible::Name).isEmpty());
        QAccessibleActionInterface *actions = accessible->actionInterface();
        QVERIFY(actions);
        QVERIFY(actions->actionNames().contains(QAccessibleActionInterface::pressAction()));
        actions->doAction(QAccessibleActionInterface::pressAction());
        QCOMPARE(m_opened, (QList<QUrl>{QUrl(address), QUrl(address), QUrl(address)}));
    }

    void aboutLinkOpensTheHomeLink()
    {
        TestSession session;
        MainWindow form(*session);
        // Declared after the form it has as parent, so it is destroyed first and the form does not
        // try to delete an object on the stack.
        AboutDialog about(&form);
        form.SetDialogs(&about, nullptr);
        about.show();
        QVERIFY(QTest::qWaitForWindowExposed(&about));
        auto *link = about.findChild<LinkLabel *>(QStringLiteral("homeLink"));
        QTest::mouseClick(link, Qt::LeftButton, {}, QPoint(2, link->height() / 2));
        // The home link, not the caption.
        QCOMPARE(m_opened, QList<QUrl>{QUrl(ReadBrandSlot(BrandSlot::Link6))});
        // Makes sure that caption and address differ; if they were equal, the comparison above
        // could not tell which of them was opened.
        QVERIFY(m_opened.front().toString() != link->text());
    }

    // Runs again on a copy of this test branded by the tool with a blank home link and a sponsor
    // address holding an ampersand.
    void brandedCopy()
    {
        const QString sponsor = QStringLiteral("https://bakery.example/?bread=1&rolls=2");
        // The home link decides which part this process plays. While it is filled, the process
        // makes and runs the copy, then returns; in the copy it is blank, so the checks further
        // down run and no further copy is made.
        if (!ReadBrandSlot(BrandSlot::Link6).isEmpty()) {
            QTemporaryDir dir;
            const QString copy = dir.filePath(QStringLiteral("branded-test"));
            QVERIFY(QFile::copy(QCoreApplication::applicationFilePath(), copy));
            // The copy has to be executable to be started below, so it takes over the permissions
            // of the original.
            QFile::setPermissions(copy, QFile::permissions(QCoreApplication::applicationFilePath()));
            // Built at run time: a marker must occur in this executable only in its slot.
            const QString marker = QStringLiteral("XLINK%1=");
            // The first marker, "XLINK6=", has nothing after the equals sign and blanks the home
            // link; the second puts the sponsor address into slot 5.
            QCOMPARE(QProcess::execute(QStringLiteral(BRAND_TOOL),
                                       {QStringLiteral("set"), copy, marker.arg(6), marker.arg(5) + sponsor}),
                     0);

            QProcess run;
            // Passes the copy's output through, so a check that fails there can be read in this
            // run's output.
            run.setProcessChannelMode(QProcess::ForwardedChannels);
            run.start(copy, {QStringLiteral("brandedCopy")});
            QVERIFY(run.waitForFinished(120000));
            // A crash and a failed check are told apart: the exit status covers the first, the
            // exit code the second.
            QCOMPARE(run.exitStatus(), QProcess::NormalExit);
            QCOMPARE(run.exitCode(), 0);
            return;
        }

        TestSession session;
        MainWindow form(*session);
        AboutDialog about(&form);
        form.SetDialogs(&about, nullptr);
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));

        // A blank home link hands nothing to the opener, from the logo or from the About link.
        Click(form, QStringLiteral("logo"));
        about.show();
        QVERIFY(QTest::qWaitForWindowExposed(&about));
        auto *link = about.findChild<LinkLabel *>(QStringLiteral("homeLink"));
        QTest::mouseClick(link, Qt::LeftButton, {}, QPoint(2, link->height() / 2));
        QCOMPARE(m_opened, QList<QUrl>{});

        // The ampersand shows as itself rather than marking an access key, and is opened as it is.
        QAction *item = form.findChild<QAction *>(QStringLiteral("sponsorAction"));
        // Qt reads a single & in an action's text as the access key mark and && as a plain
        // ampersand. The text therefore holds "bread=1&&rolls=2", while the opened address keeps
        // "bread=1&rolls=2".
        QCOMPARE(item->text(), QStringLiteral("Sponsored by: https://bakery.example/?bread=1&&rolls=2"));
        item->trigger();
        QCOMPARE(m_opened, QList<QUrl>{QUrl(sponsor)});
    }
};

QUORLIN_TEST_MAIN(TestSponsorLinks)
#include "test_sponsor_links.moc"
