/*
 * Checks that the desktop entry for starting at login gives a launcher back exactly the program
 * path and the --tray argument, that an entry turned off by other means is seen as off, and that
 * failures come back as text. Before each data row a fresh temporary folder becomes
 * XDG_CONFIG_HOME, so the entries are written there and not among the user's own settings. The
 * written entry is judged twice: by desktop-file-validate, and by a small parser that undoes
 * string escapes, quoting and field codes in that order.
 */
#include "desktop/app_icon.h"
#include "desktop/autostart.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <optional>

using namespace quorlin;

namespace {

// The arguments of an Exec value as a launcher reads them: the string escapes of the entry first,
// then the quoting, then the field codes (only "%%" is expected here). None when the value breaks
// the rules.
std::optional<QStringList> ParseExec(const QString &value)
{
    // Each layer halves the backslashes. A path with one backslash has four in the file: this pass
    // leaves two, and the quoting pass below leaves one.
    QString unescaped;
    for (qsizetype i = 0; i < value.size(); ++i) {
        if (value[i] != u'\\') {
            unescaped += value[i];
            continue;
        }
        // Steps onto the character after the backslash; a backslash at the very end escapes
        // nothing and makes the value invalid.
        if (++i == value.size())
            return std::nullopt;
        const QChar c = value[i];
        if (c == u's')
            unescaped += u' ';
        else if (c == u'n')
            unescaped += u'\n';
        else if (c == u't')
            unescaped += u'\t';
        else if (c == u'r')
            unescaped += u'\r';
        else if (c == u'\\')
            unescaped += u'\\';
        else
            return std::nullopt;
    }

    // None of these may stand outside quotes. The double quote is in the set too, but the branch
    // before this test has already dealt with it.
    const QString reserved = QStringLiteral("\t\n\"'\\><~|&;$*?#`()");
    QStringList arguments;
    QString current;
    // Kept apart from the text itself, so that an empty pair of quotes counts as an argument while
    // a run of spaces adds none.
    bool inArgument = false;
    for (qsizetype i = 0; i < unescaped.size(); ++i) {
        const QChar c = unescaped[i];
        if (c == u' ') {
            if (inArgument)
                arguments.append(current);
            current.clear();
            inArgument = false;
        } else if (c == u'"') {
            if (inArgument)
                return std::nullopt; // a quote opens only a whole argument
            inArgument = true;
            // The inner loop moves the same index and leaves it on the closing quote, which the
            // outer loop then steps over.
            for (++i;; ++i) {
                if (i == unescaped.size())
                    return std::nullopt;
                const QChar q = unescaped[i];
                if (q == u'"')
                    break;
                if (q == u'\\') {
                    // Within quotes a backslash may stand only before a double quote, a backtick,
                    // a dollar sign or another backslash.
                    if (++i == unescaped.size() || !QStringLiteral("\"`$\\").contains(unescaped[i]))
                        return std::nullopt;
                    current += unescaped[i];
                } else {
                    current += q;
                }
            }
            // A closing quote must end the argument, so a space or the end of the value has to
            // follow; text glued to the quote is refused.
            if (i + 1 < unescaped.size() && unescaped[i + 1] != u' ')
                return std::nullopt;
        } else if (reserved.contains(c)) {
            return std::nullopt;
        } else {
            inArgument = true;
            current += c;
        }
    }
    // The last argument has no space after it to close it in the loop.
    if (inArgument)
        arguments.append(current);

    // Field codes come last, on the finished arguments: 100%% becomes 100%, while a single percent
    // sign, as in %f, makes the whole value invalid.
    for (QString &argument : arguments) {
        QString decoded;
        for (qsizetype i = 0; i < argument.size(); ++i) {
            if (argument[i] == u'%') {
                if (++i == argument.size() || argument[i] != u'%')
                    return std::nullopt;
            }
            decoded += argument[i];
        }
        argument = decoded;
    }
    return arguments;
}

// The value of a key in the entry's [Desktop Entry] group, as written.
QString EntryValue(const QString &path, const QString &key)
{
    QFile file(path);
    // Trouble comes back as text in parentheses instead of a value, so that a failed comparison
    // shows what went wrong.
    if (!file.open(QIODevice::ReadOnly))
        return QStringLiteral("(unreadable)");
    const QStringList lines = QString::fromUtf8(file.readAll()).split(u'\n');
    // The first line that starts with the key and an equals sign wins. What follows comes back
    // with its escapes, for ParseExec to undo.
    for (const QString &line : lines)
        if (line.startsWith(key + u'='))
            return line.mid(key.size() + 1);
    return QStringLiteral("(missing)");
}

void Write(const QString &path, const QByteArray &bytes)
{
    // QFile creates the file but not the folders above it.
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    QCOMPARE(file.write(bytes), bytes.size());
}

} // namespace

class TestAutostart : public QObject
{
    Q_OBJECT

private:
    // Optional, so that init can make a new folder for each data row and cleanup can drop it;
    // destroying a QTemporaryDir deletes its folder.
    std::optional<QTemporaryDir> m_config;

private Q_SLOTS:
    void init();
    void cleanup();

    void entryStartsTheProgramInTheTray_data();
    void entryStartsTheProgramInTheTray();
    void turnedOffEntryDoesNotStart_data();
    void turnedOffEntryDoesNotStart();
    void failuresSayWhy_data();
    void failuresSayWhy();
};

// Qt Test calls this before each data row. The variable must be set here, before a test asks for
// the entry's path or changes the entry.
void TestAutostart::init()
{
    m_config.emplace();
    QVERIFY(m_config->isValid());
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(m_config->path()));
}

// Runs after a failed row too. The variable keeps naming the deleted folder until the next init
// sets it again.
void TestAutostart::cleanup()
{
    m_config.reset();
}

void TestAutostart::entryStartsTheProgramInTheTray_data()
{
    QTest::addColumn<QString>("program");

    QTest::newRow("plain") << QStringLiteral("/usr/bin/quorlin");
    QTest::newRow("spaces") << QStringLiteral("/opt/My Programs/quorlin app");
    QTest::newRow("double quote") << QStringLiteral("/opt/say \"hi\"/quorlin");
    QTest::newRow("single quote") << QStringLiteral("/home/o'neil/bin/quorlin");
    QTest::newRow("backslash") << QStringLiteral("/opt/back\\slash/quorlin");
    // Three backslashes in the path, two of them in a row, so twelve in the file; losing one at
    // either layer changes the path.
    QTest::newRow("two backslashes") << QStringLiteral("/opt/a\\\\b\\/quorlin");
    QTest::newRow("dollar") << QStringLiteral("/opt/$HOME/quorlin");
    QTest::newRow("backtick") << QStringLiteral("/opt/`id`/quorlin");
    QTest::newRow("percent") << QStringLiteral("/opt/100%/quorlin");
    // Each percent sign has to be doubled in the file, or a launcher would put a file or an
    // address in place of %f and %u.
    QTest::newRow("field code look-alike") << QStringLiteral("/opt/a%f/%u/quorlin");
    QTest::newRow("shell characters") << QStringLiteral("/opt/a;b|c&d<e>f*g?h#i(j)~k/quorlin");
    QTest::newRow("equals and unicode") << QStringLiteral("/opt/a=b/Prögramme/quorlin");
    QTest::newRow("everything") << QStringLiteral("/home/o'neil/$X/`y`/a\\b \"c\"/100%/quorlin");
}

void TestAutostart::entryStartsTheProgramInTheTray()
{
    QFETCH(QString, program);
    const QString path = m_config->filePath(QStringLiteral("autostart/%1.desktop").arg(QuorlinDesktopEntryName()));
    // The expected path is put together here from the temporary folder, which also shows that the
    // entry would not land elsewhere.
    QCOMPARE(AutostartEntryPath(), path);
    QVERIFY(!StartsAtLogin());

    // The result is an optional error text: no value means success, which is why the checks below
    // negate it.
    const auto error = SetStartAtLogin(true, program);
    QVERIFY2(!error, qPrintable(error.value_or(QString())));
    QVERIFY(QFile::exists(path));
    QVERIFY(StartsAtLogin());

    QProcess validate;
    validate.start(QStringLiteral("desktop-file-validate"), {path});
    // Also false when the tool cannot be started, so this test needs desktop-file-validate
    // installed.
    QVERIFY(validate.waitForFinished(30000));
    const QString said = QString::fromUtf8(validate.readAllStandardOutput() + validate.readAllStandardError());
    // Anything the tool prints fails the row, even with exit code 0, so mere hints count as well.
    QVERIFY2(validate.exitStatus() == QProcess::NormalExit && validate.exitCode() == 0 && said.isEmpty(),
             qPrintable(said));

    const QString exec = EntryValue(path, QStringLiteral("Exec"));
    const auto arguments = ParseExec(exec);
    QVERIFY2(arguments, qPrintable(exec));
    // Exactly two arguments: the path stays in one piece even with spaces or quotes in it.
    QCOMPARE(*arguments, (QStringList{program, QStringLiteral("--tray")}));
    QCOMPARE(EntryValue(path, QStringLiteral("Icon")), QuorlinDesktopEntryName());

    // Turned on again, it is rewritten, not duplicated; turned off twice, the second finds nothing.
    QVERIFY(!SetStartAtLogin(true, program));
    // Hidden files are counted too, so a temporary file left behind would also show.
    QCOMPARE(QDir(m_config->filePath(QStringLiteral("autostart"))).entryList(QDir::Files | QDir::Hidden).size(), 1);
    QVERIFY(!SetStartAtLogin(false, program));
    QVERIFY(!QFile::exists(path));
    QVERIFY(!StartsAtLogin());
    QVERIFY(!SetStartAtLogin(false, program));
}

void TestAutostart::turnedOffEntryDoesNotStart_data()
{
    QTest::addColumn<QByteArray>("entry");
    QTest::addColumn<bool>("starts");

    // The rows add their lines after this head, so these belong to the [Desktop Entry] group
    // unless a row opens another group first.
    const QByteArray head = "[Desktop Entry]\nType=Application\nName=Quorlin\nExec=quorlin --tray\n";
    QTest::newRow("on") << head + "X-GNOME-Autostart-enabled=true\n" << true;
    QTest::newRow("hidden") << head + "Hidden=true\n" << false;
    QTest::newRow("hidden false") << head + "Hidden=false\n" << true;
    QTest::newRow("turned off by the session") << head + "X-GNOME-Autostart-enabled=false\n" << false;
    // Hidden stands under another group here and must not turn the entry off.
    QTest::newRow("off in another group") << head + "[Desktop Action x]\nHidden=true\n" << true;
}

void TestAutostart::turnedOffEntryDoesNotStart()
{
    QFETCH(QByteArray, entry);
    QFETCH(bool, starts);
    // Write also makes the autostart folder, which the fresh configuration folder does not have
    // yet.
    Write(AutostartEntryPath(), entry);
    QCOMPARE(StartsAtLogin(), starts);
    // Turning it on makes it start whatever the user's session had said.
    QVERIFY(!SetStartAtLogin(true, QStringLiteral("/usr/bin/quorlin")));
    QVERIFY(StartsAtLogin());
}

void TestAutostart::failuresSayWhy_data()
{
    QTest::addColumn<QString>("blocker"); // a file, or with a trailing slash a folder, in the way
    QTest::addColumn<bool>("on");

    // Permissions would not stop root; files in the way stop everyone.
    QTest::newRow("config folder is a file") << QString() << true;
    QTest::newRow("autostart folder is a file") << QStringLiteral("autostart") << true;
    // The test puts the entry's name in place of %1. A file cannot be written where a folder has
    // that name.
    QTest::newRow("a folder where the entry goes") << QStringLiteral("autostart/%1.desktop/") << true;
    QTest::newRow("a folder to remove") << QStringLiteral("autostart/%1.desktop/") << false;
}

void TestAutostart::failuresSayWhy()
{
    QFETCH(QString, blocker);
    QFETCH(bool, on);
    // An empty blocker stands for the configuration folder itself: the variable then names a plain
    // file, beneath which no folder can be made.
    if (blocker.isEmpty()) {
        const QString file = m_config->filePath(QStringLiteral("not-a-folder"));
        Write(file, "x");
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(file));
    } else {
        const QString path =
            m_config->filePath(QString(blocker).replace(QStringLiteral("%1"), QuorlinDesktopEntryName()));
        if (path.endsWith(u'/')) {
            // The child keeps the folder from being empty, so a plain remove cannot take it away.
            QVERIFY(QDir().mkpath(path + QStringLiteral("inside")));
        } else {
            Write(path, "x");
        }
    }

    const auto error = SetStartAtLogin(on, QStringLiteral("/usr/bin/quorlin"));
    QVERIFY(error);
    // In each row the entry's path contains this word, so the message has to say where it failed.
    QVERIFY2(error->contains(QStringLiteral("autostart")), qPrintable(*error));
    QVERIFY(!StartsAtLogin());
}

QTEST_GUILESS_MAIN(TestAutostart)
#include "test_autostart.moc"
