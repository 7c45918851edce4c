/*
 * Drives the Input URLs dialog, and a main window that opens it, against real store files on disk,
 * and checks what the controls show, what is reported and what ends up in the file. A typical test
 * writes a store file, builds SettingsStore, Settings and the dialog on top of it in that order,
 * shows the dialog, edits rows through the control finders, presses a button, and then reads the
 * file back with helpers that bypass the store's code. Showing the dialog is the step that loads
 * the rows, so file contents must be in place before it. Error messages go through one
 * process-wide hook, which the Reports object takes over while it lives. The helpers at the top
 * supply the value names, table files and layout checks that the tests share.
 */
#include "app/input_urls_dialog.h"
#include "app/main_window.h"
#include "config/settings_store.h"
#include "config/stored_sites.h"
#include "engine/settings.h"
#include "tests/support/child.h"
#include "tests/support/file_size_limit.h"
#include "tests/support/temp_stores.h"
#include "tests/support/test_main.h"
#include "tests/support/test_session.h"
#include "ui/design_scale.h"
#include "ui/error_report.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QPushButton>
#include <QRegularExpression>
#include <QScreen>
#include <QSettings>
#include <QTemporaryDir>
#include <QTimer>
#include <QTranslator>

#include <functional>
#include <optional>

using namespace quorlin;

using Values = QMap<QString, QString>;
using Raw = QMap<QString, QByteArray>; // value name -> its text in the file, as written by hand

namespace {

QString Url(int n)
{
    return SettingName(SettingKey::SiteAddress, n);
}
QString Menu(int n)
{
    return SettingName(SettingKey::SiteSearched, n);
}
QString Forum(int n)
{
    return SettingName(SettingKey::SiteForum, n);
}
QString FollowAll(int n)
{
    return SettingName(SettingKey::SiteFollowAll, n);
}

// The 60 value names in the order the dialog writes them.
QStringList WriteOrder()
{
    QStringList names;
    // The outer loop goes over the kinds and the inner one over the rows, so the list reads URL1
    // to URL15, then the Forum, Menu and FollowAll names: 4 kinds times 15 rows make the 60. Tests
    // compare files and messages against this order, so a change here shifts their expectations as
    // well.
    for (auto name : {&Url, &Forum, &Menu, &FollowAll})
        for (int n = 1; n <= SiteRowCount; ++n)
            names << name(n);
    return names;
}

// A full table as a hand-written store file: one line a value, in the order of WriteOrder(), with
// the lines of `raw` in place of theirs.
QByteArray TableFile(const QMap<QString, QByteArray> &raw = {})
{
    // QSettings reads keys of the General section without a section prefix, so a line URL1=...
    // here is found under the plain name URL1.
    QByteArray bytes = "[General]\n";
    for (const QString &name : WriteOrder()) {
        // The row number is whatever follows the first digit: in Forum12 the first digit is at
        // index 5, mid(5) gives 12, and toInt() makes it the number 12.
        const int n = name.mid(name.indexOf(QRegularExpression(QStringLiteral("[0-9]")))).toInt();
        // The flags follow a different divisor for each kind, so that a mix-up of columns shows:
        // row 3 has Forum and Menu set but not FollowAll, row 5 has Forum and FollowAll but not
        // Menu, and row 15 has all three. An unset flag is a quoted blank, because an INI reader
        // drops unquoted blanks around a value. The unreadable-value test repeats these divisors,
        // so both places must change together.
        QByteArray value;
        if (name.startsWith(QLatin1String("URL")))
            value = "http://site" + QByteArray::number(n) + ".example/";
        else if (name.startsWith(QLatin1String("Forum")))
            value = n % 2 ? "*" : "\" \"";
        else if (name.startsWith(QLatin1String("FollowAll")))
            value = n % 5 == 0 ? "*" : "\" \"";
        else
            value = n % 3 == 0 ? "*" : "\" \"";
        // An entry of raw replaces the default text unescaped, so a test can put in list or
        // @Rect(...) syntax. A name in raw that is not in WriteOrder() has no effect.
        bytes += name.toLatin1() + '=' + raw.value(name, value) + '\n';
    }
    return bytes;
}

QByteArray ReadFile(const QString &path)
{
    QFile file(path);
    // A file that cannot be opened gives the same empty result as an empty file. The comparisons
    // made with it expect non-empty content, so a missing file still fails them.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Everything in the store's folder: the store and nothing a save left behind.
QStringList FolderEntries(const QString &path)
{
    // Hidden and system entries are listed too, so a temporary file with a leading dot would show
    // up. The result is sorted by name, which lets the tests compare it with a fixed list.
    return QDir(QFileInfo(path).absolutePath())
        .entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
}

// A store file of more than the limit, made of valid lines.
QByteArray OversizedContent()
{
    QByteArray content = TableFile();
    // One filler line is a comment of 2 + 98 + 1 = 101 bytes. Comment lines hold no values, so the
    // file remains a well-formed table and its size is the one thing that can get it refused.
    const QByteArray filler = "; " + QByteArray(98, 'x') + "\n";
    // The loop also runs at exactly the limit, so the result is over it by at least one byte and,
    // as the last step adds 101 bytes, by no more than 101.
    while (content.size() <= SettingsStore::MaxStoreFileBytes)
        content += filler;
    return content;
}

QString UnreadSentence()
{
    // The sentence is kept apart from its arguments so that shownTexts can lengthen the words
    // first and fill in the path and names afterwards. UnreadMessage() is the plain English form.
    return QStringLiteral("These values in '%1' could not be read as text: %2. Their rows show them as unreadable, "
                          "and OK keeps them as they are unless you change them.");
}

QString UnreadMessage(const QString &path, const QStringList &names)
{
    // The two-argument arg() replaces both markers in one pass. Two chained calls would go wrong
    // on a path that itself contains a marker such as %2.
    return UnreadSentence().arg(path, names.join(QStringLiteral(", ")));
}

// What an INI store file holds, read without the store's own code.
Values FileValues(const QString &path)
{
    // A separate QSettings object parses the file, so a mistake in how the store writes cannot be
    // hidden by the same mistake in how it reads. A file that does not exist gives an empty map,
    // which tests use to show that nothing was saved.
    QSettings settings(path, QSettings::IniFormat);
    Values values;
    // A key with an empty value is still entered, as an empty string. Since the result is a map,
    // comparing two of them ignores the order of lines but does notice a surplus or missing key.
    for (const QString &key : settings.allKeys())
        values.insert(key, settings.value(key).toString());
    return values;
}

void WriteFile(const QString &path, const QByteArray &bytes)
{
    // A path from NewPath() may lie in a folder that does not exist yet, and QFile does not create
    // folders, so the folder is made first.
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(bytes) != bytes.size())
        qFatal("cannot write %s", qPrintable(path));
}

// Captures the error reports for the lifetime of the object.
class Reports
{
public:
    // The hook holds a pointer to this object and there is one hook for the process. A second
    // Reports would take over from the first, and its end would leave no hook at all, so a test
    // keeps one at a time. It has to exist before the step whose message is wanted.
    Reports()
    {
        SetErrorReportHook([this](const QString &message) { m_messages << message; });
    }
    // Taking the hook away here keeps a later report from being appended to a list that is gone.
    ~Reports() { SetErrorReportHook({}); }
    const QStringList &Messages() const { return m_messages; }

private:
    QStringList m_messages;
};

// A language whose words are twice as long, for the dialog's texts alone: every letter doubled.
class LongerWords final : public QTranslator
{
public:
    // Texts that a dialog looks up while it is being built need the translator already installed,
    // so create this before the dialog and let it outlive it.
    LongerWords() { QCoreApplication::installTranslator(this); }
    ~LongerWords() override { QCoreApplication::removeTranslator(this); }

    // Doubles letters and leaves the rest: "URL %1" becomes "UURRLL %1". Digits and the percent
    // sign are not letters, so the markers survive and arg() still works on the longer text.
    static QString Longer(const QString &english)
    {
        QString longer;
        for (const QChar c : english) {
            longer += c;
            if (c.isLetter())
                longer += c;
        }
        return longer;
    }

    // The base class calls itself empty while no translation file is loaded, and
    // installTranslator() treats an empty translator as a failed install. This one makes its texts
    // in translate() and has no file, so it has to say that it is not empty.
    bool isEmpty() const override { return false; }
    QString translate(const char *context, const char *source, const char *, int) const override
    {
        // tr() passes the class name as the context, so texts of other classes are left alone. The
        // null string returned for them means "no translation here", and Qt goes on to the next
        // translator or to the source text.
        if (qstrcmp(context, InputUrlsDialog::staticMetaObject.className()) != 0)
            return {};
        return Longer(QString::fromUtf8(source));
    }
};

// The designed client size, the dialog's least.
QSize DesignedSize()
{
    return {Scaled(528), Scaled(448)};
}

// Every font of the dialog's controls that many times its size.
void ScaleFonts(QWidget &form, int factor)
{
    // Direct children are the dialog's own controls. Going deeper would also reach the internal
    // parts that Qt puts inside a control, such as the button a line edit makes for an action.
    for (QWidget *control : form.findChildren<QWidget *>(Qt::FindDirectChildrenOnly)) {
        QFont font = control->font();
        // This relies on fonts whose size is set in pixels: QFont reports -1 as the pixel size of
        // a font set in points, and multiplying that gives no usable size. Each control gets its
        // own font, so the change does not depend on inheritance from the dialog.
        font.setPixelSize(font.pixelSize() * factor);
        control->setFont(font);
    }
}

QRect Place(QWidget &form, const QString &name)
{
    // The rectangle is relative to the control's parent. Rectangles of two controls can be
    // compared with each other because the layout checks use direct children of the same form.
    return Child<QWidget>(form, name)->geometry();
}

QRect RowPlace(QWidget &form, const char *control, int n)
{
    // Row controls are named by kind and row number, so "urlEdit" and 3 find urlEdit3. Renaming a
    // control in the dialog breaks this lookup and the finders in the test class.
    return Place(form, QString::fromLatin1(control) + QString::number(n));
}

// The first relation among the dialog's controls that does not hold, or nothing.
QString BrokenLayout(QWidget &form)
{
    // The general rules come first and hold for whatever controls the dialog has: inside the form,
    // not below their least size, not overlapping. The rules for rows, headings and buttons
    // follow. The first breach is returned as text, so a failed test says which control is wrong,
    // and an empty string means that the checks passed.
    const QList<QWidget *> controls = form.findChildren<QWidget *>(Qt::FindDirectChildrenOnly);
    for (qsizetype i = 0; i < controls.size(); ++i) {
        const QWidget *control = controls[i];
        const QString name = control->objectName();
        if (!form.rect().contains(control->geometry()))
            return name + QStringLiteral(" is cut off");
        // A widget without a hint of its own reports -1 by -1, which no real size falls below, so
        // it passes. For a label or button the hint covers its text, which is how text cut short
        // by a longer language is noticed.
        const QSize least = control->minimumSizeHint();
        if (control->width() < least.width() || control->height() < least.height())
            return name + QStringLiteral(" is squeezed");
        // Starting at i + 1 compares a pair once and keeps a control from being tested against
        // itself. Controls that merely touch do not intersect, because a QRect ends on its last
        // pixel.
        for (qsizetype j = i + 1; j < controls.size(); ++j)
            if (control->geometry().intersects(controls[j]->geometry()))
                return name + QStringLiteral(" overlaps ") + controls[j]->objectName();
    }

    const QRect firstEdit = RowPlace(form, "urlEdit", 1);
    const QRect lastEdit = RowPlace(form, "urlEdit", SiteRowCount);
    for (int n = 1; n <= SiteRowCount; ++n) {
        const QString row = QStringLiteral("row %1: ").arg(n);
        // The order of this array is the order of the columns from left to right, with the address
        // at index 2. The loop below depends on it, and so do the column numbers in its messages.
        const QRect cells[] = {RowPlace(form, "rowLabel", n), RowPlace(form, "searchBox", n),
                               RowPlace(form, "urlEdit", n), RowPlace(form, "forumBox", n),
                               RowPlace(form, "followBox", n)};
        const QRect &edit = cells[2];
        for (int column = 0; column < 5; ++column) {
            // right() is the last pixel inside a rectangle. A cell at x = 10 that is 20 wide has
            // right() = 29, so a neighbour starting at 30 is fine and one starting at 29 is a
            // breach.
            if (column > 0 && cells[column - 1].right() >= cells[column].left())
                return row + QStringLiteral("column %1 is not right of column %2").arg(column).arg(column - 1);
            // The centres are compared because the controls of a row differ in height. Two pixels
            // are allowed, as center() works in whole pixels and the layout rounds too.
            if (std::abs(cells[column].center().y() - edit.center().y()) > 2)
                return row + QStringLiteral("column %1 is not level with the address").arg(column);
        }
        // This width is a lower bound: a wider dialog passes, while a layout that feeds another
        // column at the cost of the address does not.
        if (edit.width() < Scaled(321))
            return row + QStringLiteral("the address is narrower than designed");
        if (n > 1 && RowPlace(form, "urlEdit", n - 1).bottom() >= edit.top())
            return row + QStringLiteral("not below the row before");
    }

    const QRect search = Place(form, QStringLiteral("searchHeading"));
    const QRect address = Place(form, QStringLiteral("urlHeading"));
    const QRect forum = Place(form, QStringLiteral("forumHeading"));
    const QRect follow = Place(form, QStringLiteral("followHeading"));
    for (const QRect &heading : {search, address, forum, follow})
        if (heading.bottom() >= firstEdit.top())
            return QStringLiteral("a heading is not above the rows");
    if (search.right() >= address.left() || address.right() >= forum.left() || forum.right() >= follow.left())
        return QStringLiteral("the headings are out of order");
    // The address heading has to lie within its column. For the two box columns below the test is
    // the other way round: the heading is wider than a check box, so it has to span the box.
    if (address.left() < firstEdit.left() || address.right() > firstEdit.right())
        return QStringLiteral("the address heading is not over the addresses");
    const QRect forumBox = RowPlace(form, "forumBox", 1);
    if (forum.left() > forumBox.left() || forum.right() < forumBox.right())
        return QStringLiteral("the forum heading is not over the forum boxes");
    const QRect followBox = RowPlace(form, "followBox", 1);
    if (follow.left() > followBox.left() || follow.right() < followBox.right())
        return QStringLiteral("the follow heading is not over the follow boxes");
    const QRect note = Place(form, QStringLiteral("forumNote"));
    if (note.top() <= lastEdit.bottom())
        return QStringLiteral("the Type 2 note is not below the rows");

    const QRect login = Place(form, QStringLiteral("loginButton"));
    const QRect ok = Place(form, QStringLiteral("okButton"));
    const QRect cancel = Place(form, QStringLiteral("cancelButton"));
    // The buttons are measured against the note and not against the last row, because the note
    // stands between the rows and the buttons and may take more than one line.
    for (const QRect &button : {login, ok, cancel})
        if (button.top() <= note.bottom())
            return QStringLiteral("a button is not below the Type 2 note");
    if (login.right() >= ok.left() || ok.right() >= cancel.left())
        return QStringLiteral("the buttons are out of order");
    return {};
}

} // namespace

// QtTest runs the private slots as tests, and a slot with the suffix _data supplies the rows for
// the slot of the same name, one run a row. The first argument of QFETCH must match a column name
// there, and its type the column's type. The private functions above the slots are helpers and are
// not run by themselves.
class TestInputUrlsDialog : public QObject
{
    Q_OBJECT

private:
    // Lives as long as the test object, so a path stays usable through a whole test. The folder
    // checks expect a store called Quorlin.conf alone in its folder, so two paths must not share
    // one.
    TempStores m_stores;

    QString NewPath() { return m_stores.NewPath(); }

    static QLineEdit *UrlEdit(QWidget &form, int n)
    {
        return Child<QLineEdit>(form, QStringLiteral("urlEdit%1").arg(n));
    }
    static QCheckBox *Search(QWidget &form, int n)
    {
        return Child<QCheckBox>(form, QStringLiteral("searchBox%1").arg(n));
    }
    static QCheckBox *Type2(QWidget &form, int n)
    {
        return Child<QCheckBox>(form, QStringLiteral("forumBox%1").arg(n));
    }
    static QCheckBox *Follow(QWidget &form, int n)
    {
        return Child<QCheckBox>(form, QStringLiteral("followBox%1").arg(n));
    }
    // The mark an address shows when it is wrong or a repeat.
    static QAction *Mark(QWidget &form, int n) { return Child<QAction>(form, QStringLiteral("addressMark%1").arg(n)); }

    // A QVERIFY inside a helper leaves the helper and not the test: the failure is recorded, but
    // the test goes on with its next line. Calling this again on a dialog that was hidden loads
    // the rows from the settings anew, which several tests use.
    static void Show(InputUrlsDialog &form)
    {
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
    }

    static void Click(QWidget &form, const char *button)
    {
        // A real mouse click is sent, so the button has to be shown and enabled for the click to
        // act, as it does for a user.
        QTest::mouseClick(Child<QPushButton>(form, QString::fromLatin1(button)), Qt::LeftButton);
    }

    // Runs the action while the modal dialog is up, then lets the dialog end.
    static void WhileModal(MainWindow &main, const std::function<void(InputUrlsDialog &)> &action)
    {
        // The timer is set before the action is triggered, since trigger() does not return while
        // the modal dialog runs its own event loop, and that loop is what fires the timer. The
        // captured references stay valid for the same reason. The flag ran turns a trigger that
        // opened no dialog into a failure.
        bool ran = false;
        QTimer::singleShot(0, &main, [&] {
            auto *dialog = qobject_cast<InputUrlsDialog *>(QApplication::activeModalWidget());
            if (!dialog)
                qFatal("the Input URLs dialog is not up");
            action(*dialog);
            ran = true;
            // A dialog still open here would keep its event loop going and trigger() would not
            // return. Stopping with a message avoids a test that hangs.
            if (dialog->isVisible())
                qFatal("the dialog did not close");
        });
        Child<QAction>(main, "inputUrlsAction")->trigger();
        QVERIFY(ran);
    }

private Q_SLOTS:
    // QtTest calls this after each test function and after each of its data rows, so a hook cannot
    // reach from one test into the next, however the test ended.
    void cleanup() { SetErrorReportHook({}); }

    // Every text the dialog shows is in the user's language: English as written, or a language of
    // longer words once one is installed.
    void shownTexts_data()
    {
        QTest::addColumn<bool>("translated");
        QTest::newRow("English") << false;
        QTest::newRow("longer words") << true;
    }

    void shownTexts()
    {
        QFETCH(bool, translated);
        // Declared before the dialog and therefore destroyed after it, so the language holds for
        // the dialog's whole life. The optional stays empty in the English run, and then no
        // translator is installed.
        std::optional<LongerWords> language;
        if (translated)
            language.emplace();
        const auto shown = [translated](const QString &english) {
            return translated ? LongerWords::Longer(english) : english;
        };
        const QString path = NewPath();
        // Both values contain an unquoted comma, which QSettings reads as a list and not as text.
        // Rows 2 and 3 thus bring up the notes for an unreadable address and an unreadable flag,
        // which otherwise would not be shown.
        WriteFile(path, TableFile(Raw{{"URL2", "x,y"}, {"Forum3", "a, b"}}));
        const SettingsStore store(path);
        Settings formSettings(store);
        InputUrlsDialog form(formSettings);
        Reports reports;
        Show(form);

        QCOMPARE(form.windowTitle(), shown("Input URLs"));
        QCOMPARE(Child<QLabel>(form, "searchHeading")->text(), shown("(search)"));
        QCOMPARE(Child<QLabel>(form, "urlHeading")->text(), shown("(input URL)"));
        QCOMPARE(Child<QLabel>(form, "forumHeading")->text(), shown("(Check ONLY if Type 2 Forum)"));
        const QString followSentence =
            shown("Also follow links whose addresses end in / or .html: without it, the quick search leaves them out");
        QCOMPARE(Child<QLabel>(form, "followHeading")->text(), shown("(all links)"));
        QCOMPARE(Child<QLabel>(form, "followHeading")->toolTip(), followSentence);
        QCOMPARE(Child<QLabel>(form, "forumNote")->text(),
                 shown("Type 2: a forum. Its links are read one level deeper too (the thread pages), so matches "
                       "inside threads are found."));
        QVERIFY(Child<QLabel>(form, "forumNote")->isVisible());
        QCOMPARE(Child<QPushButton>(form, "okButton")->text(), shown("OK"));
        QCOMPARE(Child<QPushButton>(form, "cancelButton")->text(), shown("Cancel"));
        QCOMPARE(Child<QPushButton>(form, "loginButton")->text(), shown("Log in..."));
        QCOMPARE(Child<QPushButton>(form, "loginButton")->toolTip(),
                 shown("Opens the site of the row being edited in a browser window, to sign in"));
        for (int n = 1; n <= SiteRowCount; ++n) {
            // The expected text is lengthened first and numbered afterwards, the order in which
            // tr() and arg() work: "URL %1" becomes "UURRLL %1" and for row 4 "UURRLL 4".
            QCOMPARE(Child<QLabel>(form, QStringLiteral("rowLabel%1").arg(n))->text(), shown("URL %1").arg(n));
            QCOMPARE(UrlEdit(form, n)->accessibleName(), shown("URL %1").arg(n));
            QCOMPARE(Search(form, n)->accessibleName(), shown("Search URL %1").arg(n));
            QCOMPARE(Type2(form, n)->accessibleName(), shown("Type 2 forum URL %1").arg(n));
            QCOMPARE(Follow(form, n)->accessibleName(), shown("Follow all links URL %1").arg(n));
            QCOMPARE(Follow(form, n)->accessibleDescription(), followSentence);
            QVERIFY(Search(form, n)->text().isEmpty());
            QVERIFY(Type2(form, n)->text().isEmpty());
            QVERIFY(Follow(form, n)->text().isEmpty());
        }
        const QString addressNote = shown("(stored value unreadable: kept unless you type here)");
        QCOMPARE(UrlEdit(form, 2)->placeholderText(), addressNote);
        QCOMPARE(UrlEdit(form, 2)->toolTip(), addressNote);
        QCOMPARE(Type2(form, 3)->toolTip(), shown("Stored value unreadable: kept unless you click here"));
        // The report may come from the event loop after the dialog has appeared, so the check
        // waits for it. Path and value names go in after the words are lengthened, because they
        // must appear as they are in any language.
        QTRY_COMPARE(reports.Messages(),
                     QStringList{shown(UnreadSentence()).arg(path, QStringLiteral("URL2, Forum3"))});
    }

    // The controls keep their rows and columns at the designed font and larger ones: twice the
    // font in a dialog twice the size stands for a screen of twice the resolution, and a language
    // of longer words for a translation. Made wider and taller, the addresses take the extra width
    // and the space above the buttons the extra height.
    void layout_data()
    {
        QTest::addColumn<int>("factor");
        QTest::addColumn<bool>("translated");
        QTest::newRow("designed") << 1 << false;
        QTest::newRow("twice the size") << 2 << false;
        QTest::newRow("longer words") << 1 << true;
    }

    void layout()
    {
        QFETCH(int, factor);
        QFETCH(bool, translated);
        std::optional<LongerWords> language;
        if (translated)
            language.emplace();
        const SettingsStore store(NewPath());
        Settings formSettings(store);
        InputUrlsDialog form(formSettings);
        // The fonts are changed before the first showing, so the sizes checked below are those of
        // a dialog laid out with these fonts.
        ScaleFonts(form, factor);
        Show(form);

        // The designed size is the least: the follow-all column and the Type 2 note are beyond it.
        QVERIFY(form.minimumWidth() >= DesignedSize().width());
        QVERIFY(form.minimumHeight() >= DesignedSize().height());
        QString broken = BrokenLayout(form);
        QVERIFY2(broken.isEmpty(), qPrintable(broken));

        // Made as small as it goes, it still holds all of it.
        form.resize(1, 1);
        // A widget cannot be made smaller than its minimum size, so asking for 1 by 1 ends at that
        // minimum. The window system may apply a resize later, hence the wait here and after the
        // other resizes.
        QTRY_COMPARE(form.size(), form.minimumSize());
        broken = BrokenLayout(form);
        QVERIFY2(broken.isEmpty(), qPrintable(broken));

        // Takes the larger of the two sizes in each direction. If the design gives 528 by 448 and
        // the minimum were 560 by 440, the target would be 560 by 448. Without this the dialog
        // would refuse the size and the comparison below would fail.
        const QSize scaled = (DesignedSize() * factor).expandedTo(form.minimumSize());
        form.resize(scaled);
        QTRY_COMPARE(form.size(), scaled);
        broken = BrokenLayout(form);
        QVERIFY2(broken.isEmpty(), qPrintable(broken));

        // The positions are kept by object name, so the names have to be unique among the
        // controls. They are taken at the scaled size, and the growth below is measured from
        // there.
        QHash<QString, QRect> before;
        for (const QWidget *control : form.findChildren<QWidget *>(Qt::FindDirectChildrenOnly))
            before.insert(control->objectName(), control->geometry());
        const QSize extra(Scaled(150), Scaled(100));
        form.resize(scaled + extra);
        QTRY_COMPARE(form.size(), scaled + extra);
        broken = BrokenLayout(form);
        QVERIFY2(broken.isEmpty(), qPrintable(broken));
        const auto moved = [&form, &before](const QString &name) {
            // The shift of a control's top left corner since the snapshot. An empty QPoint means
            // that it stayed, and (extra.width(), 0) that it moved right by just the width added.
            return Place(form, name).topLeft() - before.value(name).topLeft();
        };
        for (int n = 1; n <= SiteRowCount; ++n) {
            const QString number = QString::number(n);
            const QString edit = QStringLiteral("urlEdit") + number;
            // The address takes the full extra width and stays where it starts. Row label and
            // search box, to its left, must not move, while the two boxes to its right move by
            // that same width.
            QCOMPARE(Place(form, edit).width(), before.value(edit).width() + extra.width());
            QCOMPARE(moved(edit), QPoint());
            QCOMPARE(moved(QStringLiteral("rowLabel") + number), QPoint());
            QCOMPARE(moved(QStringLiteral("searchBox") + number), QPoint());
            QCOMPARE(moved(QStringLiteral("forumBox") + number), QPoint(extra.width(), 0));
            QCOMPARE(moved(QStringLiteral("followBox") + number), QPoint(extra.width(), 0));
        }
        // The three buttons all move down, but the login button keeps to the left edge and OK and
        // Cancel follow the right one.
        QCOMPARE(moved(QStringLiteral("loginButton")), QPoint(0, extra.height()));
        QCOMPARE(moved(QStringLiteral("okButton")), QPoint(extra.width(), extra.height()));
        QCOMPARE(moved(QStringLiteral("cancelButton")), QPoint(extra.width(), extra.height()));
    }

    void centredOnEveryShowing()
    {
        const SettingsStore store(NewPath());
        Settings formSettings(store);
        InputUrlsDialog form(formSettings);
        // The dialog is moved to a corner before it is hidden, so the second round passes only if
        // a later showing centres it again rather than keeping its last place.
        for (int showing = 0; showing < 2; ++showing) {
            Show(form);
            const QPoint centre = form.screen()->geometry().center();
            // Half pixels are lost when a centre is computed, so a distance of 2, counted as
            // horizontal plus vertical, is accepted. geometry() leaves out the window frame, so it
            // is the client area that is centred.
            QVERIFY2((form.geometry().center() - centre).manhattanLength() <= 2,
                     qPrintable(QStringLiteral("showing %1").arg(showing)));
            form.move(10, 10);
            Click(form, "cancelButton");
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
        QTest::addColumn<bool>("follow");
        // Three cases for each of the 15 rows make 45 runs. One flag is set in a run, so a flag
        // stored under the name of another kind is noticed as well.
        for (int n = 1; n <= SiteRowCount; ++n) {
            QTest::addRow("row %d search", n) << n << true << false << false;
            QTest::addRow("row %d forum", n) << n << false << true << false;
            QTest::addRow("row %d all links", n) << n << false << false << true;
        }
    }

    void everyRowUsesItsOwnValues()
    {
        QFETCH(int, row);
        QFETCH(bool, search);
        QFETCH(bool, forum);
        QFETCH(bool, follow);
        const QString path = NewPath();
        const SettingsStore store(path);
        const QString address = QStringLiteral("http://site%1.example/").arg(row);
        {
            // This block ends the first Settings and dialog before the file is examined. The
            // dialog opened later has its own Settings, so what it shows has to come from the
            // store and not from an object left in memory.
            Settings formSettings(store);
            InputUrlsDialog form(formSettings);
            Show(form);
            UrlEdit(form, row)->setText(address);
            Search(form, row)->setChecked(search);
            Type2(form, row)->setChecked(forum);
            Follow(form, row)->setChecked(follow);
            Click(form, "okButton");
            QVERIFY(!form.isVisible());
        }

        Values expected;
        for (int n = 1; n <= SiteRowCount; ++n) {
            // Describes the entire file. For row 4 with the forum flag, URL4 is the address,
            // Forum4 is an asterisk, the other 14 addresses are empty and the other 44 flags are a
            // single blank. Comparing whole maps also catches a value that was left out or written
            // under an unknown name.
            expected[Url(n)] = n == row ? address : QString();
            expected[Menu(n)] = n == row && search ? QStringLiteral("*") : QStringLiteral(" ");
            expected[Forum(n)] = n == row && forum ? QStringLiteral("*") : QStringLiteral(" ");
            expected[FollowAll(n)] = n == row && follow ? QStringLiteral("*") : QStringLiteral(" ");
        }
        QCOMPARE(FileValues(path), expected);

        Settings reopenedSettings(store);
        InputUrlsDialog reopened(reopenedSettings);
        Show(reopened);
        for (int n = 1; n <= SiteRowCount; ++n) {
            QCOMPARE(UrlEdit(reopened, n)->text(), expected[Url(n)]);
            QCOMPARE(Search(reopened, n)->isChecked(), n == row && search);
            QCOMPARE(Type2(reopened, n)->isChecked(), n == row && forum);
            QCOMPARE(Follow(reopened, n)->isChecked(), n == row && follow);
        }
    }

    void firstRunOkStoresBlankFlags()
    {
        const QString path = NewPath();
        const SettingsStore store(path);
        Settings formSettings(store);
        InputUrlsDialog form(formSettings);
        Show(form);
        for (int n = 1; n <= SiteRowCount; ++n) {
            QVERIFY(UrlEdit(form, n)->text().isEmpty());
            QVERIFY(!Search(form, n)->isChecked());
            QVERIFY(!Type2(form, n)->isChecked());
            QVERIFY(!Follow(form, n)->isChecked());
        }
        // Showing the dialog must not write anything: on a first run the values appear in the file
        // when OK is pressed and not earlier.
        QVERIFY(FileValues(path).isEmpty());
        Click(form, "okButton");
        QVERIFY(!form.isVisible());

        const Values stored = FileValues(path);
        QCOMPARE(stored.size(), 60);
        for (int n = 1; n <= SiteRowCount; ++n) {
            // value() returns its second argument for a key that is absent. The word "missing"
            // therefore tells a stored empty address from one that was not written at all, which
            // would both read as an empty string otherwise.
            QCOMPARE(stored.value(Url(n), QStringLiteral("missing")), QString());
            QCOMPARE(stored.value(Menu(n)), QStringLiteral(" "));
            QCOMPARE(stored.value(Forum(n)), QStringLiteral(" "));
            QCOMPARE(stored.value(FollowAll(n)), QStringLiteral(" "));
        }
    }

    void addressesAreStoredExactlyAsTyped_data()
    {
        QTest::addColumn<QString>("address");
        QTest::addColumn<bool>("typed"); // through key presses, or pasted in
        QTest::newRow("surrounding blanks") << QStringLiteral("  http://a.example/forum  ") << true;
        QTest::newRow("only blanks") << QStringLiteral("   ") << true;
        QTest::newRow("no scheme") << QStringLiteral("www.example.com/forum") << true;
        // Tabs are inserted and not typed, because a press of the Tab key moves the focus to the
        // next control.
        QTest::newRow("tabs") << QStringLiteral("\thttp://b.example/\t") << false;
        // A line edit takes 32767 characters unless told otherwise. This address has 17 + 40000 =
        // 40017, so it is cut unless the dialog raises the limit.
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
        Settings formSettings(store);
        InputUrlsDialog form(formSettings);
        Show(form);
        UrlEdit(form, 7)->setFocus();
        // insert() adds at the cursor and obeys the field's length limit, as a paste would. A
        // field that is too short thus shows in the comparison right below, before anything is
        // saved.
        if (typed)
            QTest::keyClicks(UrlEdit(form, 7), address);
        else
            UrlEdit(form, 7)->insert(address);
        QCOMPARE(UrlEdit(form, 7)->text(), address);
        Click(form, "okButton");
        QCOMPARE(FileValues(path).value(Url(7)), address);
        Show(form);
        QCOMPARE(UrlEdit(form, 7)->text(), address);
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
        // The store is filled before the dialog is shown, and the snapshot of the file is taken
        // from this state. Row 9 stays unset, so the test covers an abandoned change to an
        // existing value and one to a value that has none.
        store.WriteString(Url(2), QStringLiteral("http://kept.example/"));
        store.WriteString(Menu(2), QStringLiteral("*"));
        const Values before = FileValues(path);

        Settings formSettings(store);
        InputUrlsDialog form(formSettings);
        Show(form);
        UrlEdit(form, 2)->setText(QStringLiteral("http://abandoned.example/"));
        Search(form, 2)->setChecked(false);
        Type2(form, 9)->setChecked(true);
        if (closeBox)
            QVERIFY(form.close());
        else
            Click(form, "cancelButton");
        QVERIFY(!form.isVisible());
        // Closing the window by its close box has to count as a rejection too, so a caller can
        // treat both ways out alike.
        QCOMPARE(form.result(), int(QDialog::Rejected));
        QCOMPARE(FileValues(path), before);

        // The same dialog object is shown again. Its controls still held the abandoned edits when
        // it was hidden, so the stored values appear only because showing loads the rows afresh.
        Show(form);
        QCOMPARE(UrlEdit(form, 2)->text(), QStringLiteral("http://kept.example/"));
        QVERIFY(Search(form, 2)->isChecked());
        QVERIFY(!Type2(form, 9)->isChecked());
    }

    void enterAndEscPressNoButton_data()
    {
        QTest::addColumn<QString>("focus");
        QTest::addColumn<int>("key");
        // Three places for the focus and three keys give nine cases. Return and the keypad's Enter
        // have different key codes, so both are tried.
        for (const char *focus : {"urlEdit1", "okButton", "cancelButton"}) {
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
        Settings formSettings(store);
        InputUrlsDialog form(formSettings);
        Show(form);
        // Key presses follow the focus, and a widget has the focus only in an active window. Being
        // exposed, which Show() waits for, is not enough.
        QVERIFY(QTest::qWaitForWindowActive(&form));
        UrlEdit(form, 1)->setText(QStringLiteral("http://typed.example/"));
        QWidget *target = Child<QWidget>(form, focus);
        target->setFocus();
        // A plain QDialog presses its default button on Enter and rejects on Esc. This dialog must
        // do neither, even with the focus on a button, so it stays open and the store stays empty.
        QTest::keyClick(target, Qt::Key(key));
        QVERIFY(form.isVisible());
        QVERIFY(FileValues(path).isEmpty());
    }

    // Tab walks every control: row by row its search box, address, Type 2 box and all-links box,
    // then the buttons, and round again; the first address has the focus at the start.
    void tabOrder()
    {
        const SettingsStore store(NewPath());
        Settings formSettings(store);
        InputUrlsDialog form(formSettings);
        form.SetLoginOpener([](const QString &) {});
        Show(form);
        QVERIFY(QTest::qWaitForWindowActive(&form));
        QCOMPARE(QApplication::focusWidget(), UrlEdit(form, 1));
        // The dialog starts on the first address, but the expected walk begins one stop earlier at
        // its search box, so the focus is put there first.
        Search(form, 1)->setFocus();

        QStringList expected;
        for (int n = 1; n <= SiteRowCount; ++n)
            for (const char *control : {"searchBox", "urlEdit", "forumBox", "followBox"})
                expected << QString::fromLatin1(control) + QString::number(n);
        expected << QStringLiteral("okButton") << QStringLiteral("cancelButton") << QStringLiteral("loginButton");
        QStringList walked{QApplication::focusWidget()->objectName()};
        // There are 15 times 4 row controls and 3 buttons, 63 stops. The list starts with the
        // current one and 63 presses add 63 more, so its last name has to be the first again,
        // which shows that the walk closes into a ring.
        for (qsizetype step = 1; step <= expected.size(); ++step) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            walked << QApplication::focusWidget()->objectName();
        }
        QCOMPARE(walked, expected + QStringList{expected.first()});

        // Backwards the same way.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab);
        QCOMPARE(QApplication::focusWidget()->objectName(), expected.last());

        // A focused box is set with the space bar, and a check box takes the focus when clicked.
        Follow(form, 3)->setFocus();
        QTest::keyClick(Follow(form, 3), Qt::Key_Space);
        QVERIFY(Follow(form, 3)->isChecked());
        QTest::mouseClick(Type2(form, 4), Qt::LeftButton);
        QVERIFY(Type2(form, 4)->isChecked());
        QCOMPARE(QApplication::focusWidget(), Type2(form, 4));
    }

    // The first typing into a blank address ticks the row's search; nothing else does, and a
    // tick the user took away stays away.
    void typingIntoABlankRowTicksItsSearch_data()
    {
        QTest::addColumn<QString>("stored");     // the row's address before
        QTest::addColumn<QString>("storedFlag"); // its search flag as stored
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("untickThenType"); // the user unticks, then types on
        QTest::addColumn<Qt::CheckState>("ticked");
        // The flag text goes into the file as it stands, so the blank carries its own quotes.
        // Without them the INI reader would drop it and the flag would be read as empty.
        const QString blank = QStringLiteral("\" \"");
        QTest::newRow("blank row") << QString() << blank << "a.example" << false << Qt::Checked;
        QTest::newRow("row of blanks") << QStringLiteral("   ") << blank << "a.example" << false << Qt::Checked;
        QTest::newRow("only blanks typed") << QString() << blank << "  " << false << Qt::Unchecked;
        QTest::newRow("unticked by the user") << QString() << blank << "a.example" << true << Qt::Unchecked;
        QTest::newRow("filled row typed on")
            << QStringLiteral("http://a.example/") << blank << "x" << false << Qt::Unchecked;
        // A @Rect value is read by QSettings as a rectangle and not as text, so the flag counts as
        // unreadable. Typing an address must leave it half set: a tick would make it the user's
        // choice, and OK would then overwrite the stored value.
        QTest::newRow("unreadable flag kept")
            << QString() << QStringLiteral("@Rect(1 2 3 4)") << "a.example" << false << Qt::PartiallyChecked;
    }

    void typingIntoABlankRowTicksItsSearch()
    {
        QFETCH(QString, stored);
        QFETCH(QString, storedFlag);
        QFETCH(QString, typed);
        QFETCH(bool, untickThenType);
        QFETCH(Qt::CheckState, ticked);
        const QString path = NewPath();
        // The address is put in quotes here, which keeps the row made up of three blanks intact.
        // The flag is not, so that its case can supply a quoted blank or the @Rect syntax.
        WriteFile(path, "[General]\nURL4=\"" + stored.toUtf8() + "\"\nMenu4=" + storedFlag.toUtf8() + "\n");
        const SettingsStore store(path);
        Settings formSettings(store);
        InputUrlsDialog form(formSettings);
        Reports reports;
        Show(form);
        QCOMPARE(UrlEdit(form, 4)->text(), stored);
        UrlEdit(form, 4)->setFocus();
        // Puts the cursor at the end without a selection. Text selected when the field got the
        // focus would be replaced by the first key, and the check for stored followed by typed
        // would fail.
        UrlEdit(form, 4)->end(false);
        // The first character is typed alone, so the user can step in between. With "a.example"
        // the "a" ticks the box, a click takes the tick away, and ".example" must not bring it
        // back, since the row is no longer blank by then.
        QTest::keyClicks(UrlEdit(form, 4), typed.left(1));
        if (untickThenType) {
            QCOMPARE(Search(form, 4)->checkState(), Qt::Checked);
            QTest::mouseClick(Search(form, 4), Qt::LeftButton);
            UrlEdit(form, 4)->setFocus();
        }
        QTest::keyClicks(UrlEdit(form, 4), typed.mid(1));
        QCOMPARE(UrlEdit(form, 4)->text(), stored + typed);
        QCOMPARE(Search(form, 4)->checkState(), ticked);
        for (int n = 1; n <= SiteRowCount; ++n)
            QVERIFY(n == 4 || !Search(form, n)->isChecked());
    }

    // Filling rows as the program does, by loading them or setting them, ticks nothing.
    void loadingOrSettingAnAddressTicksNothing()
    {
        const QString path = NewPath();
        // Row 2 has an address but no Menu2 line, so a value that is absent is covered along with
        // one stored as unset.
        WriteFile(path, "[General]\nURL1=http://a.example/\nMenu1=\" \"\nURL2=b.example\n");
        const SettingsStore store(path);
        Settings formSettings(store);
        InputUrlsDialog form(formSettings);
        Show(form);
        // setText() emits textChanged but not textEdited, which a line edit sends for the user's
        // own input. The automatic tick may answer to the latter only, or loading a table would
        // tick its rows.
        UrlEdit(form, 3)->setText(QStringLiteral("http://c.example/"));
        for (int n = 1; n <= 3; ++n)
            QVERIFY(!Search(form, n)->isChecked());
    }

    // An address the searches could not read as a site is marked, says why, and keeps OK from
    // saving: the message names the row and the focus goes there. Put right, OK saves.
    void wrongAddressIsMarkedAndNotSaved_data()
    {
        QTest::addColumn<QString>("address");
        QTest::addColumn<QString>("why"); // empty: the address is fine
        const QString notWeb = QStringLiteral("Not a web address: it must start with http:// or https://, or with "
                                              "the site's name (www.example.com/forum)");
        const QString noHost = QStringLiteral("No site named: the address needs the site's name after http:// or "
                                              "https:// (https://www.example.com/forum)");
        QTest::newRow("words") << "just some words, and a comma" << notWeb;
        QTest::newRow("ftp") << "ftp://files.example/" << notWeb;
        QTest::newRow("local file") << "/home/me/forum.html" << notWeb;
        QTest::newRow("no host") << "http://" << noHost;
        QTest::newRow("typed without a scheme") << "www.example.com/forum"
                                                << "";
        // The blanks do not make the address wrong, yet they are not removed either: the test
        // later compares the stored value with the text as typed.
        QTest::newRow("blanks around") << "  https://a.example/  "
                                       << "";
        QTest::newRow("blank row") << "   "
                                   << "";
    }

    void wrongAddressIsMarkedAndNotSaved()
    {
        QFETCH(QString, address);
        QFETCH(QString, why);
        const QString path = NewPath();
        const SettingsStore store(path);
        Settings formSettings(store);
        InputUrlsDialog form(formSettings);
        Reports reports;
        Show(form);
        // Row 2 is correct on purpose. It shows that the mark belongs to one row, that a refused
        // OK holds back the good rows as well, and that they are saved once the wrong one is
        // settled.
        UrlEdit(form, 2)->setText(QStringLiteral("http://fine.example/"));
        UrlEdit(form, 6)->setFocus();
        QTest::keyClicks(UrlEdit(form, 6), address);

        // The address was typed key by key, so the mark is judged on the finished text and must
        // have followed each change on the way there.
        QCOMPARE(Mark(form, 6)->isVisible(), !why.isEmpty());
        QVERIFY(!Mark(form, 2)->isVisible());
        if (why.isEmpty()) {
            QVERIFY(UrlEdit(form, 6)->accessibleDescription().isEmpty());
            Click(form, "okButton");
            QVERIFY(!form.isVisible());
            QVERIFY(reports.Messages().isEmpty());
            QCOMPARE(FileValues(path).value(Url(6)), address);
            return;
        }
        QCOMPARE(Mark(form, 6)->toolTip(), why);
        QCOMPARE(UrlEdit(form, 6)->toolTip(), why);
        QCOMPARE(UrlEdit(form, 6)->accessibleDescription(), why);
        QVERIFY(!Mark(form, 6)->icon().isNull());

        // The focus is moved off the address first. Otherwise the check that OK sends it back to
        // row 6 would pass without OK having done anything.
        Child<QPushButton>(form, "okButton")->setFocus();
        Click(form, "okButton");
        QVERIFY(form.isVisible());
        QCOMPARE(reports.Messages(), QStringList{QStringLiteral("Nothing was saved. URL 6: ") + why});
        QVERIFY(FileValues(path).isEmpty());
        QCOMPARE(QApplication::focusWidget(), UrlEdit(form, 6));

        // Emptied, the row is unused and the mark goes.
        UrlEdit(form, 6)->clear();
        QVERIFY(!Mark(form, 6)->isVisible());
        QVERIFY(UrlEdit(form, 6)->accessibleDescription().isEmpty());
        Click(form, "okButton");
        QVERIFY(!form.isVisible());
        QCOMPARE(FileValues(path).value(Url(2)), QStringLiteral("http://fine.example/"));
    }

    // Of two wrong rows, OK names and focuses the first.
    void okNamesTheFirstWrongRow()
    {
        const SettingsStore store(NewPath());
        Settings formSettings(store);
        InputUrlsDialog form(formSettings);
        Reports reports;
        Show(form);
        // Row 9 is filled before row 4, so naming the row that was edited first gives the wrong
        // answer: the first one is meant by row number. The single message shows that the search
        // for wrong rows stops there.
        UrlEdit(form, 9)->setText(QStringLiteral("mailto:me@a.example"));
        UrlEdit(form, 4)->setText(QStringLiteral("ftp://a.example/"));
        Click(form, "okButton");
        QCOMPARE(reports.Messages().size(), 1);
        QVERIFY2(reports.Messages().first().startsWith(QLatin1String("Nothing was saved. URL 4: ")),
                 qPrintable(reports.Messages().first()));
        QCOMPARE(QApplication::focusWidget(), UrlEdit(form, 4));
    }

    // A row that reads as an earlier row's address is marked with that row; it is only a warning:
    // OK saves both.
    void repeatedAddressIsMarked_data()
    {
        QTest::addColumn<QString>("first");
        QTest::addColumn<QString>("second");
        QTest::addColumn<bool>("same");
        QTest::newRow("identical") << "http://a.example/f"
                                   << "http://a.example/f" << true;
        QTest::newRow("trailing blanks") << "http://a.example/f"
                                         << "http://a.example/f   " << true;
        QTest::newRow("host case") << "http://a.example/f"
                                   << "http://A.Example/f" << true;
        QTest::newRow("without the scheme") << "http://a.example/f"
                                            << "a.example/f" << true;
        QTest::newRow("other path") << "http://a.example/f"
                                    << "http://a.example/g" << false;
        // The scheme is part of the address: http and https count as two different sites, whereas
        // a missing scheme is taken as http in the case above.
        QTest::newRow("other scheme") << "http://a.example/f"
                                      << "https://a.example/f" << false;
    }

    void repeatedAddressIsMarked()
    {
        QFETCH(QString, first);
        QFETCH(QString, second);
        QFETCH(bool, same);
        const QString path = NewPath();
        const SettingsStore store(path);
        store.WriteString(Url(3), first);
        store.WriteString(Url(8), second);
        Settings formSettings(store);
        InputUrlsDialog form(formSettings);
        Reports reports;
        Show(form);

        // The earlier of the two rows stays unmarked. The later one carries the mark and names the
        // earlier, so of a pair one is marked and not both.
        QVERIFY(!Mark(form, 3)->isVisible());
        QCOMPARE(Mark(form, 8)->isVisible(), same);
        if (same) {
            QCOMPARE(Mark(form, 8)->toolTip(), QStringLiteral("Same address as URL 3"));
            QCOMPARE(UrlEdit(form, 8)->accessibleDescription(), QStringLiteral("Same address as URL 3"));
        }
        // The mark follows the edits: the earlier row changed, the later one is no repeat.
        UrlEdit(form, 3)->setText(QStringLiteral("http://other.example/"));
        QVERIFY(!Mark(form, 8)->isVisible());
        // Putting the first address back has to bring the mark back, although row 8 itself was not
        // touched. An edit in one row therefore means judging the others again.
        UrlEdit(form, 3)->setText(first);
        QCOMPARE(Mark(form, 8)->isVisible(), same);

        Click(form, "okButton");
        QVERIFY(!form.isVisible());
        QVERIFY(reports.Messages().isEmpty());
        // A repeat is saved just as it was written, with its trailing blanks and its spelling of
        // the host, since the comparison of addresses must not alter them.
        QCOMPARE(FileValues(path).value(Url(8)), second);
    }

    // Values that do not read as text: each shown as unread (an empty address with a note, a flag
    // half set), all named in one message, every other row shown as stored, and OK with nothing
    // changed leaves the file as it was, byte for byte.
    void unreadableValuesAreShownAsSuchAndKept_data()
    {
        QTest::addColumn<Raw>("raw");
        // The comma turns the value into a list for QSettings. The other cases reach a value that
        // is not text by way of @ByteArray and @Rect, so what counts is the type that was read and
        // not one particular spelling.
        QTest::newRow("address with a comma") << Raw{{"URL1", "http://a.example/?x=1,2"}};
        QTest::newRow("address as a byte array") << Raw{{"URL3", "@ByteArray(http://c.example/)"}};
        QTest::newRow("type 2 flag as a list") << Raw{{"Forum3", "a, b"}};
        QTest::newRow("search flag as a rectangle") << Raw{{"Menu2", "@Rect(1 2 3 4)"}};
        QTest::newRow("two of them") << Raw{{"URL15", "x,y"}, {"Menu15", "@ByteArray(*)"}};
        QTest::newRow("follow-all flag as a list") << Raw{{"FollowAll4", "*, *"}};
    }

    void unreadableValuesAreShownAsSuchAndKept()
    {
        QFETCH(Raw, raw);
        const QString path = NewPath();
        const QByteArray content = TableFile(raw);
        WriteFile(path, content);
        const SettingsStore store(path);
        Settings formSettings(store);
        InputUrlsDialog form(formSettings);
        Reports reports;
        Show(form);

        // The names are collected in writing order, since the map itself sorts them by name. For
        // the case with two values it would give Menu15 before URL15, while the message has to say
        // URL15, Menu15.
        QStringList unread;
        for (const QString &name : WriteOrder())
            if (raw.contains(name))
                unread << name;
        QTRY_COMPARE(reports.Messages(), QStringList{UnreadMessage(path, unread)});
        for (int n = 1; n <= SiteRowCount; ++n) {
            if (raw.contains(Url(n))) {
                QCOMPARE(UrlEdit(form, n)->text(), QString());
                QVERIFY(!UrlEdit(form, n)->placeholderText().isEmpty());
            } else {
                QCOMPARE(UrlEdit(form, n)->text(), QStringLiteral("http://site%1.example/").arg(n));
                QVERIFY(UrlEdit(form, n)->placeholderText().isEmpty());
            }
            // Unread flags are half set, and the rest follow the divisors of TableFile(). In row
            // 9, for example, Type 2 and search are ticked and follow-all is not, as 9 is odd and
            // divisible by 3 but not by 5.
            QCOMPARE(Type2(form, n)->checkState(), raw.contains(Forum(n)) ? Qt::PartiallyChecked
                                                   : n % 2                ? Qt::Checked
                                                                          : Qt::Unchecked);
            QCOMPARE(Search(form, n)->checkState(), raw.contains(Menu(n)) ? Qt::PartiallyChecked
                                                    : n % 3 == 0          ? Qt::Checked
                                                                          : Qt::Unchecked);
            QCOMPARE(Follow(form, n)->checkState(), raw.contains(FollowAll(n)) ? Qt::PartiallyChecked
                                                    : n % 5 == 0               ? Qt::Checked
                                                                               : Qt::Unchecked);
        }

        Click(form, "okButton");
        QVERIFY(!form.isVisible());
        // OK must not report the unread values a second time. It has nothing to change, and the
        // comparison with the original bytes shows that their odd spellings are kept and not
        // written anew as text.
        QCOMPARE(reports.Messages().size(), 1);
        QCOMPARE(ReadFile(path), content);
        QCOMPARE(FolderEntries(path), QStringList{"Quorlin.conf"});
    }

    // Typing into an unread row, or clicking its flag, makes it the user's: OK stores it; every
    // other line, another unread value's included, stays as it was.
    void changingAnUnreadableValueReplacesIt_data()
    {
        QTest::addColumn<Raw>("raw");
        QTest::addColumn<QString>("changed");
        QTest::addColumn<QByteArray>("stored");
        // Three values are unreadable at once and each of the first three cases changes one of
        // them, so the other two show that untouched unread values stay as they were.
        const Raw two{{"URL1", "http://a.example/?x=1,2"}, {"Forum3", "a, b"}, {"Menu2", "@Rect(1 2 3 4)"}};
        QTest::newRow("address typed") << two << "URL1" << QByteArray("http://typed.example/");
        QTest::newRow("type 2 flag clicked") << two << "Forum3" << QByteArray("*");
        QTest::newRow("search flag clicked twice") << two << "Menu2" << QByteArray("\" \"");
        QTest::newRow("follow-all flag clicked")
            << Raw{{"FollowAll6", "@Rect(1 2 3 4)"}} << "FollowAll6" << QByteArray("*");
        QTest::newRow("byte array typed over")
            << Raw{{"URL3", "@ByteArray(http://c.example/)"}} << "URL3" << QByteArray("http://typed.example/");
    }

    void changingAnUnreadableValueReplacesIt()
    {
        QFETCH(Raw, raw);
        QFETCH(QString, changed);
        QFETCH(QByteArray, stored);
        const QString path = NewPath();
        WriteFile(path, TableFile(raw));
        const SettingsStore store(path);
        Settings formSettings(store);
        InputUrlsDialog form(formSettings);
        Reports reports;
        Show(form);
        const int n = changed.mid(changed.indexOf(QRegularExpression(QStringLiteral("[0-9]")))).toInt();
        if (changed.startsWith(QLatin1String("URL"))) {
            UrlEdit(form, n)->setFocus();
            QTest::keyClicks(UrlEdit(form, n), QStringLiteral("http://typed.example/"));
        } else {
            QCheckBox *box = changed.startsWith(QLatin1String("Forum"))       ? Type2(form, n)
                             : changed.startsWith(QLatin1String("FollowAll")) ? Follow(form, n)
                                                                              : Search(form, n);
            // The first click on a half set box has to tick it. When the expected flag is not an
            // asterisk a second click follows and unticks it, which must give a stored blank and
            // not the half state again.
            QTest::mouseClick(box, Qt::LeftButton);
            QCOMPARE(box->checkState(), Qt::Checked);
            if (stored != "*") {
                QTest::mouseClick(box, Qt::LeftButton);
                QCOMPARE(box->checkState(), Qt::Unchecked); // no half state once clicked
            }
        }
        Click(form, "okButton");
        QVERIFY(!form.isVisible());

        // The expected file is the original table with one line replaced. For the typed address
        // that is URL1, while Forum3 and Menu2 keep their raw text, and comparing bytes checks the
        // order of the lines as well.
        Raw expected = raw;
        expected[changed] = stored;
        QCOMPARE(ReadFile(path), TableFile(expected));
        QCOMPARE(FolderEntries(path), QStringList{"Quorlin.conf"});
    }

    // OK stores its values in the lines of the file as they are, in one save: comments, a
    // commented-out address and other sections stay.
    void okKeepsCommentsAndOtherLines()
    {
        const QString path = NewPath();
        const QByteArray before = "# my forums\n; since 2019\n[General]\nURL1=http://a.example/\n"
                                  "# URL2=http://old.example/\nURL2=http://b.example/\n\n[Window]\n"
                                  "geometry=@ByteArray(xyz)\n";
        WriteFile(path, before);
        const SettingsStore store(path);
        Settings formSettings(store);
        InputUrlsDialog form(formSettings);
        Show(form);
        QCOMPARE(UrlEdit(form, 1)->text(), QStringLiteral("http://a.example/"));
        QCOMPARE(UrlEdit(form, 2)->text(), QStringLiteral("http://b.example/"));
        UrlEdit(form, 2)->setText(QStringLiteral("http://new.example/"));
        Search(form, 1)->setChecked(true);
        Click(form, "okButton");
        QVERIFY(!form.isVisible());

        QByteArray added;
        // URL1 and URL2 already have lines, so the first two names are skipped and 58 remain. They
        // are expected at the end of the General section, ahead of the empty line before [Window].
        // Addresses are empty, Menu1 is an asterisk because its box was ticked, and the other
        // flags are quoted blanks.
        for (const QString &name : WriteOrder().mid(2)) {
            const QByteArray value = name.startsWith(QLatin1String("URL")) ? "" : name == Menu(1) ? "*" : "\" \"";
            added += name.toLatin1() + '=' + value + '\n';
        }
        // URL2 changes within its own line. The commented-out line above it looks much the same,
        // so a search for the name alone, without regard to the comment sign, would hit the wrong
        // one.
        QCOMPARE(ReadFile(path), "# my forums\n; since 2019\n[General]\nURL1=http://a.example/\n"
                                 "# URL2=http://old.example/\nURL2=http://new.example/\n"
                                     + added
                                     + "\n[Window]\n"
                                       "geometry=@ByteArray(xyz)\n");
    }

    void refusedStoreKeepsTheDialogOpen()
    {
        const QString path = NewPath();
        QVERIFY(QDir().mkpath(path)); // a directory where the file should be
        Reports reports;
        const SettingsStore store(path);
        Settings formSettings(store);
        InputUrlsDialog form(formSettings);
        Show(form);
        UrlEdit(form, 1)->setText(QStringLiteral("http://a.example/"));
        Click(form, "okButton");
        QCOMPARE(reports.Messages(), QStringList{QStringLiteral("Failed to save the settings to '%1': it is a folder, "
                                                                "not a file")
                                                     .arg(path)});
        // The dialog stays open with the typed address still in it, so the user loses nothing and
        // can try again or cancel.
        QVERIFY(form.isVisible());
        QCOMPARE(UrlEdit(form, 1)->text(), QStringLiteral("http://a.example/"));
    }

    // The disk fills up during the save: OK stores all of the values or none, says why, keeps the
    // dialog open and leaves nothing beside the store.
    void refusedSaveStoresNothing_data()
    {
        QTest::addColumn<bool>("roomForPart"); // room for all but the last byte of the new file
        QTest::newRow("no room at all") << false;
        QTest::newRow("room for all but a byte") << true;
    }

    void refusedSaveStoresNothing()
    {
        if (!FileSizeLimit::Supported)
            QSKIP("needs a file size limit");
        QFETCH(bool, roomForPart);
        const QString path = NewPath();
        const SettingsStore store(path);
        // The old store has 15 short address lines and no flags. The values typed later are longer
        // and add 45 lines, so the new file is sure to be larger than the old one, which the size
        // limit below depends on.
        StringValues old;
        for (int n = 1; n <= SiteRowCount; ++n)
            old.append({Url(n), QStringLiteral("o")});
        store.WriteStrings(old);
        const QByteArray content = ReadFile(path);

        StringValues typed;
        for (const QString &name : WriteOrder())
            typed.append({name, name.startsWith(QLatin1String("URL"))
                                    ? QStringLiteral("http://a-much-longer-address-%1.example/").arg(name)
                                    : QStringLiteral("*")});
        // The same save on a copy tells how large the new file is.
        const QString replay = NewPath();
        QDir().mkpath(QFileInfo(replay).absolutePath());
        QVERIFY(QFile::copy(path, replay));
        SettingsStore(replay).WriteStrings(typed);
        // Two places for the save to fail. With the old file's size as the limit the growth does
        // not fit at all; with the new size less one, everything but the last byte can be written,
        // which catches a save that overlooks an error at its very end.
        const qint64 limit = roomForPart ? QFileInfo(replay).size() - 1 : content.size();

        Settings formSettings(store);
        InputUrlsDialog form(formSettings);
        Show(form);
        for (const auto &[name, value] : typed) {
            const int n = name.mid(name.indexOf(QRegularExpression(QStringLiteral("[0-9]")))).toInt();
            if (name.startsWith(QLatin1String("URL")))
                UrlEdit(form, n)->setText(value);
            else if (name.startsWith(QLatin1String("Forum")))
                Type2(form, n)->setChecked(true);
            else if (name.startsWith(QLatin1String("FollowAll")))
                Follow(form, n)->setChecked(true);
            else
                Search(form, n)->setChecked(true);
        }

        Reports reports;
        {
            // The limit applies to the files this process writes, so the block around it is kept
            // as small as it can be: it ends before the results are read and before the second OK,
            // which must succeed.
            const FileSizeLimit diskFull(limit);
            // The handler is called directly, so no mouse event has to be processed while the
            // limit is in force.
            form.OkClicked();
        }
        QCOMPARE(reports.Messages().size(), 1);
        const QString message = reports.Messages().first();
        QVERIFY2(message.startsWith(QStringLiteral("Failed to save the settings to '%1': ").arg(path)),
                 qPrintable(message));
        // This is the system's own text for exceeding a file size limit. Finding it at the end
        // shows that the real cause reaches the user and not just the fact of the failure.
        QVERIFY2(message.endsWith(QLatin1String(": File too large")), qPrintable(message));
        QVERIFY(form.isVisible());
        QCOMPARE(ReadFile(path), content);
        QCOMPARE(FolderEntries(path), QStringList{"Quorlin.conf"});

        // With room again, the same OK stores all of it.
        Click(form, "okButton");
        QVERIFY(!form.isVisible());
        // The second OK gives the same bytes as the save on the copy. The failed attempt therefore
        // left nothing behind, in the dialog or in the file, that changes a later result.
        QCOMPARE(ReadFile(path), ReadFile(replay));
    }

    // A store file far larger than fifteen rows need: the dialog neither reads nor saves it, and
    // says so at each; the file stays as it was.
    void oversizedStoreIsRefusedByTheDialog()
    {
        const QString path = NewPath();
        const QByteArray content = OversizedContent();
        WriteFile(path, content);
        // The time is noted beside the content, because a save that rewrote the same bytes would
        // not show in the content alone.
        const QDateTime modified = QFileInfo(path).lastModified();
        const SettingsStore store(path);
        Settings formSettings(store);
        InputUrlsDialog form(formSettings);
        Reports reports;
        Show(form);
        QTRY_COMPARE(reports.Messages().size(), 1);
        const QString message = reports.Messages().first();
        QVERIFY2(message.contains(QStringLiteral("'%1'").arg(path)), qPrintable(message));
        QVERIFY2(message.contains(QString::number(SettingsStore::MaxStoreFileBytes)), qPrintable(message));
        for (int n = 1; n <= SiteRowCount; ++n) {
            QCOMPARE(UrlEdit(form, n)->text(), QString());
            // The flags are half set and not blank: the file was not read, so their values are
            // unknown, and a plain empty box would claim that they are unset.
            QCOMPARE(Type2(form, n)->checkState(), Qt::PartiallyChecked);
            QCOMPARE(Search(form, n)->checkState(), Qt::PartiallyChecked);
        }

        UrlEdit(form, 1)->setText(QStringLiteral("http://a.example/"));
        Click(form, "okButton");
        // OK runs into the same limit and reports the same text, so the list holds it twice. An
        // edit in row 1 makes sure that there really is something to save.
        QCOMPARE(reports.Messages(), QStringList({message, message}));
        QVERIFY(form.isVisible());
        Click(form, "cancelButton");
        QVERIFY(!form.isVisible());
        QCOMPARE(ReadFile(path), content);
        QCOMPARE(QFileInfo(path).lastModified(), modified);
        QCOMPARE(FolderEntries(path), QStringList{"Quorlin.conf"});
    }

    // At start the same: one message naming the file and the limit, the window up with an empty
    // table, the file untouched.
    void oversizedStoreAtStartLeavesTheTableEmpty()
    {
        const QString path = NewPath();
        const QByteArray content = OversizedContent();
        WriteFile(path, content);
        // The hook is in place before the session and window are made, since the message is due
        // while they start up and would be missed afterwards.
        Reports reports;
        TestSession session(path);
        MainWindow main(*session);
        QCOMPARE(reports.Messages().size(), 1);
        const QString message = reports.Messages().first();
        QVERIFY2(message.contains(QStringLiteral("'%1'").arg(path)), qPrintable(message));
        QVERIFY2(message.contains(QString::number(SettingsStore::MaxStoreFileBytes)), qPrintable(message));
        QCOMPARE(Child<QComboBox>(main, "deepSiteBox")->count(), 0);
        for (int n = 1; n <= SiteRowCount; ++n) {
            QCOMPARE(session->Controller().Sites().Row(n).address, QString());
            QVERIFY(!session->Controller().Sites().Row(n).search);
            QVERIFY(!session->Controller().Sites().Row(n).forum);
        }
        main.show();
        QVERIFY(QTest::qWaitForWindowExposed(&main));
        QCOMPARE(ReadFile(path), content);
    }

    // What a killed save left beside the store is gone once the program has started.
    void startRemovesWhatAnInterruptedSaveLeft()
    {
        const QString path = NewPath();
        WriteFile(path, TableFile());
        const QDir folder = QFileInfo(path).absoluteDir();
        // The leftover is a folder with a store file inside, so removing it means removing its
        // content too. The other file also begins with the store's name but does not have the
        // .unsaved- part, and it has to stay: a clean-up that went by the common beginning would
        // delete it.
        QVERIFY(folder.mkpath(QStringLiteral("Quorlin.conf.unsaved-Ab12Cd")));
        WriteFile(folder.filePath(QStringLiteral("Quorlin.conf.unsaved-Ab12Cd/Quorlin.conf")), TableFile());
        WriteFile(folder.filePath(QStringLiteral("Quorlin.conf.before-2024")), TableFile());
        TestSession session(path);
        MainWindow main(*session);
        QCOMPARE(FolderEntries(path), QStringList({"Quorlin.conf", "Quorlin.conf.before-2024"}));
        QCOMPARE(Child<QComboBox>(main, "deepSiteBox")->count(), SiteRowCount);
    }

    void mainWindowReloadsAfterOk()
    {
        const QString path = NewPath();
        const SettingsStore store(path);
        store.WriteString(Url(1), QStringLiteral("http://old.example/"));
        TestSession session(store.Location());
        MainWindow main(*session);
        // The dialog has the window as its parent but lives on the stack. Declared after the
        // window, it is destroyed first and leaves the parent's list of children, so the window
        // does not delete it again. It also works on the session's own settings, as the window
        // does.
        InputUrlsDialog dialog(session->UserSettings(), &main);
        main.SetDialogs(nullptr, &dialog);
        auto *deep = Child<QComboBox>(main, "deepSiteBox");
        QCOMPARE(deep->count(), 1);

        WhileModal(main, [](InputUrlsDialog &form) {
            UrlEdit(form, 1)->clear();
            UrlEdit(form, 3)->setText(QStringLiteral("  http://c.example/  "));
            Type2(form, 5)->setChecked(true); // no address in row 5
            UrlEdit(form, 12)->setText(QStringLiteral("http://l.example/"));
            Type2(form, 12)->setChecked(true);
            Follow(form, 12)->setChecked(true);
            Search(form, 12)->setChecked(true);
            Click(form, "okButton");
        });

        // The flag of row 5 is stored though the row has no address. The list in the window has
        // two entries all the same, for rows 3 and 12, because a row without an address is not
        // offered there.
        QCOMPARE(store.ReadString(Forum(5)), QStringLiteral("*"));
        QCOMPARE(deep->count(), 2);
        QCOMPARE(deep->itemText(0), QStringLiteral("  http://c.example/  "));
        QCOMPARE(deep->itemText(1), QStringLiteral("http://l.example/"));
        QCOMPARE(deep->currentIndex(), 0);
        // The data of a list entry carries the Type 2 flag of its row: false for row 3 and true
        // for row 12. The entries are numbered by their place in the list, so entry 1 is row 12
        // and not row 1.
        QCOMPARE(deep->itemData(0).toBool(), false);
        QCOMPARE(deep->itemData(1).toBool(), true);
        QCOMPARE(session->Controller().Sites().Row(1).address, QString());
        QVERIFY(session->Controller().Sites().Row(5).forum);
        QVERIFY(session->Controller().Sites().Row(12).search);
        QVERIFY(session->Controller().Sites().Row(12).followAllLinks);
        QVERIFY(!session->Controller().Sites().Row(3).followAllLinks);
        QVERIFY(!session->Controller().Sites().Row(3).search);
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
        store.WriteString(Url(1), QStringLiteral("http://a.example/"));
        store.WriteString(Url(2), QStringLiteral("http://b.example/"));
        TestSession session(store.Location());
        MainWindow main(*session);
        InputUrlsDialog dialog(session->UserSettings(), &main);
        main.SetDialogs(nullptr, &dialog);
        auto *deep = Child<QComboBox>(main, "deepSiteBox");
        // The second entry is chosen so that the check for index 0 further down has a meaning: the
        // reload has to set the choice back to the first entry.
        deep->setCurrentIndex(1);
        // Changed behind the window's back: only a reload shows it.
        store.WriteString(Url(4), QStringLiteral("http://d.example/"));
        store.WriteString(Forum(4), QStringLiteral("*"));

        WhileModal(main, [closeBox](InputUrlsDialog &form) {
            UrlEdit(form, 1)->setText(QStringLiteral("http://abandoned.example/"));
            if (closeBox)
                form.close();
            else
                Click(form, "cancelButton");
        });

        QCOMPARE(store.ReadString(Url(1)), QStringLiteral("http://a.example/"));
        // Rows 1, 2 and 4 have addresses, which makes three entries. The third comes from the
        // values written behind the window's back, so the window reads the store again after
        // Cancel too, while the abandoned text of row 1 appears nowhere.
        QCOMPARE(deep->count(), 3);
        QCOMPARE(deep->itemText(0), QStringLiteral("http://a.example/"));
        QCOMPARE(deep->itemText(2), QStringLiteral("http://d.example/"));
        QCOMPARE(deep->currentIndex(), 0);
        QVERIFY(deep->itemData(2).toBool());
    }
};

// The class with Q_OBJECT is declared in a source file, so the code moc generates for it has to be
// included here, after the class. QtTest finds the test slots through that code.
QUORLIN_TEST_MAIN(TestInputUrlsDialog)
#include "test_input_urls_dialog.moc"
