/*
 * Runs the branding tool as a separate process on the real program, on the probe and on prepared
 * files, and judges it by exit code, output and the state of the files afterwards. Tests that
 * could change something record contents, modes or folder entries first, call Tool with "set", and
 * compare again. The probe is also started on its own, because it prints the values its slots give
 * at run time, and these can be held against what the tool wrote. Helpers outside the checks end
 * the whole run with qFatal when a fixture cannot be made. The tests share one temporary folder
 * and a counter that gives each copy its own subfolder.
 */
#include "tests/support/widget_test_main.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <cstring>

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/un.h>
#include <unistd.h>

namespace {

// Every marker is six bytes long, so a value begins six bytes after the position where its marker
// is found.
const QByteArrayList Tags = {"XLINK1", "XLINK2", "XLINK3", "XLINK4", "XLINK5",
                             "XLINK6", "XITEM1", "XITEM2", "XITEM3", "XITEM4"};

struct Outcome
{
    // Stays -1 when the program did not start, took too long or crashed. Success is checked as 0
    // and refusal as more than 0, so such a run passes for neither.
    int exitCode = -1;
    QByteArray out;
    QByteArray err;
};

Outcome Run(const QString &program, const QStringList &arguments)
{
    QProcess process;
    process.start(program, arguments);
    // waitForFinished also returns false when the program could not be started. After a timeout
    // the early return destroys the QProcess, which kills the child, so a hanging tool does not
    // outlive its test.
    if (!process.waitForFinished(60000) || process.exitStatus() != QProcess::NormalExit)
        return {};
    return {process.exitCode(), process.readAllStandardOutput(), process.readAllStandardError()};
}

Outcome Tool(const QStringList &arguments)
{
    return Run(QStringLiteral(BRAND_TOOL), arguments);
}

// Ends the run on failure, because a QVERIFY in a helper would only leave the helper and the
// caller would go on with empty data.
QByteArray Contents(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        qFatal("cannot read %s", qPrintable(path));
    return file.readAll();
}

// Opening with WriteOnly empties an existing file but keeps its inode and mode, so a copy stays
// executable when its bytes are replaced.
void Write(const QString &path, const QByteArray &data)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(data) != data.size())
        qFatal("cannot write %s", qPrintable(path));
}

// "key=value" lines of the tool's list or of the probe's output.
QMap<QString, QString> Lines(const QByteArray &output)
{
    QMap<QString, QString> values;
    for (const QByteArray &line : output.split('\n')) {
        const qsizetype equals = line.indexOf('=');
        if (equals > 0)
            values.insert(QString::fromUtf8(line.left(equals)), QString::fromUtf8(line.mid(equals + 1)));
    }
    return values;
}

// lstat describes a link itself and not its target, so a link that was kept can be told from one
// replaced by a file.
struct stat StatusOf(const QString &path)
{
    struct stat info
    {
    };
    if (lstat(QFile::encodeName(path).constData(), &info) != 0)
        qFatal("cannot stat %s", qPrintable(path));
    return info;
}

void MakeSocket(const QString &path)
{
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const QByteArray name = QFile::encodeName(path);
    // A name that exactly fills sun_path is refused too, so at least one byte of the zeroed
    // address remains as the terminator.
    if (name.size() >= qsizetype(sizeof address.sun_path))
        qFatal("socket path too long: %s", name.constData());
    std::memcpy(address.sun_path, name.constData(), name.size());
    const int fd = socket(AF_UNIX, SOCK_STREAM, 0);
    if (fd < 0 || bind(fd, reinterpret_cast<const sockaddr *>(&address), sizeof address) != 0)
        qFatal("cannot make socket %s", name.constData());
    // Closing the descriptor does not remove the entry that bind made in the folder, and that
    // entry is the fixture.
    close(fd);
}

qsizetype Occurrences(const QByteArray &data, const QByteArray &needle)
{
    qsizetype count = 0;
    // Goes on one byte after each match and not after its end, so overlapping matches are counted
    // too.
    for (qsizetype at = data.indexOf(needle); at >= 0; at = data.indexOf(needle, at + 1))
        ++count;
    return count;
}

} // namespace

// The branding tool against the real program and against a small program built with the same
// slot code, whose patched copies report what they read at start.
class TestBrandTool : public QObject
{
    Q_OBJECT

private:
    // Deleted with everything in it when the test object is destroyed, so the tests need no
    // cleanup of their own.
    QTemporaryDir m_dir;
    // Raised before each use, which gives copy1, copy2 and so on, and no copy meets the files of
    // another.
    int m_copies = 0;

    // A copy in a folder of its own, so leftovers of the tool can be seen.
    QString CopyOf(const QString &source, QFile::Permissions permissions = {})
    {
        const QString folder = m_dir.filePath(QStringLiteral("copy%1").arg(++m_copies));
        QDir().mkpath(folder);
        const QString target = folder + QLatin1Char('/') + QFileInfo(source).fileName();
        if (!QFile::copy(source, target))
            qFatal("cannot copy %s", qPrintable(source));
        // No flags mean the permissions of the source. They are set after copying, so the result
        // does not depend on what the copy itself took over.
        QFile::setPermissions(target, permissions ? permissions : QFile::permissions(source));
        return target;
    }

    static QStringList FolderEntries(const QString &file)
    {
        return QFileInfo(file).dir().entryList(QDir::Files | QDir::Hidden | QDir::System);
    }

    // A null device of its own: a tool that wrongly renames over it, run as root, must not take /dev/null
    // from the whole machine. Others cannot replace entries of /dev, so they use /dev/null itself.
    static QString MakeDevice(const QString &folder)
    {
        if (geteuid() != 0)
            return QStringLiteral("/dev/null");
        const QString path = folder + QStringLiteral("/null");
        if (mknod(QFile::encodeName(path).constData(), S_IFCHR | 0666, makedev(1, 3)) != 0)
            qFatal("cannot make a device node in %s", qPrintable(folder));
        return path;
    }

    // A file of the given kind in the folder, for the tool to refuse.
    static QString MakeFixture(const QString &kind, const QString &folder)
    {
        const QString path = folder + QStringLiteral("/fixture");
        const QByteArray name = QFile::encodeName(path);
        // The other kinds are all named "fixture" in the folder. The device comes back under its
        // own path, which for an ordinary user lies outside the folder.
        if (kind == QLatin1String("device"))
            return MakeDevice(folder);
        if (kind == QLatin1String("fifo")) {
            if (mkfifo(name.constData(), 0644) != 0)
                qFatal("cannot make FIFO %s", name.constData());
        } else if (kind == QLatin1String("directory")) {
            QDir().mkpath(path);
        } else if (kind == QLatin1String("socket")) {
            MakeSocket(path);
        } else if (kind == QLatin1String("link to a device")) {
            QFile::link(MakeDevice(folder), path);
        } else if (kind == QLatin1String("dangling link")) {
            // Nothing creates "missing", so the link leads nowhere.
            QFile::link(folder + QStringLiteral("/missing"), path);
        } else if (kind == QLatin1String("read-only")) {
            // Written first and made read-only afterwards, because an ordinary user could not open
            // a file of mode 0444 for writing.
            Write(path, Contents(QStringLiteral(BRAND_PROBE)));
            chmod(name.constData(), 0444);
        } else if (kind == QLatin1String("hard-linked")) {
            Write(path, Contents(QStringLiteral(BRAND_PROBE)));
            // The second name raises the link count to 2, which the tool is expected to report as
            // "1 other hard link(s)".
            if (link(name.constData(), (name + ".other").constData()) != 0)
                qFatal("cannot link %s", name.constData());
        } else if (kind == QLatin1String("another user's")) {
            Write(path, Contents(QStringLiteral(BRAND_PROBE)));
            // Giving a file away needs root, so the calling test skips this kind for everyone else
            // before it gets here.
            if (chown(name.constData(), 65534, 65534) != 0)
                qFatal("cannot give %s to uid 65534", name.constData());
        } else {
            qFatal("unknown fixture %s", qPrintable(kind));
        }
        return path;
    }

    // AllEntries also matches folders, and Hidden and System add dot files and special files, so a
    // leftover is found whatever its type.
    static QStringList Leftovers(const QString &file)
    {
        return QFileInfo(file).dir().entryList({QStringLiteral("*.quorlin-brand-*")},
                                               QDir::AllEntries | QDir::Hidden | QDir::System);
    }

    // A failed check returns from this helper only. Qt Test still marks the calling test as
    // failed, but the lines after the call are run.
    static void VerifySlotsOnce(const QByteArray &data)
    {
        for (const QByteArray &tag : Tags) {
            QVERIFY2(Occurrences(data, tag) == 1, tag.constData());
            // mid stops at the end of the data, so a marker too close to the end gives a shorter
            // piece and fails the size check.
            const QByteArray slot = data.mid(data.indexOf(tag), 86);
            QCOMPARE(slot.size(), 86);
            // The last of the 80 value bytes has to be a blank, so a value that ships in the
            // program may take 79 bytes at most.
            QCOMPARE(slot.back(), ' ');
            // The cast makes bytes above 127 count as text. Where char is signed, 0xC3 would be
            // -61 and fail the comparison with 32.
            for (char c : slot)
                QVERIFY2(static_cast<unsigned char>(c) >= 32, tag.constData());
        }
    }

private Q_SLOTS:
    // When this fails, Qt Test does not run the other tests, which would have no place for their
    // copies.
    void initTestCase() { QVERIFY(m_dir.isValid()); }

    void builtProgramHoldsEachSlotOnce() { VerifySlotsOnce(Contents(QStringLiteral(QUORLIN_EXECUTABLE))); }

    void strippedProgramKeepsItsSlots()
    {
        const QString strip = QStandardPaths::findExecutable(QStringLiteral("strip"));
        if (strip.isEmpty())
            QSKIP("strip (binutils) is not installed");
        const QString copy = CopyOf(QStringLiteral(QUORLIN_EXECUTABLE));
        QCOMPARE(Run(strip, {copy}).exitCode, 0);
        // A smaller file proves that strip took something out; otherwise the checks below could
        // pass on an unchanged program.
        QVERIFY(Contents(copy).size() < Contents(QStringLiteral(QUORLIN_EXECUTABLE)).size());
        VerifySlotsOnce(Contents(copy));
        const Outcome stripped = Tool({QStringLiteral("list"), copy});
        QCOMPARE(stripped.exitCode, 0);
        // Compares the whole text, so neither the values nor the order or layout of the list may
        // differ after stripping.
        QCOMPARE(stripped.out, Tool({QStringLiteral("list"), QStringLiteral(QUORLIN_EXECUTABLE)}).out);
    }

    void listShowsTheTenSlots()
    {
        const Outcome listed = Tool({QStringLiteral("list"), QStringLiteral(BRAND_PROBE)});
        QCOMPARE(listed.exitCode, 0);
        const QMap<QString, QString> slots = Lines(listed.out);
        // The probe prints link1 and item1 where the tool prints XLINK1 and XITEM1. Matching the
        // two shows that the tool and a running program get the same text from the same slot.
        const QMap<QString, QString> probe = Lines(Run(QStringLiteral(BRAND_PROBE), {}).out);
        QCOMPARE(slots.size(), 10);
        for (int i = 1; i <= 6; ++i)
            QCOMPARE(slots.value(QStringLiteral("XLINK%1").arg(i)), probe.value(QStringLiteral("link%1").arg(i)));
        for (int i = 1; i <= 4; ++i)
            QCOMPARE(slots.value(QStringLiteral("XITEM%1").arg(i)), probe.value(QStringLiteral("item%1").arg(i)));
    }

    void brandACopyOfTheProgram()
    {
        const QString original = QStringLiteral(QUORLIN_EXECUTABLE);
        const QByteArray before = Contents(original);
        const QString copy = m_dir.filePath(QStringLiteral("branded-quorlin"));
        const QString caption = QStringLiteral("Fresh bread & rolls, baked daily");
        const QString sponsor = QStringLiteral("https://bakery.example");

        // QProcess hands over each entry as one argument without a shell, so the spaces, the comma
        // and the ampersand in the caption need no quoting.
        const Outcome branded = Tool({QStringLiteral("set"), original, QStringLiteral("XITEM1=") + caption,
                                      QStringLiteral("XLINK5=") + sponsor, QStringLiteral("--output"), copy});
        QCOMPARE(branded.exitCode, 0);
        QCOMPARE(branded.err, QByteArray());

        QCOMPARE(Contents(original), before);
        const QByteArray after = Contents(copy);
        QCOMPARE(after.size(), before.size());
        QCOMPARE(QFile::permissions(copy), QFile::permissions(original));

        const QMap<QString, QString> was = Lines(Tool({QStringLiteral("list"), original}).out);
        const QMap<QString, QString> now = Lines(Tool({QStringLiteral("list"), copy}).out);
        QCOMPARE(now.value(QStringLiteral("XITEM1")), caption);
        QCOMPARE(now.value(QStringLiteral("XLINK5")), sponsor);
        // If the original already held these values, the checks above would pass for a tool that
        // only copied the file.
        QVERIFY(was.value(QStringLiteral("XITEM1")) != caption);
        QVERIFY(was.value(QStringLiteral("XLINK5")) != sponsor);

        // Only the 80 value bytes of the two slots changed.
        const qsizetype item = before.indexOf("XITEM1") + 6;
        const qsizetype link = before.indexOf("XLINK5") + 6;
        // The sizes were found equal above, so one index is valid in both files. Fill bytes after
        // the new value count as part of the slot and may change as well.
        for (qsizetype i = 0; i < before.size(); ++i) {
            const bool inSlot = (i >= item && i < item + 80) || (i >= link && i < link + 80);
            if (!inSlot && before[i] != after[i])
                QFAIL(qPrintable(QStringLiteral("byte %1 changed outside the slots").arg(i)));
        }
    }

    // clang-format off
    void patchedProgramShowsItsNewValuesAtNextStart_data()
    {
        // "tag" names the slot for the tool, "key" the line of the probe's output to look at. Keys
        // with "open-" hold the address that would be opened, which can be empty although the slot
        // has text.
        QTest::addColumn<QString>("tag");
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("shown");

        const QString full = QStringLiteral("A") + QString(78, QLatin1Char('x')) + QStringLiteral("Z");
        QTest::newRow("caption of all 80 characters") << "XITEM1" << full << "item1" << full;
        QTest::newRow("inner spaces kept") << "XITEM4" << "Two  spaces   inside" << "item4"
                                           << "Two  spaces   inside";
        QTest::newRow("leading spaces dropped") << "XLINK2" << "   https://ads.example/a?ad=9" << "link2"
                                                << "https://ads.example/a?ad=9";
        QTest::newRow("new sponsor address opened") << "XLINK5" << "https://bakery.example" << "open-link5"
                                                    << "https://bakery.example";
        // "XLINK6=" with nothing behind the equals sign is a valid assignment that blanks the
        // slot. A tag without the equals sign is refused, as refusalsWriteNothing checks.
        QTest::newRow("blank home link") << "XLINK6" << "" << "link6" << "";
        QTest::newRow("blank home link opens nothing") << "XLINK6" << "" << "open-link6" << "";
        QTest::newRow("local program opens nothing") << "XLINK1" << "file:///usr/bin/xterm" << "open-link1" << "";
    }
    // clang-format on

    void patchedProgramShowsItsNewValuesAtNextStart()
    {
        QFETCH(QString, tag);
        QFETCH(QString, value);
        QFETCH(QString, key);
        QFETCH(QString, shown);

        // These flags make mode 0750, which a newly created file does not normally get, so a tool
        // that forgets to carry the mode over is noticed.
        const QString probe = CopyOf(QStringLiteral(BRAND_PROBE), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner
                                                                      | QFile::ReadGroup | QFile::ExeGroup);
        // Read back from the file and not taken from the flags above, because Qt also reports the
        // rights of the current user, which were not among them.
        const QFile::Permissions permissions = QFile::permissions(probe);
        const QMap<QString, QString> before = Lines(Run(probe, {}).out);
        // Without this, a row whose expected value is already the default would prove nothing. For
        // the blank rows it also shows that there was a text before.
        QVERIFY(before.value(key) != shown);

        const Outcome set = Tool({QStringLiteral("set"), probe, tag + QLatin1Char('=') + value});
        QCOMPARE(set.exitCode, 0);
        QCOMPARE(QFile::permissions(probe), permissions);
        // The probe has to be alone in its folder again; a temporary file or a backup would be a
        // second entry.
        QCOMPARE(FolderEntries(probe), QStringList{QFileInfo(probe).fileName()});

        const Outcome run = Run(probe, {});
        QCOMPARE(run.exitCode, 0);
        QMap<QString, QString> after = Lines(run.out);
        QCOMPARE(after.value(key), shown);
        // The other slots keep their values.
        const QString slot = key.mid(key.indexOf(QLatin1Char('-')) + 1);
        // "open-link5" was cut to "link5" above, while a key without a hyphen stays whole.
        // Comparing the endings leaves out both link5 and open-link5, since one slot feeds the two
        // lines.
        for (const QString &other : before.keys())
            if (!other.endsWith(slot))
                QCOMPARE(after.value(other), before.value(other));
    }

    // clang-format off
    void refusalsWriteNothing_data()
    {
        // "fixture" says how the copy of the probe is changed before the run, with "probe" leaving
        // it intact. "message" is a part of the expected error text, not the whole of it.
        QTest::addColumn<QString>("fixture");
        QTest::addColumn<QStringList>("assignments");
        QTest::addColumn<QString>("message");

        const QString probe = QStringLiteral("probe");
        QTest::newRow("value of 81 bytes") << probe << QStringList{"XITEM1=" + QString(81, QLatin1Char('a'))}
                                           << "at most 80";
        // The limit counts UTF-8 bytes and not characters: 40 accented letters take 80 bytes and
        // the "a" makes 81, although the text has only 41 characters.
        QTest::newRow("81 bytes of accented text")
            << probe << QStringList{"XITEM1=" + QString(40, QChar(0xE9)) + "a"} << "at most 80";
        QTest::newRow("line break") << probe << QStringList{"XITEM1=first\nsecond"} << "control character";
        QTest::newRow("tab") << probe << QStringList{"XITEM2=a\tb"} << "control character";
        QTest::newRow("escape sequence") << probe << QStringList{"XITEM3=\x1b[31mred"} << "control character";
        QTest::newRow("unknown tag") << probe << QStringList{"XLINK7=https://a.example"} << "unknown slot";
        QTest::newRow("tag in lower case") << probe << QStringList{"xitem1=a"} << "unknown slot";
        QTest::newRow("no value") << probe << QStringList{"XITEM1"} << "TAG=VALUE";
        QTest::newRow("tag given twice") << probe << QStringList{"XITEM1=a", "XITEM1=b"} << "given twice";
        // The first assignment is fine on its own, but it must not be written when a later one is
        // refused.
        QTest::newRow("good value beside a bad one") << probe << QStringList{"XITEM1=fine", "XITEM2=bad\r"}
                                                     << "control character";
        // Once written, this value would put a second XLINK2 into the file, and the slot could no
        // longer be found by its marker alone, as in the next row.
        QTest::newRow("value holding a marker") << probe << QStringList{"XITEM1=see XLINK2 for more"}
                                                << "slot marker";
        QTest::newRow("slot twice in the file") << "duplicated" << QStringList{"XITEM1=a"} << "occurs 2 times";
        QTest::newRow("slot missing from the file") << "foreign" << QStringList{"XITEM1=a"} << "not found";
        QTest::newRow("slot cut off by the end of the file") << "truncated" << QStringList{"XITEM1=a"}
                                                             << "cut off";
    }
    // clang-format on

    void refusalsWriteNothing()
    {
        QFETCH(QString, fixture);
        QFETCH(QStringList, assignments);
        QFETCH(QString, message);

        const QString file = CopyOf(QStringLiteral(BRAND_PROBE));
        // The duplicate is a complete XLINK3 slot while the row assigns XITEM1, so slots that are
        // not being set must be checked too. The truncated file ends 20 bytes after the start of
        // XITEM4, which leaves the marker and 14 of its 80 value bytes.
        QByteArray data = Contents(file);
        if (fixture == QLatin1String("duplicated"))
            data += QByteArray(100, '\0') + "XLINK3" + QByteArray(80, ' ');
        else if (fixture == QLatin1String("foreign"))
            data = "#!/bin/sh\necho not a Quorlin program\n";
        else if (fixture == QLatin1String("truncated"))
            data.truncate(data.indexOf("XITEM4") + 20);
        Write(file, data);
        const QStringList entries = FolderEntries(file);
        const QString copy = m_dir.filePath(QStringLiteral("refused-copy"));

        // Each row runs twice, in place and with --output. Both runs use the same file, which
        // works because the first must leave it unchanged, and the second must not create the copy
        // either.
        for (const QStringList &tail : {QStringList{}, QStringList{QStringLiteral("--output"), copy}}) {
            const Outcome refused = Tool(QStringList{QStringLiteral("set"), file} + assignments + tail);
            QVERIFY(refused.exitCode > 0);
            QVERIFY2(refused.err.contains(message.toUtf8()), refused.err.constData());
            QCOMPARE(refused.out, QByteArray());
            QCOMPARE(Contents(file), data);
            QCOMPARE(FolderEntries(file), entries);
            QVERIFY(!QFileInfo::exists(copy));
        }
    }

    // Only regular files of the runner that their owner may write are replaced; the rest is left as it was.
    // clang-format off
    void unsafeFilesAreRefused_data()
    {
        // "kind" is what MakeFixture builds, and "role" is the place the fixture takes in the
        // tool's arguments.
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("role");
        QTest::addColumn<QString>("message");

        const QString device = QStringLiteral("is a character device");
        const QString fifo = QStringLiteral("is a named pipe");
        const QString directory = QStringLiteral("is a directory");
        const QString readOnly = QStringLiteral("read-only (mode 0444); give --force");
        const QString owner = QStringLiteral("owned by nobody (uid 65534)");
        QTest::newRow("device as output") << "device" << "output" << device;
        QTest::newRow("device in place") << "device" << "in place" << device;
        QTest::newRow("device as input") << "device" << "input" << device;
        QTest::newRow("device listed") << "device" << "list" << device;
        QTest::newRow("FIFO as output") << "fifo" << "output" << fifo;
        QTest::newRow("FIFO in place") << "fifo" << "in place" << fifo;
        QTest::newRow("FIFO as input") << "fifo" << "input" << fifo;
        QTest::newRow("FIFO listed") << "fifo" << "list" << fifo;
        QTest::newRow("directory as output") << "directory" << "output" << directory;
        QTest::newRow("directory in place") << "directory" << "in place" << directory;
        QTest::newRow("socket as output") << "socket" << "output" << "is a socket";
        // The expected message speaks of the device, so the tool has to judge what the link leads
        // to and not the link.
        QTest::newRow("link to a device as output") << "link to a device" << "output" << device;
        QTest::newRow("dangling link as output") << "dangling link" << "output" << "does not lead to a file";
        // This refusal can be lifted: writtenFileKeepsASafeMode has rows where --force gets past
        // the same mode.
        QTest::newRow("read-only file in place") << "read-only" << "in place" << readOnly;
        QTest::newRow("read-only file as output") << "read-only" << "output" << readOnly;
        QTest::newRow("hard-linked file in place") << "hard-linked" << "in place" << "1 other hard link(s)";
        QTest::newRow("hard-linked file as output") << "hard-linked" << "output" << "1 other hard link(s)";
        QTest::newRow("another user's file in place") << "another user's" << "in place" << owner;
        QTest::newRow("another user's file as output") << "another user's" << "output" << owner;
    }
    // clang-format on

    void unsafeFilesAreRefused()
    {
        QFETCH(QString, kind);
        QFETCH(QString, role);
        QFETCH(QString, message);
        if (kind == QLatin1String("another user's") && geteuid() != 0)
            QSKIP("only root can make a file of another user");

        const QString probe = CopyOf(QStringLiteral(BRAND_PROBE));
        const QByteArray probeData = Contents(probe);
        const QString folder = QFileInfo(probe).path();
        const QString fixture = MakeFixture(kind, folder);
        const QString copy = folder + QStringLiteral("/new-copy");
        const struct stat before = StatusOf(fixture);
        // Only regular files are read. Opening a FIFO would wait for a writer, and a directory
        // cannot be opened as a file, which Contents answers by ending the run.
        const QByteArray fixtureData = S_ISREG(before.st_mode) ? Contents(fixture) : QByteArray();
        // FolderEntries would leave out folders, and the fixture itself may be one.
        const QStringList entries = QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System);

        // Where two files are involved, the other one is an intact probe or a path not yet taken,
        // so only the fixture can be the reason for the refusal.
        QStringList arguments;
        if (role == QLatin1String("list"))
            arguments = QStringList{QStringLiteral("list"), fixture};
        else if (role == QLatin1String("in place"))
            arguments = QStringList{QStringLiteral("set"), fixture, QStringLiteral("XITEM1=a")};
        else if (role == QLatin1String("input"))
            arguments = QStringList{QStringLiteral("set"), fixture, QStringLiteral("XITEM1=a"),
                                    QStringLiteral("--output"), copy};
        else
            arguments = QStringList{QStringLiteral("set"), probe, QStringLiteral("XITEM1=a"),
                                    QStringLiteral("--output"), fixture};
        // A tool that blocks on the FIFO is killed by Run's guard and fails here.
        const Outcome refused = Tool(arguments);
        QVERIFY(refused.exitCode > 0);
        QVERIFY2(refused.err.contains(message.toUtf8()), refused.err.constData());
        QCOMPARE(refused.out, QByteArray());

        const struct stat after = StatusOf(fixture);
        // A file replaced by renaming another over it has a different inode even if bytes and mode
        // are the same, so this catches a rewrite that the other comparisons would miss.
        QCOMPARE(after.st_ino, before.st_ino);
        QCOMPARE(after.st_mode, before.st_mode);
        QCOMPARE(after.st_uid, before.st_uid);
        QCOMPARE(after.st_rdev, before.st_rdev);
        if (S_ISREG(before.st_mode))
            QCOMPARE(Contents(fixture), fixtureData);
        if (kind == QLatin1String("device"))
            QVERIFY(S_ISCHR(after.st_mode));
        QCOMPARE(Contents(probe), probeData);
        QCOMPARE(QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System), entries);
        // The comparison above covers the test's own folder. This one looks beside the fixture,
        // which for an ordinary user's device is /dev.
        QCOMPARE(Leftovers(fixture), QStringList());
        QVERIFY(!QFileInfo::exists(copy));
    }

    // What the written file's mode becomes; its owner is always the runner, who owned it before.
    // clang-format off
    void writtenFileKeepsASafeMode_data()
    {
        // "targetMode" counts only for an existing copy and is 0 elsewhere. An empty "note" means
        // that the error stream must be empty; otherwise the note has to occur in it.
        QTest::addColumn<QString>("role");
        QTest::addColumn<int>("sourceMode");
        QTest::addColumn<int>("targetMode");
        QTest::addColumn<bool>("force");
        QTest::addColumn<int>("resultMode");
        QTest::addColumn<QByteArray>("note");

        QTest::newRow("setuid program in place") << "in place" << 04755 << 0 << false << 0755
                                                 << QByteArray("without the setuid and setgid bits (mode 0755)");
        QTest::newRow("setgid program in place") << "in place" << 02750 << 0 << false << 0750
                                                 << QByteArray("without the setuid and setgid bits (mode 0750)");
        // 06755 is setuid (04000) and setgid (02000) on top of 0755, and both have to go.
        QTest::newRow("setuid program to a new copy") << "new copy" << 06755 << 0 << false << 0755
                                                      << QByteArray("without the setuid and setgid bits");
        QTest::newRow("read-only program with --force") << "in place" << 0444 << 0 << true << 0444 << QByteArray();
        QTest::newRow("read-only copy overwritten with --force") << "existing copy" << 0755 << 0444 << true << 0444
                                                                 << QByteArray();
        // The mode of the file being replaced wins over that of the source, so 0755 must not widen
        // 0640.
        QTest::newRow("existing copy keeps its own mode") << "existing copy" << 0755 << 0640 << false << 0640
                                                          << QByteArray();
        QTest::newRow("program reached through a link") << "link" << 0750 << 0 << false << 0750 << QByteArray();
    }
    // clang-format on

    void writtenFileKeepsASafeMode()
    {
        QFETCH(QString, role);
        QFETCH(int, sourceMode);
        QFETCH(int, targetMode);
        QFETCH(bool, force);
        QFETCH(int, resultMode);
        QFETCH(QByteArray, note);

        const QString source = CopyOf(QStringLiteral(BRAND_PROBE));
        // QFile::Permissions has no flags for the setuid and setgid bits, so the mode is set with
        // chmod.
        QCOMPARE(chmod(QFile::encodeName(source).constData(), mode_t(sourceMode)), 0);
        const QString folder = QFileInfo(source).path();
        // "target" is the path given to the tool and "written" the file examined afterwards. They
        // differ only for the link, where the file behind it is examined.
        QString target = source;
        QString written = source;
        QStringList arguments{QStringLiteral("set"), source, QStringLiteral("XITEM1=branded")};
        if (role == QLatin1String("new copy") || role == QLatin1String("existing copy")) {
            target = written = folder + QStringLiteral("/copy");
            if (role == QLatin1String("existing copy")) {
                // The old contents hold no slots, and the run must still succeed. The mode comes
                // second, because 0444 would keep an ordinary user from writing the contents.
                Write(target, "an older copy");
                QCOMPARE(chmod(QFile::encodeName(target).constData(), mode_t(targetMode)), 0);
            }
            arguments << QStringLiteral("--output") << target;
        } else if (role == QLatin1String("link")) {
            target = folder + QStringLiteral("/link");
            QVERIFY(QFile::link(source, target));
            // Entry 1 is the file after "set", so the tool now gets the link and has to work in
            // place through it.
            arguments[1] = target;
        }
        if (force)
            arguments << QStringLiteral("--force");

        const Outcome set = Tool(arguments);
        QCOMPARE(set.exitCode, 0);
        if (note.isEmpty())
            QCOMPARE(set.err, QByteArray());
        else
            QVERIFY2(set.err.contains(note), set.err.constData());

        const struct stat info = StatusOf(written);
        QVERIFY(S_ISREG(info.st_mode));
        // The mask drops the file type but keeps setuid, setgid and sticky beside the nine
        // permission bits, so a setuid bit left on 0755 would show as 04755.
        QCOMPARE(int(info.st_mode & 07777), resultMode);
        QCOMPARE(info.st_uid, geteuid());
        // The link has to survive as a link; a tool that renames its result over the given path
        // would turn it into a regular file.
        if (role == QLatin1String("link"))
            QVERIFY(S_ISLNK(StatusOf(target).st_mode));
        QCOMPARE(Lines(Tool({QStringLiteral("list"), written}).out).value(QStringLiteral("XITEM1")),
                 QStringLiteral("branded"));
        QCOMPARE(Leftovers(written), QStringList());
    }

    // A file created as a replacement usually gets the group of the process that makes it, so the
    // old group lasts only if it is set again on purpose.
    void replacedFileKeepsItsGroup()
    {
        if (geteuid() != 0)
            QSKIP("only root can give a file a group it is not in");
        const QString probe = CopyOf(QStringLiteral(BRAND_PROBE));
        // Only the group changes here. The owner stays the runner, since a file of another user
        // would be refused.
        QCOMPARE(chown(QFile::encodeName(probe).constData(), geteuid(), 65534), 0);
        QCOMPARE(Tool({QStringLiteral("set"), probe, QStringLiteral("XITEM2=grouped")}).exitCode, 0);
        const struct stat info = StatusOf(probe);
        QCOMPARE(info.st_gid, gid_t(65534));
        QCOMPARE(info.st_uid, geteuid());
        QCOMPARE(Lines(Tool({QStringLiteral("list"), probe}).out).value(QStringLiteral("XITEM2")),
                 QStringLiteral("grouped"));
    }

    void listRefusesAFileWithoutSlots()
    {
        const QString file = m_dir.filePath(QStringLiteral("notes.txt"));
        Write(file, "nothing here\n");
        const Outcome listed = Tool({QStringLiteral("list"), file});
        QVERIFY(listed.exitCode > 0);
        // Not even a partial list may be printed, so a script that reads the output cannot mistake
        // it for a result.
        QCOMPARE(listed.out, QByteArray());
        QVERIFY(listed.err.contains("not found"));
    }
};

// The class is declared in a source file, so the moc output is included after it; without that,
// its meta-object would be missing at link time.
QUORLIN_WIDGET_TEST_MAIN(TestBrandTool)
#include "test_brand_tool.moc"
