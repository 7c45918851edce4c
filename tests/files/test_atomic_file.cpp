/*
 * Runs ReplaceFileAtomically and WriteNewFile on real files and compares what is on disk before
 * and after: bytes, mode, owner, inode and folder listing. Failures come from real causes, such as
 * a file size limit, a folder without write permission or a missing path, and cases that need an
 * ordinary user go through AsUnprivileged, which forks when the test runs as root. Every case
 * works in a folder fresh from NewFolder, so leftovers show up in Entries. The umask and the size
 * limit are set by scoped objects around the call under test alone.
 */
#include "files/atomic_file.h"
#include "tests/support/file_size_limit.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

#include <fcntl.h>
#include <grp.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace quorlin;

namespace {

constexpr uid_t Nobody = 65534;
constexpr gid_t NoGroup = 65534;

std::string Encoded(const QString &path)
{
    return QFile::encodeName(path).toStdString();
}

std::string_view BytesOf(const QByteArray &bytes)
{
    return {bytes.constData(), std::size_t(bytes.size())};
}

// The marker keeps a file that cannot be read apart from an empty one, which is the right result
// in one row of replaces.
QByteArray Contents(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("(unreadable)");
}

void Write(const QString &path, const QByteArray &bytes, mode_t mode)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(bytes) != bytes.size())
        qFatal("cannot write %s", qPrintable(path));
    file.close();
    // Set after writing, because the umask trims the mode a file is created with, and writing to a
    // file can clear its setuid and setgid bits.
    if (::chmod(QFile::encodeName(path).constData(), mode) != 0)
        qFatal("cannot set the mode of %s", qPrintable(path));
}

struct stat StatusOf(const QString &path)
{
    struct stat status
    {
    };
    // lstat looks at a link itself, so a link left in place of the new file would not pass for a
    // regular file. On failure the mode 0 matches no file type.
    if (::lstat(QFile::encodeName(path).constData(), &status) != 0)
        status.st_mode = 0;
    return status;
}

QStringList Entries(const QString &folder)
{
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
}

// The umask belongs to the whole process and umask() returns the old value, so the constructor
// both sets and saves, and the destructor puts it back.
class UmaskSet
{
public:
    explicit UmaskSet(mode_t mask)
        : m_saved(::umask(mask))
    {
    }
    ~UmaskSet() { ::umask(m_saved); }

private:
    mode_t m_saved;
};

// Runs the replacement as a user who may neither give files away nor write in others' folders:
// as nobody in a child process when the test runs as root, in this process otherwise.
std::optional<ReplaceFailure> AsUnprivileged(const std::function<std::optional<ReplaceFailure>()> &replace)
{
    if (::geteuid() != 0)
        return replace();
    int channel[2];
    if (::pipe(channel) != 0)
        qFatal("no pipe");
    // The child works on a copy of this process's memory, so what replace returns there reaches
    // the parent only through the pipe.
    const pid_t child = ::fork();
    if (child == 0) {
        ::close(channel[0]);
        // The user goes last: once setuid has given root up, the process may no longer change its
        // groups. _exit leaves without running destructors, so the child does not remove the
        // temporary folder that the parent still uses.
        if (::setgroups(0, nullptr) != 0 || ::setgid(NoGroup) != 0 || ::setuid(Nobody) != 0)
            ::_exit(2);
        const auto failure = replace();
        const std::string report =
            failure ? std::to_string(int(failure->step)) + ' ' + std::to_string(failure->error) + ' ' + failure->reason
                    : std::string();
        const bool sent = ::write(channel[1], report.data(), report.size()) == ssize_t(report.size());
        ::_exit(sent ? 0 : 2);
    }
    ::close(channel[1]);
    QByteArray report;
    char chunk[512];
    // read returns 0 only when no write end is open. The parent has closed its own copy above, or
    // this loop would wait for ever after the child was done.
    for (ssize_t n; (n = ::read(channel[0], chunk, sizeof chunk)) > 0;)
        report.append(chunk, n);
    ::close(channel[0]);
    int status = 0;
    // Waited for after the pipe is drained, so a child cannot be stuck on a full pipe. An exit
    // other than 0 means a lost report or privileges not given up, which must not be read as an
    // outcome.
    if (::waitpid(child, &status, 0) != child || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
        qFatal("the unprivileged replacement did not run");
    if (report.isEmpty())
        return std::nullopt;
    // The reason has spaces of its own, so it is cut from the whole report and not taken from the
    // parts. For a report starting "2 13 cannot", the offset is 1 + 2 + 2 = 5, where the reason
    // begins.
    const QList<QByteArray> parts = report.split(' ');
    return ReplaceFailure{ReplaceFailure::Step(parts[0].toInt()), parts[1].toInt(),
                          report.mid(parts[0].size() + parts[1].size() + 2).toStdString()};
}

} // namespace

// Lets a step be stored in a test data column. It has to stand outside any namespace and before
// the first use of the type there.
Q_DECLARE_METATYPE(ReplaceFailure::Step)

class TestAtomicFile : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir m_dir;
    int m_cases = 0;

    // A folder of its own for each case, so that anything left behind shows.
    QString NewFolder()
    {
        const QString folder = m_dir.filePath(QString::number(++m_cases));
        QDir().mkpath(folder);
        return folder;
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        // Nobody, standing in for an unprivileged user, must reach the folders of the cases.
        QCOMPARE(::chmod(QFile::encodeName(m_dir.path()).constData(), 0755), 0);
    }

    // clang-format off
    void replaces_data()
    {
        QTest::addColumn<QString>("target");   // what is there before: "none", "file", or "link" to a file
        QTest::addColumn<int>("oldMode");
        QTest::addColumn<int>("newFileMask");
        QTest::addColumn<int>("mode");         // asked for, or -1
        QTest::addColumn<int>("group");        // asked for, or -1
        QTest::addColumn<bool>("otherFolder"); // written in a folder of the caller's
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<int>("resultMode");

        const QByteArray rows("Caption,Address\r\na,b\r\n");
        // Without a mode or an old file the result is 0666 less the umask: 022 leaves 0644, and
        // 077 in the next row leaves 0600.
        QTest::newRow("new target") << "none" << 0 << 022 << -1 << -1 << false << rows << 0644;
        QTest::newRow("new target under a strict umask") << "none" << 0 << 077 << -1 << -1 << false << rows << 0600;
        // A mode asked for is not trimmed: the umask 077 would have cut 0751 to 0700.
        QTest::newRow("new target with a mode asked") << "none" << 0 << 077 << 0751 << -1 << false << rows << 0751;
        QTest::newRow("replaced file keeps its permissions") << "file" << 0640 << 022 << -1 << -1 << false << rows
                                                             << 0640;
        // The old permission bits carry over without the special ones: 06755 becomes 0755. The
        // next row shows that setgid does come through when asked for.
        QTest::newRow("setuid and setgid of the replaced file not kept") << "file" << 06755 << 022 << -1 << -1 << false
                                                                         << rows << 0755;
        QTest::newRow("mode asked over a replaced file") << "file" << 0644 << 022 << 02750 << -1 << false << rows
                                                         << 02750;
        // Giving a file another group can clear its setgid bit, so the mode has to be applied
        // after the group.
        QTest::newRow("group asked, setgid mode kept") << "file" << 0644 << 022 << 02750 << int(NoGroup) << false
                                                       << rows << 02750;
        QTest::newRow("written in the caller's folder") << "file" << 0600 << 022 << -1 << -1 << true << rows << 0600;
        // The 0640 is the mode of the file linked to, which replaces sets on linked.csv and not on
        // the link.
        QTest::newRow("link replaced by the file") << "link" << 0640 << 022 << -1 << -1 << false << rows << 0640;
        QTest::newRow("empty content") << "file" << 0644 << 022 << -1 << -1 << false << QByteArray() << 0644;
        QTest::newRow("one byte") << "file" << 0644 << 022 << -1 << -1 << false << QByteArray("x") << 0644;
        // 3 << 20 is 3145728 zero bytes. The "end" after them shows that neither a zero nor a
        // partial write cut the content short.
        QTest::newRow("three megabytes with zero bytes") << "file" << 0644 << 022 << -1 << -1 << false
                                                         << QByteArray(3 << 20, '\0') + "end" << 0644;
    }
    // clang-format on

    void replaces()
    {
        QFETCH(QString, target);
        QFETCH(int, oldMode);
        QFETCH(int, newFileMask);
        QFETCH(int, mode);
        QFETCH(int, group);
        QFETCH(bool, otherFolder);
        QFETCH(QByteArray, content);
        QFETCH(int, resultMode);
        if (group >= 0 && ::geteuid() != 0)
            QSKIP("only root can give a file a group it is not in");

        const QString folder = NewFolder();
        const QString path = folder + QStringLiteral("/results.csv");
        const QString linked = folder + QStringLiteral("/linked.csv");
        const QByteArray old("the old file\n");
        int oldReader = -1;
        if (target == QLatin1String("file")) {
            Write(path, old, mode_t(oldMode));
            // A reader of the old file keeps reading it: the new file is another, not the old one rewritten.
            oldReader = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC);
        } else if (target == QLatin1String("link")) {
            Write(linked, old, mode_t(oldMode));
            QVERIFY(QFile::link(QStringLiteral("linked.csv"), path));
        }
        const QStringList before = Entries(folder);
        const QString work = NewFolder();

        ReplaceOptions options;
        if (mode >= 0)
            options.mode = mode_t(mode);
        if (group >= 0)
            options.group = gid_t(group);
        if (otherFolder)
            options.folder = Encoded(work);
        // What the check sees is the whole new file as it will stand.
        QString checked;
        QByteArray checkedContent;
        int checkedMode = -1;
        // Called while the new file still has its temporary name. It records what it sees for the
        // comparisons after the call, and returning nothing lets the replacement go on.
        options.check = [&](const std::string &newFile) -> std::optional<std::string> {
            checked = QFile::decodeName(newFile.c_str());
            checkedContent = Contents(checked);
            checkedMode = int(StatusOf(checked).st_mode & 07777);
            return std::nullopt;
        };
        std::optional<ReplaceFailure> failure;
        {
            const UmaskSet mask{mode_t(newFileMask)};
            failure = ReplaceFileAtomically(Encoded(path), BytesOf(content), options);
        }
        QVERIFY2(!failure, failure ? failure->reason.c_str() : "");

        QCOMPARE(QFileInfo(checked).absolutePath(), otherFolder ? work : folder);
        // A name such as .results.csv.new-a1B2c3 fits. If the check had not run, checked would be
        // empty and fail here.
        QVERIFY2(QRegularExpression(QStringLiteral("^\\.results\\.csv\\.new-[A-Za-z0-9]{6}$"))
                     .match(QFileInfo(checked).fileName())
                     .hasMatch(),
                 qPrintable(checked));
        QCOMPARE(checkedContent, content);
        QCOMPARE(checkedMode, resultMode);

        const struct stat made = StatusOf(path);
        QVERIFY(S_ISREG(made.st_mode));
        QCOMPARE(Contents(path), content);
        QCOMPARE(int(made.st_mode & 07777), resultMode);
        QCOMPARE(made.st_gid, group >= 0 ? gid_t(group) : ::getegid());
        QCOMPARE(made.st_uid, ::geteuid());
        // The listing grows by the target alone, and only where there was none before, so no
        // temporary file is left.
        QCOMPARE(Entries(folder),
                 before.contains(QStringLiteral("results.csv")) ? before : before + QStringList{"results.csv"});
        QCOMPARE(Entries(work), QStringList());
        if (target == QLatin1String("link"))
            QCOMPARE(Contents(linked), old);
        if (oldReader >= 0) {
            char bytes[64] = {};
            // The descriptor was opened before the replacement, so it still leads to the old
            // inode, whose 13 bytes would be gone if the file had been rewritten in place.
            const ssize_t read = ::pread(oldReader, bytes, sizeof bytes, 0);
            ::close(oldReader);
            QCOMPARE(QByteArray(bytes, int(read)), old);
        }
    }

    // Whatever stops a replacement, the target is as it was and nothing is left beside it.
    void failureKeepsTheTarget_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<bool>("unprivileged");
        QTest::addColumn<ReplaceFailure::Step>("step");
        QTest::addColumn<QString>("reason");

        using Step = ReplaceFailure::Step;
        // The size limit imitates a full disk, so the system's text is the one for EFBIG.
        QTest::newRow("disk full") << "disk full" << false << Step::Write
                                   << "cannot write the new file: File too large";
        QTest::newRow("check says no") << "check says no" << false << Step::Check << "the values did not read back";
        QTest::newRow("folder missing") << "folder missing" << false << Step::Create
                                        << "cannot create the new file beside it: No such file or directory";
        QTest::newRow("folder is a file")
            << "folder is a file" << false << Step::Create << "cannot create the new file beside it: Not a directory";
        QTest::newRow("folder that cannot be written")
            << "folder read-only" << true << Step::Create << "cannot create the new file beside it: Permission denied";
        QTest::newRow("target is a folder")
            << "target is a folder" << false << Step::Rename << "cannot put the new file in its place: Is a directory";
        QTest::newRow("owner that cannot be given")
            << "owner refused" << true << Step::Owner << "cannot give the new file its owner: Operation not permitted";
    }

    void failureKeepsTheTarget()
    {
        QFETCH(QString, kind);
        QFETCH(bool, unprivileged);
        QFETCH(ReplaceFailure::Step, step);
        QFETCH(QString, reason);
        if (kind == QLatin1String("disk full") && !FileSizeLimit::Supported)
            QSKIP("needs a file size limit");

        const QString folder = NewFolder();
        const QString path = folder + QStringLiteral("/settings.conf");
        const QByteArray old("[General]\nURL1=http://kept.example/\n");
        if (kind == QLatin1String("target is a folder"))
            QVERIFY(QDir().mkpath(path));
        else
            Write(path, old, 0640);
        const struct stat before = StatusOf(path);
        const QStringList entries = Entries(folder);

        ReplaceOptions options;
        // Kinds not named in this chain are set up elsewhere: the folder as target above, the
        // read-only folder and the full disk below.
        if (kind == QLatin1String("check says no"))
            options.check = [](const std::string &) {
                return std::optional<std::string>("the values did not read back");
            };
        else if (kind == QLatin1String("folder missing"))
            options.folder = Encoded(folder + QStringLiteral("/missing"));
        else if (kind == QLatin1String("folder is a file"))
            options.folder = Encoded(path);
        else if (kind == QLatin1String("owner refused"))
            options.owner = 0;
        // Root's folder for nobody; the user's own, made read-only, otherwise.
        const mode_t folderMode = kind == QLatin1String("folder read-only") ? 0555 : unprivileged ? 0777 : 0755;
        // With 0777 the user nobody can create a file in a folder that root made, so the refused
        // owner is reached; with 0555 the work stops at Create.
        QCOMPARE(::chmod(QFile::encodeName(folder).constData(), folderMode), 0);

        // 36 bytes a thousand times is 36000, well past the limit of 4096, so the write breaks off
        // part way.
        const QByteArray content = QByteArray("[General]\nURL1=http://lost.example/\n").repeated(1000);
        std::optional<ReplaceFailure> failure;
        if (kind == QLatin1String("disk full")) {
            const FileSizeLimit diskFull(4096);
            failure = ReplaceFileAtomically(Encoded(path), BytesOf(content), options);
        } else if (unprivileged) {
            failure = AsUnprivileged([&] { return ReplaceFileAtomically(Encoded(path), BytesOf(content), options); });
        } else {
            failure = ReplaceFileAtomically(Encoded(path), BytesOf(content), options);
        }
        QCOMPARE(::chmod(QFile::encodeName(folder).constData(), 0755), 0);

        QVERIFY(failure.has_value());
        QCOMPARE(QString::fromStdString(failure->reason), reason);
        QCOMPARE(failure->step, step);
        const struct stat after = StatusOf(path);
        // The same inode means the target was not replaced, not even by a file with equal bytes.
        QCOMPARE(after.st_ino, before.st_ino);
        QCOMPARE(after.st_mode, before.st_mode);
        if (S_ISREG(before.st_mode))
            QCOMPARE(Contents(path), old);
        QCOMPARE(Entries(folder), entries);
    }

    // Asked for as far as allowed, an owner that cannot be given leaves the new file its maker's.
    void ownerAsAllowed()
    {
        const QString folder = NewFolder();
        QCOMPARE(::chmod(QFile::encodeName(folder).constData(), 0777), 0);
        const QString path = folder + QStringLiteral("/settings.conf");
        ReplaceOptions options;
        // The same refusal as in the row for an owner that cannot be given, but ownerAsAllowed
        // turns it from a failure into a result.
        options.owner = 0;
        options.group = 0;
        options.ownerAsAllowed = true;
        options.mode = 0604;
        const auto failure = AsUnprivileged([&] { return ReplaceFileAtomically(Encoded(path), "URL1=a\n", options); });
        QVERIFY2(!failure, failure ? failure->reason.c_str() : "");
        const struct stat made = StatusOf(path);
        QCOMPARE(made.st_uid, ::geteuid() == 0 ? Nobody : ::geteuid());
        QCOMPARE(int(made.st_mode & 07777), 0604);
        QCOMPARE(Contents(path), QByteArray("URL1=a\n"));
        QCOMPARE(Entries(folder), QStringList{"settings.conf"});
    }

    // Scratch files: never over an existing file, and none left where one could not be written whole.
    void writeNewFile()
    {
        const QString folder = NewFolder();
        const QString path = folder + QStringLiteral("/old.ini");
        QCOMPARE(WriteNewFile(Encoded(path), "URL1=a\n"), 0);
        QCOMPARE(Contents(path), QByteArray("URL1=a\n"));
        QCOMPARE(int(StatusOf(path).st_mode & 07777), 0600);
        QCOMPARE(WriteNewFile(Encoded(path), "URL1=b\n"), EEXIST);
        QCOMPARE(Contents(path), QByteArray("URL1=a\n"));
        if (!FileSizeLimit::Supported)
            QSKIP("needs a file size limit");
        int error = 0;
        {
            // The content is 17 bytes, so 10 fit before the limit stops the write, and the part
            // file has to be removed again.
            const FileSizeLimit diskFull(10);
            error = WriteNewFile(Encoded(folder + QStringLiteral("/cut.ini")), "[General]\nURL1=a\n");
        }
        QCOMPARE(error, EFBIG);
        QCOMPARE(Entries(folder), QStringList{"old.ini"});
    }
};

QTEST_GUILESS_MAIN(TestAtomicFile)
#include "test_atomic_file.moc"
