#include "app/app_dir.h"
#include "common/error_report.h"
#include "app/main_window.h"
#include "branding/brand_slots.h"
#include "tests/support/temp_stores.h"
#include "tests/support/test_main.h"

#include <QAction>
#include <QComboBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTreeWidget>

#include <memory>

class TestMainWindow : public QObject
{
    Q_OBJECT

private:
    TempStores m_stores;

    SettingsStore NewStore() { return m_stores.New(); }

    template <typename T>
    static T *Child(QWidget &window, const char *name)
    {
        T *child = window.findChild<T *>(QString::fromLatin1(name));
        if (!child)
            qFatal("no child %s", name);
        return child;
    }

private Q_SLOTS:
    void initialState()
    {
        TForm1 form(NewStore());
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));

        QCOMPARE(form.windowTitle(), QStringLiteral("Quorlin"));
        QVERIFY(Child<QPushButton>(form, "btnSearch")->isEnabled());
        QVERIFY(Child<QPushButton>(form, "btnDeepSearch")->isEnabled());
        QVERIFY(Child<QPushButton>(form, "Button1")->isEnabled());
        QVERIFY(!Child<QPushButton>(form, "btnNext")->isEnabled());
        QVERIFY(!Child<QPushButton>(form, "btnStop")->isEnabled());
        QCOMPARE(Child<QPushButton>(form, "Button1")->focusPolicy(), Qt::ClickFocus);

        auto *andOr = Child<QComboBox>(form, "cmbAndOr");
        QCOMPARE(andOr->count(), 2);
        QCOMPARE(andOr->itemText(0), QStringLiteral("OR"));
        QCOMPARE(andOr->itemText(1), QStringLiteral("AND"));
        QCOMPARE(andOr->currentText(), QStringLiteral("OR"));
        QCOMPARE(andOr->focusPolicy(), Qt::ClickFocus);

        QCOMPARE(QApplication::focusWidget(), Child<QLineEdit>(form, "edtSearchText"));
        QCOMPARE(Child<QWidget>(form, "Panel1")->height(), 92);
        QCOMPARE(form.StatusText(), QString());

        QStringList menu;
        for (QAction *action : form.menuBar()->actions()) {
            QVERIFY(!action->menu());
            menu << action->text();
        }
        QCOMPARE(menu, (QStringList{"&Input URLs", "&Help", "&About", "Sponsored by: " + ReadBrandSlot(BrandSlot::Link5), "Join Quorlin Software Alerts!"}));
    }

    void accessibleNames_data()
    {
        QTest::addColumn<QString>("object");
        QTest::addColumn<QString>("name");
        QTest::newRow("search text") << "edtSearchText" << "Enter keyword(s)";
        QTest::newRow("results") << "lstResults" << "Results";
        QTest::newRow("and/or") << "cmbAndOr" << "Match any or all keywords";
        QTest::newRow("deep site") << "cmbDeep" << "Deep search site";
    }

    void accessibleNames()
    {
        QFETCH(QString, object);
        QFETCH(QString, name);
        TForm1 form(NewStore());
        QCOMPARE(form.findChild<QWidget *>(object)->accessibleName(), name);
    }

    void bannerLayoutFollowsTheWidestLabel()
    {
        TForm1 form(NewStore());
        auto *third = Child<QLabel>(form, "lblLink3");
        third->setText(QString(80, QLatin1Char('W'))); // wider than any other caption
        third->adjustSize();
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));

        auto *image = Child<QLabel>(form, "Image1");
        QCOMPARE(image->width(), 100);
        const int q = Child<QWidget>(form, "Panel5")->height() / 4;
        QCOMPARE(q, 23);
        auto *first = Child<QLabel>(form, "lblLink1");
        const int h = first->height();
        const char *names[] = {"lblLink1", "lblLink2", "lblLink3", "lblLink4"};
        for (int i = 0; i < 4; ++i)
            QCOMPARE(Child<QLabel>(form, names[i])->y(), (i + 1) * q - h - 5);

        for (const char *name : names)
            QVERIFY(Child<QLabel>(form, name)->width() <= third->width());
        QCOMPARE(form.width(), image->width() + first->x() + third->width() + 55);
        QCOMPARE(Child<QWidget>(form, "Panel3")->width(), 100);
        QCOMPARE(Child<QWidget>(form, "Panel6")->width(), 100);
        for (const char *caption : {"Label5", "Label6"}) {
            auto *label = Child<QLabel>(form, caption);
            QCOMPARE(label->x() + label->width(), 100 - 2);
        }
    }

    void resultColumnFollowsTheList_data()
    {
        QTest::addColumn<int>("width");
        QTest::newRow("narrower") << 420;
        QTest::newRow("wider") << 900;
        QTest::newRow("narrow again") << 500;
    }

    void resultColumnFollowsTheList()
    {
        QFETCH(int, width);
        TForm1 form(NewStore());
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        form.resize(width, 400);
        auto *list = Child<QTreeWidget>(form, "lstResults");
        QTRY_COMPARE(list->header()->sectionSize(0), list->width() - 2);
        QCOMPARE(list->header()->sectionResizeMode(0), QHeaderView::Fixed);
    }

    void appDirIsLowerCasedWithASeparator_data()
    {
        QTest::addColumn<QString>("dir");
        QTest::addColumn<QString>("expected");
        QTest::newRow("capitals") << "/home/User/Apps" << "/home/user/apps/";
        QTest::newRow("already ends in a separator") << "/Opt/Quorlin/" << "/opt/quorlin/";
        QTest::newRow("non-ASCII capitals") << QStringLiteral(u"/home/ÉLodie/Ж") << QStringLiteral(u"/home/élodie/ж/");
    }

    void appDirIsLowerCasedWithASeparator()
    {
        QFETCH(QString, dir);
        QFETCH(QString, expected);
        QCOMPARE(ComputeAppDir(dir), expected);
    }

    void siteTableIsLoadedAtCreation()
    {
        SettingsStore store = NewStore();
        store.WriteRegString(QStringLiteral("URL2"), QStringLiteral("http://b.example/"));
        store.WriteRegString(QStringLiteral("Forum2"), QStringLiteral("*"));
        TForm1 form(store);
        auto *deep = Child<QComboBox>(form, "cmbDeep");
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
        file.write("[General]\nURL1=http://a.example/\nForum1=a, b\n");
        file.close();

        QStringList reports;
        SetErrorReportHook([&reports](const QString &message) { reports << message; });
        TForm1 form{SettingsStore(path)};
        SetErrorReportHook({});
        QCOMPARE(reports, QStringList{"Invalid data type for 'Forum1'"});
        QCOMPARE(Child<QComboBox>(form, "cmbDeep")->count(), 1);
        QCOMPARE(Child<QComboBox>(form, "cmbDeep")->currentIndex(), -1);
    }

    void closingTheWindowIsAllowed()
    {
        TForm1 form(NewStore());
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        QVERIFY(form.close());
        QVERIFY(!form.isVisible());
    }
};

QUORLIN_TEST_MAIN(TestMainWindow)
#include "test_main_window.moc"
