/*
 * Drives the Input URLs dialog, TForm3, as a user would and compares the outcome with the INI file
 * behind it. A typical test makes a SettingsStore on a new path, shows a form on it, finds the
 * controls by object name, edits and clicks, and then reads the file through QSettings rather than
 * through the store. The last tests open the dialog modally from the main window, TForm1, and
 * check that it reloads its site list afterwards. Error reports reach the tests through a hook
 * shared by the whole program, so it has to be cleared again after use.
 */
#include "app/design_scale.h"
#include "app/error_report.h"
#include "app/main_window.h"
#include "config/input_urls_dialog.h"
#include "config/settings_store.h"
#include "config/site_table.h"
#include "tests/support/file_size_limit.h"
#include "tests/support/temp_stores.h"
#include "tests/support/test_main.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QPushButton>
#include <QScreen>
#include <QSettings>
#include <QTemporaryDir>
#include <QTimer>

#include <functional>

using Values = QMap<QString, QString>;

namespace {

// Url, Menu and Forum have one signature, so that WriteOrder can hold their addresses in a single
// list and call them alike.
QString Url(int n)
{
    return UrlValueName(n);
}
QString Menu(int n)
{
    return MenuValueName(n);
}
QString Forum(int n)
{
    return ForumValueName(n);
}

// The 45 value names in the order the dialog writes them.
QStringList WriteOrder()
{
    QStringList names;
    // With 15 rows the URLs take positions 0 to 14, the Forum values 15 to 29 and the Menu values
    // 30 to 44. writeRefusedPartWay uses these positions to name the value that must fail:
    // position 20 is the Forum value of row 6, position 37 the Menu value of row 8.
    for (auto name : {&Url, &Forum, &Menu})
        for (int n = 1; n <= SiteRowCount; ++n)
            names << name(n);
    return names;
}

// What an INI store file holds, read without the store's own code.
Values FileValues(const QString &path)
{
    // Keys of the [General] section come back without a prefix, so they can be compared with the
    // bare value names. A file that does not exist gives an empty map, which some tests use to
    // show that nothing was written.
    QSettings settings(path, QSettings::IniFormat);
    Values values;
    for (const QString &key : settings.allKeys())
        values.insert(key, settings.value(key).toString());
    return values;
}

void WriteFile(const QString &path, const QByteArray &bytes)
{
    // The folder of a new store path may not exist yet, and QFile does not create folders.
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(bytes) != bytes.size())
        qFatal("cannot write %s", qPrintable(path));
}

// Captures the error reports for the lifetime of the object.
class Reports
{
public:
    Reports()
    {
        // The hook keeps a pointer to this object, so the destructor has to clear it before the
        // messages go away. It clears rather than restores, so two of these objects must not
        // overlap in one test.
        SetErrorReportHook([this](const QString &message) { m_messages << message; });
    }
    ~Reports() { SetErrorReportHook({}); }
    const QStringList &Messages() const { return m_messages; }

private:
    QStringList m_messages;
};

} // namespace

class TestInputUrlsDialog : public QObject
{
    Q_OBJECT

private:
    // One object serves the whole class; each test asks it for new paths, so no test meets the
    // values another one stored. writeRefusedPartWay takes two paths and counts on their being
    // different.
    TempStores m_stores;

    QString NewPath() { return m_stores.NewPath(); }

    // Looks through all descendants for a type and an object name. A wrong name aborts the run
    // with that name in the message, so callers can use the pointer without a check.
    template <typename T>
    static T *Child(QWidget &window, const QString &name)
    {
        T *child = window.findChild<T *>(name);
        if (!child)
            qFatal("no child %s", qPrintable(name));
        return child;
    }
    static QLineEdit *Edit(QWidget &form, int n) { return Child<QLineEdit>(form, QStringLiteral("Edit%1").arg(n)); }
    // The control chkMenuN shows the Menu value of row n, counted from 1 like the labels.
    static QCheckBox *Search(QWidget &form, int n)
    {
        return Child<QCheckBox>(form, QStringLiteral("chkMenu%1").arg(n));
    }
    // The control CheckBoxN shows the Forum value of row n. The names of the two check boxes are
    // easily swapped; everyRowUsesItsOwnValues would show it.
    static QCheckBox *Type2(QWidget &form, int n)
    {
        return Child<QCheckBox>(form, QStringLiteral("CheckBox%1").arg(n));
    }

    // QVERIFY returns from the function it stands in. A failure here marks the test as failed but
    // the calling test still runs on.
    static void Show(TForm3 &form)
    {
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
    }

    // A real mouse click on the named button: Button1 is OK, Button2 is Cancel.
    static void Click(QWidget &form, const char *button)
    {
        QTest::mouseClick(Child<QPushButton>(form, QString::fromLatin1(button)), Qt::LeftButton);
    }

    // Runs the action while the modal dialog is up, then lets the dialog end.
    static void WhileModal(TForm1 &main, const std::function<void(TForm3 &)> &action)
    {
        // trigger() does not return while the modal dialog is up, so the action has to be queued
        // before it. The zero timer then fires inside the dialog's own event loop, while these
        // locals still exist for the lambda's references. If no dialog loop ever ran, `ran` would
        // stay false and the last check fail.
        bool ran = false;
        QTimer::singleShot(0, &main, [&] {
            auto *dialog = qobject_cast<TForm3 *>(QApplication::activeModalWidget());
            if (!dialog)
                qFatal("the Input URLs dialog is not up");
            action(*dialog);
            ran = true;
            // A dialog left open would keep trigger() from returning and hang the run, so this
            // aborts instead.
            if (dialog->isVisible())
                qFatal("the dialog did not close");
        });
        Child<QAction>(main, "InputURLs1")->trigger();
        QVERIFY(ran);
    }

private Q_SLOTS:
    // QtTest calls a slot of this name after each test function and each of its data rows, so a
    // hook cannot outlive the test that set it.
    void cleanup() { SetErrorReportHook({}); }

    // Checks texts, positions and accessible names for each row. The final loop takes direct
    // children only, because geometry() is relative to the parent and compares with form.rect()
    // just for those.
    void layout()
    {
        const SettingsStore store(NewPath());
        TForm3 form(store);
        QCOMPARE(form.windowTitle(), QStringLiteral("Input URLs"));
        QCOMPARE(Child<QLabel>(form, "Label16")->text(), QStringLiteral("(search)"));
        QCOMPARE(Child<QLabel>(form, "Label17")->text(), QStringLiteral("(input URL)"));
        QCOMPARE(Child<QLabel>(form, "Label18")->text(), QStringLiteral("(Check ONLY if Type 2 Forum)"));
        QCOMPARE(Child<QPushButton>(form, "Button1")->text(), QStringLiteral("OK"));
        QCOMPARE(Child<QPushButton>(form, "Button2")->text(), QStringLiteral("Cancel"));
        for (int n = 1; n <= SiteRowCount; ++n) {
            // Rows lie 24 design units apart: row 1 starts at 26, row 3 at 74. The sum is scaled
            // as a whole, so the rounding of one row does not add up over the following ones. The
            // labels start 4 units lower and the check boxes 2.
            const int top = Scaled(26 + 24 * (n - 1));
            QCOMPARE(Child<QLabel>(form, QStringLiteral("Label%1").arg(n))->text(), QStringLiteral("URL %1").arg(n));
            QCOMPARE(Child<QLabel>(form, QStringLiteral("Label%1").arg(n))->y(), Scaled(30 + 24 * (n - 1)));
            QCOMPARE(Edit(form, n)->geometry(), QRect(Scaled(81), top, Scaled(321), Scaled(24)));
            QCOMPARE(Search(form, n)->pos(), QPoint(Scaled(57), Scaled(28 + 24 * (n - 1))));
            QCOMPARE(Type2(form, n)->pos(), QPoint(Scaled(409), Scaled(28 + 24 * (n - 1))));
            // The check boxes carry no text of their own, so the accessible name is what tells a
            // screen reader which row and which flag one belongs to.
            QCOMPARE(Edit(form, n)->accessibleName(), QStringLiteral("URL %1").arg(n));
            QCOMPARE(Search(form, n)->accessibleName(), QStringLiteral("Search URL %1").arg(n));
            QCOMPARE(Type2(form, n)->accessibleName(), QStringLiteral("Type 2 forum URL %1").arg(n));
            QVERIFY(Search(form, n)->text().isEmpty());
            QVERIFY(Type2(form, n)->text().isEmpty());
        }
        // Nothing is cut off at the right or the bottom.
        for (QWidget *child : form.findChildren<QWidget *>(Qt::FindDirectChildrenOnly))
            QVERIFY2(form.rect().contains(child->geometry()), qPrintable(child->objectName()));
    }

    void centredOnEveryShowing()
    {
        const SettingsStore store(NewPath());
        TForm3 form(store);
        for (int showing = 0; showing < 2; ++showing) {
            Show(form);
            const QPoint centre = form.screen()->geometry().center();
            // Two pixels of tolerance leave room for the rounding when a size is halved.
            QVERIFY2((form.geometry().center() - centre).manhattanLength() <= 2,
                     qPrintable(QStringLiteral("showing %1").arg(showing)));
            // Moves the window off centre, so that the second showing passes only if the form is
            // centred again and not merely left where it was.
            form.move(10, 10);
            Click(form, "Button2");
            QVERIFY(!form.isVisible());
        }
    }

    // Only row n is filled: any row wired to a neighbour's control or value shows up as a
    // stray value, and the reopened dialog proves the reading side.
    void everyRowUsesItsOwnValues_data()
    {
        QTest::addColumn<int>("row");
        QTest::addColumn<bool>("search");
        QTest::addColumn<bool>("forum");
        for (int n = 1; n <= SiteRowCount; ++n) {
            // Each row is run once with just the search flag and once with just the forum flag.
            // With both set together, two swapped check boxes would go unnoticed.
            QTest::addRow("row %d search", n) << n << true << false;
            QTest::addRow("row %d forum", n) << n << false << true;
        }
    }

    void everyRowUsesItsOwnValues()
    {
        QFETCH(int, row);
        QFETCH(bool, search);
        QFETCH(bool, forum);
        const QString path = NewPath();
        const SettingsStore store(path);
        const QString address = QStringLiteral("http://site%1.example/").arg(row);
        {
            // This form lives in a block of its own and is gone before the reopened one is built,
            // so what the second form shows cannot come from the first one's controls.
            TForm3 form(store);
            Show(form);
            Edit(form, row)->setText(address);
            Search(form, row)->setChecked(search);
            Type2(form, row)->setChecked(forum);
            Click(form, "Button1");
            QVERIFY(!form.isVisible());
        }

        // OK writes all rows, not just the edited one: an empty address is stored as an empty text
        // and a cleared flag as a single blank. The whole map is compared, so an extra or absent
        // name fails as well.
        Values expected;
        for (int n = 1; n <= SiteRowCount; ++n) {
            expected[Url(n)] = n == row ? address : QString();
            expected[Menu(n)] = n == row && search ? QStringLiteral("*") : QStringLiteral(" ");
            expected[Forum(n)] = n == row && forum ? QStringLiteral("*") : QStringLiteral(" ");
        }
        QCOMPARE(FileValues(path), expected);

        TForm3 reopened(store);
        Show(reopened);
        for (int n = 1; n <= SiteRowCount; ++n) {
            QCOMPARE(Edit(reopened, n)->text(), expected[Url(n)]);
            QCOMPARE(Search(reopened, n)->isChecked(), n == row && search);
            QCOMPARE(Type2(reopened, n)->isChecked(), n == row && forum);
        }
    }

    void firstRunOkStoresBlankFlags()
    {
        const QString path = NewPath();
        const SettingsStore store(path);
        TForm3 form(store);
        Show(form);
        for (int n = 1; n <= SiteRowCount; ++n) {
            QVERIFY(Edit(form, n)->text().isEmpty());
            QVERIFY(!Search(form, n)->isChecked());
            QVERIFY(!Type2(form, n)->isChecked());
        }
        // Showing the form alone must not store anything; the values appear only with the click on
        // OK.
        QVERIFY(FileValues(path).isEmpty());
        Click(form, "Button1");
        QVERIFY(!form.isVisible());

        const Values stored = FileValues(path);
        QCOMPARE(stored.size(), 45);
        for (int n = 1; n <= SiteRowCount; ++n) {
            // The default text tells an absent name from one stored empty. The flags need no such
            // default, since an absent one would not equal a blank.
            QCOMPARE(stored.value(Url(n), QStringLiteral("missing")), QString());
            QCOMPARE(stored.value(Menu(n)), QStringLiteral(" "));
            QCOMPARE(stored.value(Forum(n)), QStringLiteral(" "));
        }
    }

    void addressesAreStoredExactlyAsTyped_data()
    {
        QTest::addColumn<QString>("address");
        QTest::addColumn<bool>("typed"); // through key presses, or pasted in
        QTest::newRow("surrounding blanks") << QStringLiteral("  http://a.example/forum  ") << true;
        QTest::newRow("only blanks") << QStringLiteral("   ") << true;
        QTest::newRow("not an address") << QStringLiteral("just some words, and a comma") << true;
        // A typed Tab would move the focus instead of entering a character, so this address is
        // inserted.
        QTest::newRow("tabs") << QStringLiteral("\thttp://b.example/\t") << false;
        // 17 + 40000 characters exceed the 32767 that a QLineEdit takes by default, so without a
        // raised limit the end would be cut off.
        QTest::newRow("longer than a line edit's default limit")
            << QStringLiteral("http://c.example/") + QString(40000, QLatin1Char('x')) << false;
        QTest::newRow("non-latin") << QStringLiteral("http://d.example/f\u00f6rum/\u4e2d") << false;
    }

    void addressesAreStoredExactlyAsTyped()
    {
        QFETCH(QString, address);
        QFETCH(bool, typed);
        const QString path = NewPath();
        const SettingsStore store(path);
        TForm3 form(store);
        Show(form);
        Edit(form, 7)->setFocus();
        if (typed)
            QTest::keyClicks(Edit(form, 7), address);
        else
            Edit(form, 7)->insert(address);
        // Compared before OK is clicked, so that a text changed by the line edit is told apart
        // from one changed on its way to the file.
        QCOMPARE(Edit(form, 7)->text(), address);
        Click(form, "Button1");
        QCOMPARE(FileValues(path).value(Url(7)), address);
        Show(form);
        QCOMPARE(Edit(form, 7)->text(), address);
    }

    void cancelAndCloseBoxDiscardEdits_data()
    {
        QTest::addColumn<bool>("closeBox");
        QTest::newRow("Cancel") << false;
        QTest::newRow("close box") << true;
    }

    void cancelAndCloseBoxDiscardEdits()
    {
        QFETCH(bool, closeBox);
        const QString path = NewPath();
        const SettingsStore store(path);
        store.WriteRegString(Url(2), QStringLiteral("http://kept.example/"));
        store.WriteRegString(Menu(2), QStringLiteral("*"));
        const Values before = FileValues(path);

        TForm3 form(store);
        Show(form);
        // One edit of each kind: a stored address changed, a stored flag cleared, and a flag set
        // in row 9, where nothing is stored.
        Edit(form, 2)->setText(QStringLiteral("http://abandoned.example/"));
        Search(form, 2)->setChecked(false);
        Type2(form, 9)->setChecked(true);
        if (closeBox)
            QVERIFY(form.close());
        else
            Click(form, "Button2");
        QVERIFY(!form.isVisible());
        QCOMPARE(form.result(), int(QDialog::Rejected));
        QCOMPARE(FileValues(path), before);

        // The same form object is shown again and still held the abandoned edits when it closed.
        // They are gone only if showing reads the store anew, including the unset flag of row 9.
        Show(form);
        QCOMPARE(Edit(form, 2)->text(), QStringLiteral("http://kept.example/"));
        QVERIFY(Search(form, 2)->isChecked());
        QVERIFY(!Type2(form, 9)->isChecked());
    }

    void enterAndEscPressNoButton_data()
    {
        QTest::addColumn<QString>("focus");
        QTest::addColumn<int>("key");
        // Three places for the focus and three keys make nine rows. A QDialog by itself would
        // react to Enter through its default button and reject on Esc.
        for (const char *focus : {"Edit1", "Button1", "Button2"}) {
            QTest::addRow("Enter on %s", focus) << QString::fromLatin1(focus) << int(Qt::Key_Return);
            QTest::addRow("keypad Enter on %s", focus) << QString::fromLatin1(focus) << int(Qt::Key_Enter);
            QTest::addRow("Esc on %s", focus) << QString::fromLatin1(focus) << int(Qt::Key_Escape);
        }
    }

    void enterAndEscPressNoButton()
    {
        QFETCH(QString, focus);
        QFETCH(int, key);
        const QString path = NewPath();
        const SettingsStore store(path);
        TForm3 form(store);
        Show(form);
        // Keyboard focus counts only in an active window, which can come later than the window
        // being exposed.
        QVERIFY(QTest::qWaitForWindowActive(&form));
        Edit(form, 1)->setText(QStringLiteral("http://typed.example/"));
        QWidget *target = Child<QWidget>(form, focus);
        target->setFocus();
        QTest::keyClick(target, Qt::Key(key));
        QVERIFY(form.isVisible());
        // An empty file shows that OK did not run; a form that merely stayed open would not prove
        // that.
        QVERIFY(FileValues(path).isEmpty());
    }

    void tabOrder()
    {
        const SettingsStore store(NewPath());
        TForm3 form(store);
        Show(form);
        QVERIFY(QTest::qWaitForWindowActive(&form));
        QCOMPARE(QApplication::focusWidget(), Edit(form, 1));

        QStringList walked;
        // 17 steps: 14 through Edit2 to Edit15, one each for the two buttons, and one back to
        // Edit1. The check boxes are not on the way, though a click gives them the focus.
        for (int step = 0; step < SiteRowCount + 2; ++step) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            walked << QApplication::focusWidget()->objectName();
        }
        QStringList expected;
        for (int n = 2; n <= SiteRowCount; ++n)
            expected << QStringLiteral("Edit%1").arg(n);
        expected << QStringLiteral("Button1") << QStringLiteral("Button2") << QStringLiteral("Edit1");
        QCOMPARE(walked, expected);

        // A check box takes the focus when clicked.
        QTest::mouseClick(Type2(form, 4), Qt::LeftButton);
        QVERIFY(Type2(form, 4)->isChecked());
        QCOMPARE(QApplication::focusWidget(), Type2(form, 4));
        QTest::mouseClick(Search(form, 11), Qt::LeftButton);
        QVERIFY(Search(form, 11)->isChecked());
        QCOMPARE(QApplication::focusWidget(), Search(form, 11));
    }

    // A value of another type stops the reads there; the dialog still opens and the controls
    // from that value on keep what the previous opening showed.
    void unreadableValueStopsTheReads()
    {
        const QString path = NewPath();
        const SettingsStore store(path);
        // First every control is brought to a known state, with all flags set, so that a control
        // the second showing does not reach can be recognised by its old value.
        for (int n = 1; n <= SiteRowCount; ++n) {
            store.WriteRegString(Url(n), QStringLiteral("old%1").arg(n));
            store.WriteRegString(Forum(n), QStringLiteral("*"));
            store.WriteRegString(Menu(n), QStringLiteral("*"));
        }
        TForm3 form(store);
        Show(form);
        Click(form, "Button2");

        QByteArray bytes("[General]\n");
        for (int n = 1; n <= SiteRowCount; ++n)
            bytes += "URL" + QByteArray::number(n) + "=new" + QByteArray::number(n) + "\n";
        // QSettings reads the unquoted `a, b` as a list, not a text. The URLs are read first, then
        // the Forum values, then the Menu values, so the blanks in Forum4 and Menu1 lie behind the
        // stop and must have no effect.
        bytes += "Forum1=\" \"\nForum2=*\nForum3=a, b\nForum4=\" \"\nMenu1=\" \"\n";
        WriteFile(path, bytes);

        Reports reports;
        Show(form);
        QVERIFY(form.isVisible());
        // Waits for the report by polling, since it need not have arrived when the window is
        // exposed.
        QTRY_COMPARE(reports.Messages(), QStringList{QStringLiteral("Invalid data type for 'Forum3'")});
        QVERIFY(form.isVisible());
        for (int n = 1; n <= SiteRowCount; ++n) {
            QCOMPARE(Edit(form, n)->text(), QStringLiteral("new%1").arg(n));
            // Row 1 was read as a blank and is cleared, row 2 was read as set, and rows 3 to 15
            // keep the check from the first showing. Had the reads gone on, row 4 would be cleared
            // too.
            QCOMPARE(Type2(form, n)->isChecked(), n != 1);
            QVERIFY(Search(form, n)->isChecked());
        }
    }

    void refusedStoreKeepsTheDialogOpen()
    {
        const QString path = NewPath();
        QVERIFY(QDir().mkpath(path)); // a directory where the file should be
        Reports reports;
        const SettingsStore store(path);
        TForm3 form(store);
        Show(form);
        Edit(form, 1)->setText(QStringLiteral("http://a.example/"));
        Click(form, "Button1");
        // Just one report, for the first value: the writes stop at the first failure and are not
        // tried for the other 44.
        QCOMPARE(reports.Messages(), QStringList{QStringLiteral("Failed to set data for 'URL1'")});
        QVERIFY(form.isVisible());
        QCOMPARE(Edit(form, 1)->text(), QStringLiteral("http://a.example/"));
    }

    // The disk fills up part way through the writes: the values before the refused one are
    // stored, every other value keeps its old text, and the file is never left half written.
    void writeRefusedPartWay_data()
    {
        QTest::addColumn<int>("stored");
        // The number is both the count of values that get in and the position in WriteOrder of the
        // one refused: 6 lets URL1 to URL6 in and refuses URL7.
        QTest::newRow("first address refused") << 0;
        QTest::newRow("seventh address refused") << 6;
        QTest::newRow("a forum flag refused") << 20;
        QTest::newRow("a search flag refused") << 37;
    }

    void writeRefusedPartWay()
    {
        if (!FileSizeLimit::Supported)
            QSKIP("needs a file size limit");
        QFETCH(int, stored);
        const QStringList order = WriteOrder();
        const QString path = NewPath();
        const SettingsStore store(path);
        // Only addresses at first, and short ones, so every write makes the file longer.
        Values old;
        for (int n = 1; n <= SiteRowCount; ++n)
            old[Url(n)] = QStringLiteral("o");
        for (auto it = old.cbegin(); it != old.cend(); ++it)
            store.WriteRegString(it.key(), it.value());

        Values typed;
        for (int n = 1; n <= SiteRowCount; ++n) {
            typed[Url(n)] = QStringLiteral("http://a-much-longer-address-%1.example/").arg(n);
            typed[Forum(n)] = QStringLiteral("*");
            typed[Menu(n)] = QStringLiteral("*");
        }

        // Replay the writes on a copy to learn how large the file is once `stored` values are in.
        const QString replay = NewPath();
        // QFile::copy does not create the folder it copies into.
        QDir().mkpath(QFileInfo(replay).absolutePath());
        QVERIFY(QFile::copy(path, replay));
        for (int i = 0; i < stored; ++i)
            SettingsStore(replay).WriteRegString(order[i], typed[order[i]]);
        // The limit is exactly the file's size after `stored` writes. As each further write makes
        // the file longer, the next one is the first that does not fit; with 0 stored, that is the
        // very first address.
        const qint64 limit = QFileInfo(replay).size();

        TForm3 form(store);
        Show(form);
        for (int n = 1; n <= SiteRowCount; ++n) {
            Edit(form, n)->setText(typed[Url(n)]);
            Type2(form, n)->setChecked(true);
            Search(form, n)->setChecked(true);
        }

        Reports reports;
        {
            // The block ends the limit's lifetime before the checks run, so they are free to use
            // files again.
            const FileSizeLimit diskFull(limit);
            form.Button1Click();
        }

        QCOMPARE(reports.Messages(), QStringList{QStringLiteral("Failed to set data for '%1'").arg(order[stored])});
        QVERIFY(form.isVisible());
        Values expected = old;
        for (int i = 0; i < stored; ++i)
            expected[order[i]] = typed[order[i]];
        QCOMPARE(FileValues(path), expected);
        // The size matches to the byte, so nothing of the refused value got into the file.
        QCOMPARE(QFileInfo(path).size(), limit);
    }

    void mainWindowReloadsAfterOk()
    {
        const QString path = NewPath();
        const SettingsStore store(path);
        store.WriteRegString(Url(1), QStringLiteral("http://old.example/"));
        TForm1 main(store);
        // Declared after the main window and thus destroyed before it, which takes the dialog off
        // its parent's list of children. The other way round, the parent would delete an object
        // that lives on the stack.
        TForm3 dialog(main.Store(), &main);
        main.SetDialogs(nullptr, &dialog);
        auto *deep = Child<QComboBox>(main, "cmbDeep");
        QCOMPARE(deep->count(), 1);

        WhileModal(main, [](TForm3 &form) {
            Edit(form, 1)->clear();
            // The blanks around the address must come through OK and the reload unchanged, up to
            // the entry in the combo box.
            Edit(form, 3)->setText(QStringLiteral("  http://c.example/  "));
            Type2(form, 5)->setChecked(true); // no address in row 5
            Edit(form, 12)->setText(QStringLiteral("http://l.example/"));
            Type2(form, 12)->setChecked(true);
            Search(form, 12)->setChecked(true);
            Click(form, "Button1");
        });

        // The flag of row 5 is stored although the row has no address; it must not yield an entry
        // in the combo box, which gets just rows 3 and 12.
        QCOMPARE(store.ReadRegString(Forum(5)), QStringLiteral("*"));
        QCOMPARE(deep->count(), 2);
        QCOMPARE(deep->itemText(0), QStringLiteral("  http://c.example/  "));
        QCOMPARE(deep->itemText(1), QStringLiteral("http://l.example/"));
        QCOMPARE(deep->currentIndex(), 0);
        // DeepForum counts from 1 along the combo box entries: 1 is row 3, without the flag, and 2
        // is row 12, with it. SiteURL, SiteForum and SiteSearch below are indexed by the row
        // number itself.
        QCOMPARE(main.Sites().DeepForum[1], false);
        QCOMPARE(main.Sites().DeepForum[2], true);
        QCOMPARE(main.Sites().SiteURL[1], QString());
        QVERIFY(main.Sites().SiteForum[5]);
        QVERIFY(main.Sites().SiteSearch[12]);
        QVERIFY(!main.Sites().SiteSearch[3]);
    }

    void mainWindowReloadsAfterCancel_data()
    {
        QTest::addColumn<bool>("closeBox");
        QTest::newRow("Cancel") << false;
        QTest::newRow("close box") << true;
    }

    void mainWindowReloadsAfterCancel()
    {
        QFETCH(bool, closeBox);
        const QString path = NewPath();
        const SettingsStore store(path);
        store.WriteRegString(Url(1), QStringLiteral("http://a.example/"));
        store.WriteRegString(Url(2), QStringLiteral("http://b.example/"));
        TForm1 main(store);
        TForm3 dialog(main.Store(), &main);
        main.SetDialogs(nullptr, &dialog);
        auto *deep = Child<QComboBox>(main, "cmbDeep");
        // Selects the second entry, so that the index 0 checked at the end shows that the reload
        // resets the selection.
        deep->setCurrentIndex(1);
        // Changed behind the window's back: only a reload shows it.
        store.WriteRegString(Url(4), QStringLiteral("http://d.example/"));
        store.WriteRegString(Forum(4), QStringLiteral("*"));

        WhileModal(main, [closeBox](TForm3 &form) {
            Edit(form, 1)->setText(QStringLiteral("http://abandoned.example/"));
            if (closeBox)
                form.close();
            else
                Click(form, "Button2");
        });

        QCOMPARE(store.ReadRegString(Url(1)), QStringLiteral("http://a.example/"));
        // Rows 1, 2 and 4 have an address, so row 4 becomes the third entry: itemText(2), and
        // DeepForum[3] as that array counts from 1.
        QCOMPARE(deep->count(), 3);
        QCOMPARE(deep->itemText(0), QStringLiteral("http://a.example/"));
        QCOMPARE(deep->itemText(2), QStringLiteral("http://d.example/"));
        QCOMPARE(deep->currentIndex(), 0);
        QVERIFY(main.Sites().DeepForum[3]);
    }
};

QUORLIN_TEST_MAIN(TestInputUrlsDialog)
#include "test_input_urls_dialog.moc"
