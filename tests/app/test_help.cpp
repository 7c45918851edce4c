/*
 * Checks the help from the key press down to the files it opens: F1 and the Help action in the
 * main window, the choice of a page for a topic, the fallback to the compiled help file, and the
 * contents of both forms of the guide. Hooks put in place before each test catch what would be
 * opened or reported, so the tests compare lists of targets and messages and no browser starts.
 * The pages and the help file are read from the folder of the test executable, so the build must
 * have put them there first. GuidePages is the list that both the loose pages and the compiled
 * file are held against.
 */
#include "app/help.h"
#include "app/main_window.h"
#include "tests/support/temp_stores.h"
#include "tests/support/test_main.h"
#include "tests/support/test_session.h"
#include "ui/error_report.h"
#include "ui/system_opener.h"

#include <QAction>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMenuBar>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QUrl>

#include <chm_lib.h>

#include <memory>

using namespace quorlin;

// Lets a HelpTopic travel through a test data column. The macro has to stand outside any
// namespace, hence the qualified name.
Q_DECLARE_METATYPE(quorlin::HelpTopic)

namespace {

// The help file that the build puts beside the executables, the tests among them.
QString BuiltHelpFile()
{
    return QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("Quorlin.chm"));
}

// A help page as the build copies it there.
QString BuiltHelpPage(const QString &name)
{
    return QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("help/") + name);
}

// The guide's pages with their titles, in the order of the contents.
const QList<QPair<QString, QString>> &GuidePages()
{
    // The order counts, because compiledHelpFile compares the whole list with the contents of the
    // compiled file. Each title must also equal the page's h1 heading, so a page that is added,
    // moved or renamed needs the same change here. The list is built once, and the returned
    // reference stays valid.
    static const QList<QPair<QString, QString>> guide = {
        {"Welcome to Quorlin", "index.htm"},
        {"Entering keywords", "keywords.htm"},
        {"The site list and the Input URLs dialog", "sites.htm"},
        {"Type 2 forums", "forums.htm"},
        {"The quick search", "quick_search.htm"},
        {"The deep search", "deep_search.htm"},
        {"Opening results", "results.htm"},
        {"Watches and the command line", "watches.htm"},
        {"Where the settings live", "settings.htm"},
        {"Branding a copy", "branding.htm"},
    };
    return guide;
}

// Captures the target of a link to another page. A target with a colon, such as one with a scheme,
// or with a # does not match, since the closing quote must follow the captured text: "sites.htm"
// is captured, "sites.htm#top" is passed over.
QRegularExpression HelpPageLink()
{
    return QRegularExpression(QStringLiteral("href=\"([^\"#:]+)\""));
}

// The deleter that lets a unique_ptr own an open archive. It is not called for a null pointer, so
// a failed chm_open needs no special care.
struct ChmCloser
{
    void operator()(chmFile *file) const { chm_close(file); }
};
using Chm = std::unique_ptr<chmFile, ChmCloser>;

// One file of the archive; a null array when it is not there.
QByteArray ReadChmObject(chmFile *chm, const QString &path)
{
    // Paths inside the archive are absolute, such as "/toc.hhc". Resolving fills in the unit,
    // whose length then sizes the buffer.
    chmUnitInfo unit{};
    if (chm_resolve_object(chm, path.toUtf8().constData(), &unit) != CHM_RESOLVE_SUCCESS)
        return {};
    QByteArray data(static_cast<qsizetype>(unit.length), Qt::Uninitialized);
    const LONGINT64 read = chm_retrieve_object(chm, &unit, reinterpret_cast<unsigned char *>(data.data()), 0,
                                               static_cast<LONGINT64>(unit.length));
    // Cuts the uninitialized buffer to the bytes that were really read.
    data.resize(static_cast<qsizetype>(read));
    // Callers tell a missing object from an empty one with isNull, so an object of no bytes must
    // come back empty but not null.
    if (data.isNull())
        data = QByteArray("");
    return data;
}

// The (Name, Local) pairs of a contents or index file, in order.
QList<QPair<QString, QString>> SitemapEntries(const QByteArray &sitemap)
{
    // An entry counts only when its Local parameter follows its Name with nothing but white space
    // between them; a heading with a name and no page is skipped. The case of the tags does not
    // matter, but the captured values are kept as written.
    static const QRegularExpression entry(
        QStringLiteral("<param name=\"Name\" value=\"([^\"]*)\">\\s*<param name=\"Local\" value=\"([^\"]*)\">"),
        QRegularExpression::CaseInsensitiveOption);
    QList<QPair<QString, QString>> entries;
    // The null array of a missing object gives no entries here, so the callers' comparisons with
    // the guide fail.
    for (auto it = entry.globalMatch(QString::fromUtf8(sitemap)); it.hasNext();) {
        const auto match = it.next();
        entries.append({match.captured(1), match.captured(2)});
    }
    return entries;
}

} // namespace

// Each test shows or calls the real code and then compares m_opened, the targets in the order they
// were opened, and m_reports, the messages the user would have seen.
class TestHelp : public QObject
{
    Q_OBJECT

private:
    TempStores m_stores;
    QList<QUrl> m_opened;
    QStringList m_reports;

    SettingsStore NewStore() { return m_stores.New(); }

private Q_SLOTS:
    void init()
    {
        // Runs before every data row as well as every plain test, so the lists hold only what the
        // current row caused.
        m_opened.clear();
        m_reports.clear();
        SetOpenerHook([this](const QUrl &target) { m_opened.append(target); });
        SetErrorReportHook([this](const QString &message) { m_reports.append(message); });
    }

    void cleanup()
    {
        // The hooks capture this object, so they are taken out again after each test.
        SetOpenerHook({});
        SetErrorReportHook({});
    }

    // Keys go through the window, as the keyboard's would: to the focus widget, then on to its
    // parents when it ignores them.
    void f1_data()
    {
        QTest::addColumn<QString>("focus"); // empty: the main window itself, no control focused
        QTest::addColumn<Qt::KeyboardModifiers>("modifiers");
        QTest::addColumn<QString>("page"); // empty: F1 opens nothing there

        const std::pair<const char *, const char *> answering[] = {{"keywordsEdit", "keywords.htm"},
                                                                   {"searchButton", "quick_search.htm"},
                                                                   {"", "index.htm"},
                                                                   {"deepSearchButton", "deep_search.htm"},
                                                                   {"stopButton", "quick_search.htm"},
                                                                   {"nextButton", "quick_search.htm"},
                                                                   {"deepSiteBox", "deep_search.htm"},
                                                                   {"resultList", "results.htm"}};
        // The empty name stands for the window itself; it gets a readable row name, while the
        // column stays empty for f1 to act on.
        for (const auto &[name, page] : answering)
            QTest::newRow(*name ? name : "main window") << QString::fromLatin1(name) << Qt::KeyboardModifiers() << page;
        // Modifiers held with F1 change nothing: a control that has help opens the same page, and
        // the two without help below stay silent.
        QTest::newRow("shift in search text")
            << "keywordsEdit" << Qt::KeyboardModifiers(Qt::ShiftModifier) << "keywords.htm";
        QTest::newRow("ctrl on search") << "searchButton" << Qt::KeyboardModifiers(Qt::ControlModifier)
                                        << "quick_search.htm";
        QTest::newRow("alt in results") << "resultList" << Qt::KeyboardModifiers(Qt::AltModifier) << "results.htm";
        QTest::newRow("ctrl+shift on main window")
            << "" << Qt::KeyboardModifiers(Qt::ControlModifier | Qt::ShiftModifier) << "index.htm";
        QTest::newRow("and/or") << "combinatorBox" << Qt::KeyboardModifiers() << "";
        QTest::newRow("exit") << "exitButton" << Qt::KeyboardModifiers() << "";
        QTest::newRow("shift in and/or") << "combinatorBox" << Qt::KeyboardModifiers(Qt::ShiftModifier) << "";
        QTest::newRow("ctrl on exit") << "exitButton" << Qt::KeyboardModifiers(Qt::ControlModifier) << "";
    }

    void f1()
    {
        QFETCH(QString, focus);
        QFETCH(Qt::KeyboardModifiers, modifiers);
        QFETCH(QString, page);
        // Checks first that the expected page was built, so that a missing file is reported by its
        // name and not as a wrong target.
        QVERIFY2(page.isEmpty() || QFile::exists(BuiltHelpPage(page)), qPrintable(BuiltHelpPage(page)));

        TestSession session;
        MainWindow form(*session);
        form.show();
        form.activateWindow();
        // The keys are sent to the window and find their way by its focus, so it has to be active
        // before the focus is set.
        QVERIFY(QTest::qWaitForWindowActive(&form));
        // The disabled buttons take the focus only while a search runs.
        for (auto *button : form.findChildren<QWidget *>())
            button->setEnabled(true);
        if (focus.isEmpty()) {
            // Showing the window may have given a control the focus, and F1 would then answer for
            // that control.
            if (QWidget *current = form.focusWidget())
                current->clearFocus();
            QCOMPARE(form.focusWidget(), nullptr);
        } else {
            auto *target = form.findChild<QWidget *>(focus);
            QVERIFY(target);
            target->setFocus(Qt::OtherFocusReason);
            QCOMPARE(form.focusWidget(), target);
        }

        // A held key: one press, then automatic repeats, then the release.
        const int presses = 3;
        // The last argument marks automatic repeats: false for i = 0, true for 1 and 2. Each of
        // the three presses is expected to open the page.
        for (int i = 0; i < presses; ++i)
            QTest::simulateEvent(form.windowHandle(), true, Qt::Key_F1, modifiers, QString(), i > 0);
        // The release must add nothing: the expected list has one entry for each press.
        QTest::simulateEvent(form.windowHandle(), false, Qt::Key_F1, modifiers, QString(), false);

        // With a page the list holds its address three times; with an empty page it has no
        // entries, whatever address the second argument would give.
        const QList<QUrl> expected(page.isEmpty() ? 0 : presses, QUrl::fromLocalFile(BuiltHelpPage(page)));
        QCOMPARE(m_opened, expected);
        QCOMPARE(m_reports, QStringList());
    }

    // Keys near F1 in meaning or place, among them the keyboard's own Help key, must leave the
    // opener alone.
    void otherKeysDoNotOpenHelp()
    {
        TestSession session;
        MainWindow form(*session);
        form.show();
        form.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&form));
        QTest::keyClick(form.windowHandle(), Qt::Key_F2);
        QTest::keyClick(form.windowHandle(), Qt::Key_F12, Qt::ShiftModifier);
        QTest::keyClick(form.windowHandle(), Qt::Key_Help);
        QCOMPARE(m_opened, QList<QUrl>());
    }

    void helpMenu()
    {
        TestSession session;
        MainWindow form(*session);
        form.show();
        form.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&form));
        QAction *help = form.findChild<QAction *>(QStringLiteral("helpAction"));
        QVERIFY(help);
        help->trigger();
        // Its access key as well.
        QTest::keyClick(form.windowHandle(), Qt::Key_H, Qt::AltModifier);
        // One entry comes from triggering the action and one from Alt+H, both on the welcome page.
        QCOMPARE(m_opened, QList<QUrl>(2, QUrl::fromLocalFile(BuiltHelpPage(QStringLiteral("index.htm")))));
    }

    // Every page of the guide is copied beside the executables, as the source has it, and its links
    // lead to pages that are there too: a browser shows the guide without the help file.
    void builtPagesAreTheGuide()
    {
        // The build defines the macro as a string literal with the folder of the guide's sources.
        const QDir source(QStringLiteral(QUORLIN_HELP_SOURCES));
        for (const auto &[title, page] : GuidePages()) {
            QFile built(BuiltHelpPage(page));
            QVERIFY2(built.open(QIODevice::ReadOnly), qPrintable(built.fileName()));
            QFile original(source.filePath(page));
            QVERIFY2(original.open(QIODevice::ReadOnly), qPrintable(original.fileName()));
            const QByteArray text = built.readAll();
            // Both files are opened without text mode, so this compares them byte for byte, line
            // ends included.
            QCOMPARE(text, original.readAll());
            QVERIFY2(text.contains(QStringLiteral("<h1>%1</h1>").arg(title).toUtf8()), qPrintable(page));
            for (auto it = HelpPageLink().globalMatch(QString::fromUtf8(text)); it.hasNext();) {
                // Targets are looked up in the same flat folder as the page that links to them.
                const QString target = it.next().captured(1);
                QVERIFY2(QFile::exists(BuiltHelpPage(target)),
                         qPrintable(page + QStringLiteral(" links to ") + target));
            }
        }
    }

    // Each topic has its page in the folder beside the executable, and that page is what opens.
    void topicPages_data()
    {
        QTest::addColumn<HelpTopic>("topic");
        QTest::addColumn<QString>("page");
        QTest::newRow("welcome") << HelpTopic::Welcome << "index.htm";
        QTest::newRow("keywords") << HelpTopic::Keywords << "keywords.htm";
        QTest::newRow("quick search") << HelpTopic::QuickSearch << "quick_search.htm";
        QTest::newRow("deep search") << HelpTopic::DeepSearch << "deep_search.htm";
        QTest::newRow("results") << HelpTopic::Results << "results.htm";
    }

    void topicPages()
    {
        QFETCH(HelpTopic, topic);
        QFETCH(QString, page);
        const QString directory = QCoreApplication::applicationDirPath();
        // The page is returned as an absolute path, so the expected one is made absolute in the
        // same way.
        QCOMPARE(FindHelpPage(directory, topic), QFileInfo(BuiltHelpPage(page)).absoluteFilePath());
        // The directory is passed in, which lets the tests below point the same call at temporary
        // folders.
        OpenHelp(nullptr, topic, directory);
        QCOMPARE(m_opened, QList<QUrl>{QUrl::fromLocalFile(BuiltHelpPage(page))});
        QCOMPARE(m_reports, QStringList());
    }

    // Help that cannot be shown says why, naming the file.
    void failuresAreSaid_data()
    {
        QTest::addColumn<bool>("pages");
        QTest::addColumn<bool>("desktopOpens");
        QTest::addColumn<QString>("said");
        // With nothing to open, the opener is not called, so its answer of true has no effect in
        // this row.
        QTest::newRow("nothing installed") << false << true << "The help is not installed: there is no %1 and no %2.";
        QTest::newRow("no program for the page")
            << true << false << "No program on this computer opened the help page %1. Open it in a web browser.";
    }

    void failuresAreSaid()
    {
        QFETCH(bool, pages);
        QFETCH(bool, desktopOpens);
        QFETCH(QString, said);
        QTemporaryDir root;
        const QString page = root.filePath(QStringLiteral("help/results.htm"));
        if (pages) {
            // An empty file will do, because it only has to exist for the page to be chosen.
            QVERIFY(QDir(root.path()).mkdir(QStringLiteral("help")));
            QFile file(page);
            QVERIFY(file.open(QIODevice::WriteOnly));
        }
        // Unlike the hook from init, this one also answers whether the opening worked; false plays
        // a desktop that has no program for the page.
        SetCheckedOpenerHook([this, desktopOpens](const QUrl &target) {
            m_opened.append(target);
            return desktopOpens;
        });
        OpenHelp(nullptr, HelpTopic::Results, root.path());
        // The page is tried once even when the desktop then refuses it, so the failed attempt is
        // in the list too.
        QCOMPARE(m_opened, pages ? QList<QUrl>{QUrl::fromLocalFile(page)} : QList<QUrl>());
        // Both values are filled in by one call, so a % sign in the temporary path is not taken
        // for a place to fill. The second row's text has no %2 and names the page alone.
        QCOMPARE(m_reports, QStringList{said.arg(QDir::toNativeSeparators(page), QStringLiteral("Quorlin.chm"))});
    }

    // Without the pages the help file stands in. The directory has capitals, as an executable's
    // directory may: it is used as it is, never lower-cased, on a file system that minds case.
    void helpFileLookup_data()
    {
        QTest::addColumn<QString>("directory");
        QTest::addColumn<QStringList>("entries"); // a trailing "/" makes a directory
        QTest::addColumn<QString>("found");

        QTest::newRow("exact name") << "Home/User/Apps" << QStringList{"Quorlin.chm", "quorlin"} << "Quorlin.chm";
        // A name in another case is accepted and returned as it is spelled on disk, not as the
        // program would write it.
        QTest::newRow("lower-case name") << "Apps" << QStringList{"quorlin.chm"} << "quorlin.chm";
        QTest::newRow("upper-case name") << "Apps" << QStringList{"QUORLIN.CHM"} << "QUORLIN.CHM";
        // The spelling "Quorlin.chm" is preferred whatever its place in the list. The row needs a
        // file system that minds case, or the three names would be one file.
        QTest::newRow("exact name wins") << "Apps" << QStringList{"QUORLIN.CHM", "Quorlin.chm", "quorlin.chm"}
                                         << "Quorlin.chm";
        // Names that only begin alike, or have another ending, are not taken for the help file.
        QTest::newRow("missing") << "Apps" << QStringList{"Quorlin.chm.old", "Quorlin.hlp", "Quorlin"} << "";
        // A directory does not count, even with the exact name.
        QTest::newRow("directory of that name") << "Apps" << QStringList{"Quorlin.chm/"} << "";
        QTest::newRow("empty directory") << "Apps" << QStringList{} << "";
        QTest::newRow("no such directory") << "Gone" << QStringList{} << "";
    }

    void helpFileLookup()
    {
        QFETCH(QString, directory);
        QFETCH(QStringList, entries);
        QFETCH(QString, found);

        QTemporaryDir root;
        const QString dir = root.filePath(directory);
        // "Gone" is the one directory that is not created, so its row tests a path that does not
        // exist.
        if (directory != QLatin1String("Gone"))
            QVERIFY(QDir().mkpath(dir));
        for (const QString &entry : entries) {
            if (entry.endsWith(QLatin1Char('/'))) {
                // Drops the trailing slash: "Quorlin.chm/" makes a directory named "Quorlin.chm".
                QVERIFY(QDir(dir).mkdir(entry.chopped(1)));
            } else {
                QFile file(QDir(dir).filePath(entry));
                QVERIFY(file.open(QIODevice::WriteOnly));
                file.write(entry.toUtf8());
            }
        }

        QCOMPARE(FindHelpFile(dir), found.isEmpty() ? QString() : QDir(dir).filePath(found));
        // No row creates a "help" folder, so OpenHelp finds no page and has to turn to the help
        // file.
        OpenHelp(nullptr, HelpTopic::Welcome, dir);
        const QList<QUrl> expected =
            found.isEmpty() ? QList<QUrl>() : QList<QUrl>{QUrl::fromLocalFile(QDir(dir).filePath(found))};
        QCOMPARE(m_opened, expected);
        // Exactly one of the two happens: the file is opened without a message, or nothing is
        // opened and one message says so.
        QCOMPARE(m_reports.size(), found.isEmpty() ? 1 : 0);
    }

    // Reads the compiled file back: the contents list the guide's pages, in order, and every page,
    // every index entry and every link between pages resolves inside the file.
    void compiledHelpFile()
    {
        Chm chm(chm_open(QFile::encodeName(BuiltHelpFile()).constData()));
        QVERIFY2(chm, qPrintable(BuiltHelpFile()));

        const QList<QPair<QString, QString>> &guide = GuidePages();
        // Compared as whole lists, so a missing, extra, renamed or misplaced entry in the contents
        // fails.
        QCOMPARE(SitemapEntries(ReadChmObject(chm.get(), QStringLiteral("/toc.hhc"))), guide);

        const QRegularExpression link = HelpPageLink();
        for (const auto &[title, page] : guide) {
            // Inside the archive the pages lie at the root, "/index.htm" for instance, and not
            // under "help/" as on disk.
            const QString text = QString::fromUtf8(ReadChmObject(chm.get(), QLatin1Char('/') + page));
            QVERIFY2(text.contains(QStringLiteral("<h1>%1</h1>").arg(title)), qPrintable(page));
            for (auto it = link.globalMatch(text); it.hasNext();) {
                const QString target = it.next().captured(1);
                QVERIFY2(!ReadChmObject(chm.get(), QLatin1Char('/') + target).isNull(),
                         qPrintable(page + QStringLiteral(" links to missing ") + target));
            }
        }

        const auto index = SitemapEntries(ReadChmObject(chm.get(), QStringLiteral("/index.hhk")));
        // Fewer index entries than pages means that the index was not read or is cut short;
        // without this check the loop below would pass on an empty list.
        QVERIFY(index.size() >= guide.size());
        for (const auto &[keyword, page] : index)
            QVERIFY2(!ReadChmObject(chm.get(), QLatin1Char('/') + page).isNull(), qPrintable(keyword));
        // These entries must be in the index in exactly this spelling, as the comparison covers
        // the whole name and minds case.
        for (const char *keyword :
             {"F1", "Keywords", "Type 2 forum", "Whole-word rule", "Quorlin.conf", "quorlin-brand", "Watches"})
            QVERIFY2(std::any_of(index.cbegin(), index.cend(),
                                 [keyword](const auto &entry) { return entry.first == QLatin1String(keyword); }),
                     keyword);
    }
};

// The moc output for the Q_OBJECT class above is included last, since it needs the full class
// definition.
QUORLIN_TEST_MAIN(TestHelp)
#include "test_help.moc"
