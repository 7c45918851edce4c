/*
 * Runs SettingsStore against real files in a temporary folder and checks both the values it
 * returns and the bytes it leaves on disk. The groups cover round trips, saves that must change no
 * other line, refused and cut-off writes, file mode and symbolic links, the size limit, and the
 * removal of what killed saves leave behind. Expected failures arrive as exceptions, so those
 * tests call inside a try block with QFAIL behind the call. Tests that list the store's folder
 * give each data row a folder of its own, since they expect nothing but the store in it.
 */
#include "config/settings_store.h"
#include "tests/support/file_size_limit.h"

#include <QDir>
#include <QFile>
#include <QSettings>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#ifdef Q_OS_UNIX
#include <csignal>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

using namespace quorlin;

class TestSettingsStore : public QObject
{
    Q_OBJECT

private:
    // Shared by all tests and removed along with this object. Tests are kept apart by the
    // subfolder each one passes to Path.
    QTemporaryDir m_dir;
    QString Path(const QString &name) const { return m_dir.filePath(name); }

    // A file that cannot be opened reads as empty, which fails any comparison with the non-empty
    // contents the tests expect.
    static QByteArray ReadFile(const QString &path)
    {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    // Creates the folder as well. The QVERIFY leaves only this helper, so the calling test goes on
    // after a failure, though marked as failed.
    static void WriteFile(const QString &path, const QByteArray &content)
    {
        QDir().mkpath(QFileInfo(path).absolutePath());
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(content);
    }

    // Everything in the store's folder: the store and nothing a save left behind.
    static QStringList FolderEntries(const QString &path)
    {
        // Hidden and system entries are included, so a temporary file with a leading dot would be
        // found too. The sorting by name matters to a caller that picks entries by index.
        return QDir(QFileInfo(path).absolutePath())
            .entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
    }

    // A store file of more than the limit, made of valid lines.
    static QByteArray OversizedContent()
    {
        QByteArray content = "[General]\nURL1=http://a.example/\n";
        const QByteArray filler = "; " + QByteArray(98, 'x') + "\n";
        // Each filler line is 2 + 98 + 1 = 101 bytes, and the loop stops at the first size above
        // the limit. The content is therefore too large by 1 to 101 bytes, whatever the limit is.
        while (content.size() <= SettingsStore::MaxStoreFileBytes)
            content += filler;
        return content;
    }

private Q_SLOTS:
    void roundTripsEveryText_data()
    {
        QTest::addColumn<QString>("value");
        QTest::newRow("plain address") << QStringLiteral("http://forum.example/index.php?board=3");
        QTest::newRow("blanks at both ends") << QStringLiteral("  http://a.example/  ");
        QTest::newRow("lone blank") << QStringLiteral(" ");
        QTest::newRow("empty") << QString();
        // Written without quotes, a text with commas would be read back by QSettings as a list.
        QTest::newRow("commas") << QStringLiteral("a,b, c");
        QTest::newRow("double quotes") << QStringLiteral("say \"hi\" \"");
        QTest::newRow("backslashes") << QStringLiteral("C:\\forums\\\\x\\");
        QTest::newRow("semicolon and equals") << QStringLiteral("a;b=c; d = e");
        // QSettings uses a leading '@' to mark values of other types, so a text starting that way
        // has to be escaped to stay a text.
        QTest::newRow("leading at sign") << QStringLiteral("@Variant(abc)");
        QTest::newRow("hash") << QStringLiteral("#not a comment ; nor this");
        QTest::newRow("non-ASCII letters") << QStringLiteral(u"http://bücher.example/Жж/é");
        QTest::newRow("tab and newline") << QStringLiteral("a\tb\nc");
        QTest::newRow("flag set") << QStringLiteral("*");
        QTest::newRow("very long address") << QStringLiteral("http://x.example/") + QString(20000, QLatin1Char('q'));
    }

    void roundTripsEveryText()
    {
        QFETCH(QString, value);
        const SettingsStore store(Path(QStringLiteral("roundtrip/Quorlin.conf")));
        store.WriteString(QStringLiteral("URL7"), value);
        // A second value is stored next to the first, so that a text with a quote, a line break or
        // a backslash at its end shows up if it spills into its neighbour.
        store.WriteString(QStringLiteral("Menu7"), QStringLiteral("*"));
        QCOMPARE(store.ReadString(QStringLiteral("URL7")), value);
        QCOMPARE(store.ReadString(QStringLiteral("Menu7")), QStringLiteral("*"));
        // A second store object reads the file itself, not a cache of the first.
        QCOMPARE(SettingsStore(Path(QStringLiteral("roundtrip/Quorlin.conf"))).ReadString(QStringLiteral("URL7")),
                 value);
    }

    void firstAccessCreatesTheStoreAndItsFolder()
    {
        const QString path = Path(QStringLiteral("fresh/Quorlin/Quorlin.conf"));
        const SettingsStore store(path);
        // Reading a name that is not there gives an empty text, not an error. No value is written
        // in this test, yet the file must exist afterwards.
        QCOMPARE(store.ReadString(QStringLiteral("URL1")), QString());
        QVERIFY(QFileInfo::exists(path));
    }

    void userStoreLivesInTheConfigFolder()
    {
        const QString expected = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation)
                                 + QStringLiteral("/Quorlin/Quorlin.conf");
        // Compares the location alone; this is the user's real store, and the test reads and
        // writes no value in it.
        QCOMPARE(SettingsStore::UserStore().Location(), expected);
    }

    void nonTextValueFailsWithItsName_data()
    {
        QTest::addColumn<QByteArray>("line");
        // QSettings turns these three spellings into a string list, a rectangle and a byte array.
        // The store must not convert any of them to text quietly.
        QTest::newRow("list") << QByteArray("Menu4=a, b\n");
        QTest::newRow("rectangle") << QByteArray("Menu4=@Rect(1 2 3 4)\n");
        QTest::newRow("byte array") << QByteArray("Menu4=@ByteArray(abc)\n");
    }

    void nonTextValueFailsWithItsName()
    {
        QFETCH(QByteArray, line);
        const QString path = Path(QStringLiteral("typed/%1.conf").arg(QTest::currentDataTag()));
        WriteFile(path, "[General]\nURL1=http://a.example/\n" + line);
        const SettingsStore store(path);
        // The odd value sits in the same file, but reading a neighbour must still work.
        QCOMPARE(store.ReadString(QStringLiteral("URL1")), QStringLiteral("http://a.example/"));
        try {
            store.ReadString(QStringLiteral("Menu4"));
            QFAIL("a non-text value was read as text");
        } catch (const StoreError &error) {
            QCOMPARE(QString::fromUtf8(error.what()), QStringLiteral("Invalid data type for 'Menu4'"));
        }
    }

    void refusedWriteFailsAndKeepsTheFile()
    {
        // A folder where the file should be: no write can succeed, whoever runs the test.
        const QString path = Path(QStringLiteral("blocked/Quorlin.conf"));
        QVERIFY(QDir().mkpath(path));
        const SettingsStore store(path);
        try {
            store.WriteString(QStringLiteral("URL2"), QStringLiteral("x"));
            QFAIL("a refused write was reported as success");
        } catch (const StoreError &error) {
            // Why, not only that.
            QCOMPARE(QString::fromUtf8(error.what()),
                     QStringLiteral("Failed to set data for 'URL2' in '%1': it is a folder, not a file").arg(path));
        }
        // The two calls report differently: WriteString names the value it could not set, while
        // WriteStrings, which may carry many, names just the file. Both give the reason after the
        // path.
        try {
            store.WriteStrings({{QStringLiteral("URL2"), QStringLiteral("x")}});
            QFAIL("a refused save was reported as success");
        } catch (const StoreError &error) {
            QCOMPARE(QString::fromUtf8(error.what()),
                     QStringLiteral("Failed to save the settings to '%1': it is a folder, not a file").arg(path));
        }
    }

    // A full disk cuts a file of the save short, whichever it is: the write must fail and say so,
    // the old file stay whole, the value that never reached the disk not be read back, and nothing
    // be left beside the store.
    void writeCutShortKeepsTheOldFile_data()
    {
        QTest::addColumn<int>("notes");   // bytes of comment lines in the old file
        QTest::addColumn<qint64>("room"); // bytes allowed beyond the old file's size
        QTest::addColumn<QString>("why");
        // The rows fail at successive steps of one save. With one byte less than the old file's
        // size, not even the copy of it fits.
        QTest::newRow("copy of the old file cut short")
            << 0 << qint64(-1) << "cannot write a temporary copy beside it: File too large";
        QTest::newRow("QSettings' scratch file cut short")
            << 0 << qint64(4) << "cannot write a temporary file beside it: File too large";
        QTest::newRow("new file cut short") << 4000 << qint64(4) << "cannot write the new file: File too large";
    }

    void writeCutShortKeepsTheOldFile()
    {
        if (!FileSizeLimit::Supported)
            QSKIP("needs a file size limit");
        QFETCH(int, notes);
        QFETCH(qint64, room);
        QFETCH(QString, why);
        const QString path = Path(QStringLiteral("full/%1/Quorlin.conf").arg(QTest::currentDataTag()));
        // Turns every 99th semicolon into a line break without changing the length: 4000 bytes
        // become 40 comment lines of 99 bytes and a last piece of 40. With no notes the file
        // starts out empty.
        WriteFile(path, QByteArray(notes, ';').replace(QByteArray(99, ';'), QByteArray(98, ';') + '\n'));
        const SettingsStore store(path);
        store.WriteString(QStringLiteral("URL1"), QStringLiteral("http://kept.example/"));
        const QByteArray content = ReadFile(path);
        try {
            // Measured after URL1 is stored, so the room is counted from the file the failing
            // write starts with. The object goes out of scope when the exception leaves the block,
            // so the checks below run without the limit.
            const FileSizeLimit diskFull(content.size() + room);
            store.WriteString(QStringLiteral("URL2"), QStringLiteral("http://lost.example/"));
            QFAIL("a write cut short was reported as success");
        } catch (const StoreError &error) {
            QCOMPARE(QString::fromUtf8(error.what()),
                     QStringLiteral("Failed to set data for 'URL2' in '%1': %2").arg(path, why));
        }
        QCOMPARE(ReadFile(path), content);
        QCOMPARE(store.ReadString(QStringLiteral("URL1")), QStringLiteral("http://kept.example/"));
        // The same store object is asked, so a value kept in memory after the failed write would
        // be noticed here.
        QCOMPARE(store.ReadString(QStringLiteral("URL2")), QString());
        QCOMPARE(FolderEntries(path), QStringList{"Quorlin.conf"});
    }

    // The value a save writes goes into the text as it is: every other line stays byte for byte,
    // whatever QSettings makes of it, and a value that is already stored changes nothing.
    void saveKeepsEveryOtherLine_data()
    {
        QTest::addColumn<QByteArray>("before");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QByteArray>("after");

        QTest::newRow("; comment lines") << QByteArray("; my sites\n[General]\n; the first\nURL1=a\nURL2=b\n") << "URL1"
                                         << QByteArray("; my sites\n[General]\n; the first\nURL1=new\nURL2=b\n");
        QTest::newRow("# comment lines") << QByteArray("# my sites\n[General]\n# the first\nURL1=a\n") << "URL1"
                                         << QByteArray("# my sites\n[General]\n# the first\nURL1=new\n");
        QTest::newRow("# line with an equals sign") << QByteArray("[General]\n# URL1 = old one\nURL1=a\n") << "URL1"
                                                    << QByteArray("[General]\n# URL1 = old one\nURL1=new\n");
        // The blank before ';' counts as part of the old value and goes with it, hence `URL1=new;
        // the forum`.
        QTest::newRow("comment after the value") << QByteArray("[General]\nURL1=a ; the forum\n") << "URL1"
                                                 << QByteArray("[General]\nURL1=new; the forum\n");
        QTest::newRow("blanks around the equals sign")
            << QByteArray("[General]\n  URL1 =  a\n") << "URL1" << QByteArray("[General]\n  URL1 =  new\n");
        QTest::newRow("new key after the last of its section")
            << QByteArray("[General]\nURL1=a\nURL3=c\n\n; the rest\n[Other]\nx=1\n") << "URL2"
            << QByteArray("[General]\nURL1=a\nURL3=c\nURL2=new\n\n; the rest\n[Other]\nx=1\n");
        QTest::newRow("CRLF line breaks") << QByteArray("[General]\r\nURL1=a\r\nURL2=b\r\n") << "URL3"
                                          << QByteArray("[General]\r\nURL1=a\r\nURL2=b\r\nURL3=new\r\n");
        QTest::newRow("no root section yet") << QByteArray("; notes\n[Other]\nx=1\n") << "URL1"
                                             << QByteArray("; notes\n[Other]\nx=1\n[General]\nURL1=new\n");
        QTest::newRow("root keys before any section")
            << QByteArray("URL1=a\n[Other]\nx=1\n") << "URL2" << QByteArray("URL1=a\nURL2=new\n[Other]\nx=1\n");
        QTest::newRow("lower-case general")
            << QByteArray("[general]\nURL1=a\n") << "URL1" << QByteArray("[general]\nURL1=new\n");
        QTest::newRow("no line break at the end")
            << QByteArray("[General]\nURL1=a") << "URL2" << QByteArray("[General]\nURL1=a\nURL2=new\n");
        QTest::newRow("quoted value over two lines") << QByteArray("[General]\nURL1=\"a\nb\"\nURL2=c\n") << "URL1"
                                                     << QByteArray("[General]\nURL1=new\nURL2=c\n");
        QTest::newRow("key twice: the later counts") << QByteArray("[General]\nURL1=first\nURL1=second\n") << "URL1"
                                                     << QByteArray("[General]\nURL1=first\nURL1=new\n");
        QTest::newRow("same key in another section") << QByteArray("[General]\nURL1=a\n[Other]\nURL1=b\n") << "URL1"
                                                     << QByteArray("[General]\nURL1=new\n[Other]\nURL1=b\n");
        // QSettings reads URL1 here as a list and Menu1 as a byte array. Their lines must still
        // come out as they were, so the file cannot simply be written back by QSettings.
        QTest::newRow("values that are not text")
            << QByteArray("[General]\nURL1=http://a.example/?x=1,2\nMenu1=@ByteArray(abc)\nURL2=b\n") << "URL2"
            << QByteArray("[General]\nURL1=http://a.example/?x=1,2\nMenu1=@ByteArray(abc)\nURL2=new\n");
        QTest::newRow("byte order mark") << QByteArray("\xef\xbb\xbf[General]\nURL1=a\n") << "URL1"
                                         << QByteArray("\xef\xbb\xbf[General]\nURL1=new\n");
        // The broken header still ends the root section: URL3 goes before it, after URL1, and not
        // after the URL2 line that follows it.
        QTest::newRow("broken section header")
            << QByteArray("[General]\nURL1=http://kept.example/\n[Unclosed section\nURL2=x\n") << "URL3"
            << QByteArray("[General]\nURL1=http://kept.example/\nURL3=new\n[Unclosed section\nURL2=x\n");
        QTest::newRow("key of a group that is not there yet")
            << QByteArray("[General]\nURL1=a\n") << "LastQuery/Keywords"
            << QByteArray("[General]\nURL1=a\n[LastQuery]\nKeywords=new\n");
        // The new key goes into its section where that stands, after Combinator and before the
        // blank line, although the root section comes later in the file.
        QTest::newRow("key of a group before the root section")
            << QByteArray("[LastQuery]\nCombinator=AND\n\n[General]\nURL1=a\n") << "LastQuery/Keywords"
            << QByteArray("[LastQuery]\nCombinator=AND\nKeywords=new\n\n[General]\nURL1=a\n");
        QTest::newRow("group key replaced, root key of that name kept")
            << QByteArray("[General]\nKeywords=a\n[LastQuery]\nKeywords=b\n") << "LastQuery/Keywords"
            << QByteArray("[General]\nKeywords=a\n[LastQuery]\nKeywords=new\n");
        QTest::newRow("group key in a file without a line break at the end")
            << QByteArray("[General]\nURL1=a") << "LastQuery/Keywords"
            << QByteArray("[General]\nURL1=a\n[LastQuery]\nKeywords=new\n");
        // `"new"  ` with its quotes and blanks already reads as `new`. Were the line written
        // anyway, the quotes and the two blanks before the comment would be lost.
        QTest::newRow("unchanged value: nothing written")
            << QByteArray("[General]\nURL1 = \"new\"  ; as before\n") << "URL1"
            << QByteArray("[General]\nURL1 = \"new\"  ; as before\n");
    }

    void saveKeepsEveryOtherLine()
    {
        QFETCH(QByteArray, before);
        QFETCH(QString, name);
        QFETCH(QByteArray, after);
        const QString path = Path(QStringLiteral("kept/%1/Quorlin.conf").arg(QTest::currentDataTag()));
        WriteFile(path, before);
        QVariantMap others;
        {
            // Notes what QSettings makes of all other keys before the save. The block ends this
            // QSettings object before the store touches the file.
            QSettings settings(path, QSettings::IniFormat);
            for (const QString &key : settings.allKeys())
                if (key != name)
                    others.insert(key, settings.value(key));
        }

        const SettingsStore store(path);
        store.WriteString(name, QStringLiteral("new"));
        QCOMPARE(ReadFile(path), after);
        QCOMPARE(store.ReadString(name), QStringLiteral("new"));
        QSettings settings(path, QSettings::IniFormat);
        // Equal bytes are not the whole check: the other keys must also still read as the same
        // values, of the same types, as before the save.
        for (auto it = others.cbegin(); it != others.cend(); ++it)
            QCOMPARE(settings.value(it.key()), it.value());
        QCOMPARE(FolderEntries(path), QStringList{"Quorlin.conf"});
    }

    // Many values, one save: every one of them in, in the order given, later ones of a name winning.
    void writeStringsSavesAllInOne()
    {
        const QString path = Path(QStringLiteral("batch/Quorlin.conf"));
        WriteFile(path, "; hand notes\n[General]\nURL2=old\nMenu2=@ByteArray(x)\n");
        const SettingsStore store(path);
        // URL1 is given twice. Its later text `one` wins, but its line stands before that of
        // Forum1, where the name was first given; URL2 exists already and is replaced in place.
        store.WriteStrings({{"URL1", "a,b"}, {"URL2", "two"}, {"Forum1", "*"}, {"URL1", "one"}});
        QCOMPARE(ReadFile(path),
                 QByteArray("; hand notes\n[General]\nURL2=two\nMenu2=@ByteArray(x)\nURL1=one\nForum1=*\n"));
        const StoredStrings read = store.ReadStrings({"URL1", "URL2", "Forum1", "Menu2", "Menu9"});
        QCOMPARE(read.value("URL1").text, QStringLiteral("one"));
        QCOMPARE(read.value("URL2").text, QStringLiteral("two"));
        QCOMPARE(read.value("Forum1").text, QStringLiteral("*"));
        // An unreadable value and an absent one are told apart: Menu2 is marked as not readable,
        // while Menu9, which is not in the file, counts as readable with an empty text.
        QVERIFY(!read.value("Menu2").readable);
        QVERIFY(read.value("Menu9").readable);
        QCOMPARE(read.value("Menu9").text, QString());
    }

    // One value that is not text among text ones: only that one is unreadable.
    void readStringsMarksOnlyTheUnreadable_data()
    {
        QTest::addColumn<QByteArray>("line");
        QTest::addColumn<QString>("name");
        QTest::newRow("address with a comma") << QByteArray("URL1=http://a.example/?x=1,2\n") << "URL1";
        QTest::newRow("byte array") << QByteArray("URL2=@ByteArray(http://b.example/)\n") << "URL2";
        QTest::newRow("rectangle flag") << QByteArray("Menu1=@Rect(1 2 3 4)\n") << "Menu1";
    }

    void readStringsMarksOnlyTheUnreadable()
    {
        QFETCH(QByteArray, line);
        QFETCH(QString, name);
        const QString path = Path(QStringLiteral("unread/%1/Quorlin.conf").arg(QTest::currentDataTag()));
        // The odd line is added after plain lines for the same names. As the later of a key
        // counts, it overrides the plain one, and the other two names keep their texts.
        WriteFile(path, "[General]\nURL1=one\nURL2=two\nMenu1=*\n" + line);
        const QStringList names{"URL1", "URL2", "Menu1"};
        const StoredStrings read = SettingsStore(path).ReadStrings(names);
        // The keys come back sorted and not in the order asked for, so Menu1 stands first.
        QCOMPARE(read.keys(), QStringList({"Menu1", "URL1", "URL2"}));
        const QMap<QString, QString> texts{{"URL1", "one"}, {"URL2", "two"}, {"Menu1", "*"}};
        for (const QString &each : names) {
            QCOMPARE(read.value(each).readable, each != name);
            QCOMPARE(read.value(each).text, each == name ? QString() : texts.value(each));
        }
    }

    void saveKeepsTheFileMode_data()
    {
        QTest::addColumn<int>("mode");
        QTest::newRow("0644") << 0644;
        QTest::newRow("0600") << 0600;
        // The usual umask of 022 would take the group's write permission from a newly created
        // file, so a save that puts a new file in place has to carry the mode over itself.
        QTest::newRow("0664") << 0664;
        QTest::newRow("0640") << 0640;
    }

    void saveKeepsTheFileMode()
    {
#ifndef Q_OS_UNIX
        QSKIP("Unix file modes");
#else
        QFETCH(int, mode);
        const QString path = Path(QStringLiteral("mode/%1/Quorlin.conf").arg(QTest::currentDataTag()));
        WriteFile(path, "[General]\nURL1=a\n");
        QCOMPARE(::chmod(QFile::encodeName(path).constData(), mode_t(mode)), 0);
        const SettingsStore store(path);
        // One save through each of the two writing calls before the mode is looked at, so neither
        // may change it.
        store.WriteString(QStringLiteral("URL1"), QStringLiteral("b"));
        store.WriteStrings({{"URL2", "c"}, {"Menu2", "*"}});
        struct stat st
        {
        };
        QCOMPARE(::stat(QFile::encodeName(path).constData(), &st), 0);
        // The mask drops the file type from st_mode and keeps the permission bits together with
        // setuid, setgid and sticky.
        QCOMPARE(int(st.st_mode & 07777), mode);
        QCOMPARE(ReadFile(path), QByteArray("[General]\nURL1=b\nURL2=c\nMenu2=*\n"));
#endif
    }

    // The link stays a link to the same file, and that file gets the new text.
    void saveWritesThroughASymlink_data()
    {
        QTest::addColumn<bool>("relative");
        QTest::newRow("absolute link") << false;
        QTest::newRow("relative link") << true;
    }

    void saveWritesThroughASymlink()
    {
        QFETCH(bool, relative);
        const QString folder = Path(QStringLiteral("linked/%1").arg(QTest::currentDataTag()));
        const QString target = folder + QStringLiteral("/dotfiles/Quorlin.conf");
        const QString link = folder + QStringLiteral("/config/Quorlin.conf");
        WriteFile(target, "; kept in my dotfiles\n[General]\nURL1=old\n");
        QDir().mkpath(QFileInfo(link).absolutePath());
        // A relative link is resolved from the folder it lies in, here config, so `../dotfiles`
        // leads to the target's folder.
        QVERIFY(QFile::link(relative ? QStringLiteral("../dotfiles/Quorlin.conf") : target, link));
        const QString linkText = QFileInfo(link).symLinkTarget();

        const SettingsStore store(link);
        QCOMPARE(store.ReadString(QStringLiteral("URL1")), QStringLiteral("old"));
        store.WriteStrings({{"URL1", "new"}, {"URL2", "two"}});

        // A save that renamed its new file over the link would leave an ordinary file here and the
        // old text in the target. The checks below look at both ends.
        QVERIFY(QFileInfo(link).isSymLink());
        QCOMPARE(QFileInfo(link).symLinkTarget(), linkText);
        QCOMPARE(ReadFile(target), QByteArray("; kept in my dotfiles\n[General]\nURL1=new\nURL2=two\n"));
        QCOMPARE(store.ReadString(QStringLiteral("URL2")), QStringLiteral("two"));
        QCOMPARE(FolderEntries(link), QStringList{"Quorlin.conf"});
        // Temporary files may lie beside the link or beside its target, so both folders must hold
        // nothing but the store.
        QCOMPARE(FolderEntries(target), QStringList{"Quorlin.conf"});
    }

    // Far larger than the table needs: refused at once, by every call, with the file and the
    // limit named, and left as it is.
    void oversizedFileIsRefusedAndUntouched_data()
    {
        QTest::addColumn<QString>("call");
        QTest::newRow("ReadString") << "ReadString";
        QTest::newRow("ReadStrings") << "ReadStrings";
        QTest::newRow("WriteString") << "WriteString";
        QTest::newRow("WriteStrings") << "WriteStrings";
    }

    void oversizedFileIsRefusedAndUntouched()
    {
        QFETCH(QString, call);
        const QString path = Path(QStringLiteral("huge/%1/Quorlin.conf").arg(call));
        const QByteArray content = OversizedContent();
        WriteFile(path, content);
        // Kept to show that the file was not even rewritten with the same bytes, which comparing
        // the content would not reveal.
        const QDateTime modified = QFileInfo(path).lastModified();
        const SettingsStore store(path);
        try {
            if (call == QLatin1String("ReadString"))
                store.ReadString(QStringLiteral("URL1"));
            else if (call == QLatin1String("ReadStrings"))
                store.ReadStrings({QStringLiteral("URL1")});
            else if (call == QLatin1String("WriteString"))
                store.WriteString(QStringLiteral("URL1"), QStringLiteral("x"));
            else
                store.WriteStrings({{QStringLiteral("URL1"), QStringLiteral("x")}});
            // Reached only if the call returned. Just StoreTooLarge is caught below, so an
            // exception of another type also fails the test.
            QFAIL("an oversized store was used");
        } catch (const StoreTooLarge &error) {
            const QString message = QString::fromUtf8(error.what());
            QVERIFY2(message.contains(QStringLiteral("'%1'").arg(path)), qPrintable(message));
            QVERIFY2(message.contains(QString::number(SettingsStore::MaxStoreFileBytes)), qPrintable(message));
            // The message must give the actual size as well as the limit, along with the path in
            // quotes.
            QVERIFY2(message.contains(QString::number(content.size())), qPrintable(message));
        }
        QCOMPARE(ReadFile(path), content);
        QCOMPARE(QFileInfo(path).lastModified(), modified);
        QCOMPARE(FolderEntries(path), QStringList{"Quorlin.conf"});
    }

    // A value that would make the file too large is refused before any of it is written: with no
    // room on the disk for a single byte, the store still says why it refused, not that the disk
    // is full.
    void oversizedValueIsRefusedAtOnce()
    {
        if (!FileSizeLimit::Supported)
            QSKIP("no file size limit on this system");
        const QString path = Path(QStringLiteral("hugevalue/Quorlin.conf"));
        WriteFile(path, "[General]\nURL1=a\n");
        const SettingsStore store(path);
        try {
            const FileSizeLimit diskFull(0);
            // A value of 50 * 1024 * 1024 characters, far above the limit. With the file size
            // limit at 0, a save that tried to write first would end with a different message than
            // the one expected below.
            store.WriteStrings({{QStringLiteral("URL2"), QString(50 * 1024 * 1024, QLatin1Char('x'))}});
            QFAIL("an oversized value was stored");
        } catch (const StoreError &error) {
            QVERIFY2(QString::fromUtf8(error.what())
                         .endsWith(QStringLiteral("would make the file larger than the limit of %1 bytes")
                                       .arg(SettingsStore::MaxStoreFileBytes)),
                     error.what());
        }
        QCOMPARE(ReadFile(path), QByteArray("[General]\nURL1=a\n"));
        QCOMPARE(FolderEntries(path), QStringList{"Quorlin.conf"});
    }

    // A store just under the limit is read and saved.
    void storeAtTheLimitIsUsable()
    {
        const QString path = Path(QStringLiteral("atlimit/Quorlin.conf"));
        // The value has 18 + 1000000 characters; with the section header, `URL1=` and the line
        // breaks the file comes to 1000034 bytes.
        const QString longValue = QStringLiteral("http://a.example/?") + QString(1000 * 1000, QLatin1Char('q'));
        WriteFile(path, "[General]\nURL1=" + longValue.toLatin1() + "\n");
        // Checks the test's own premise: should the store's limit ever drop below this size, the
        // failure shows here and not as a puzzling exception further on.
        QVERIFY(QFileInfo(path).size() <= SettingsStore::MaxStoreFileBytes);
        const SettingsStore store(path);
        for (int n = 1; n <= 15; ++n)
            QCOMPARE(store.ReadString(QStringLiteral("URL%1").arg(n)).size(), n == 1 ? longValue.size() : 0);
        // The save adds `Menu1=*` and a line break, 8 bytes, and must still fit under the limit.
        store.WriteString(QStringLiteral("Menu1"), QStringLiteral("*"));
        QCOMPARE(store.ReadString(QStringLiteral("URL1")), longValue);
    }

    // What a save killed half way leaves beside the store is gone after the next save; what is
    // not of its naming, or is still in use by a save under way, stays.
    void interruptedSaveLeftoversAreRemoved_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("folder");
        QTest::addColumn<bool>("inUse");
        QTest::addColumn<bool>("removed");
        // A leftover is a folder named after the store's file, then `.unsaved-` and six letters or
        // digits, which nobody holds a lock on. The rows after the first each break part of that
        // and must be left alone.
        QTest::newRow("killed save") << "Quorlin.conf.unsaved-a1B2c3" << true << false << true;
        QTest::newRow("save under way") << "Quorlin.conf.unsaved-d4E5f6" << true << true << false;
        QTest::newRow("file of the same name") << "Quorlin.conf.unsaved-g7H8i9" << false << false << false;
        QTest::newRow("longer name") << "Quorlin.conf.unsaved-a1B2c3d" << true << false << false;
        QTest::newRow("another store's") << "Other.conf.unsaved-a1B2c3" << true << false << false;
        QTest::newRow("a backup") << "Quorlin.conf.backup" << false << false << false;
        QTest::newRow("a backup folder") << "Quorlin.conf.backup" << true << false << false;
    }

    void interruptedSaveLeftoversAreRemoved()
    {
        QFETCH(QString, name);
        QFETCH(bool, folder);
        QFETCH(bool, inUse);
        QFETCH(bool, removed);
#ifndef Q_OS_UNIX
        if (inUse)
            QSKIP("locks of saves under way are Unix locks");
#endif
        const QString path = Path(QStringLiteral("leftover/%1/Quorlin.conf").arg(QTest::currentDataTag()));
        WriteFile(path, "[General]\nURL1=a\n");
        const QString leftover = QFileInfo(path).absoluteDir().filePath(name);
        if (folder) {
            // The folder is given contents, so its removal has to take the files inside along with
            // it.
            QVERIFY(QDir().mkpath(leftover));
            WriteFile(leftover + QStringLiteral("/Quorlin.conf"), QByteArray(1000, 'x'));
            WriteFile(leftover + QStringLiteral("/new-lines.ini"), "[General]\nURL1=b\n");
        } else {
            WriteFile(leftover, "kept");
        }
#ifdef Q_OS_UNIX
        // A save under way holds a lock on its folder.
        const int held = inUse ? ::open(QFile::encodeName(leftover).constData(), O_RDONLY) : -1;
        // flock belongs to the open file description, not to the process. The lock taken here
        // therefore also blocks an attempt by the store in this same process through a descriptor
        // of its own.
        if (inUse)
            QCOMPARE(::flock(held, LOCK_EX | LOCK_NB), 0);
#endif

        const SettingsStore store(path);
        store.WriteString(QStringLiteral("URL1"), QStringLiteral("b"));
        // The first check follows an ordinary save, which removes the unlocked leftover and passes
        // over the locked one.
        QCOMPARE(QFileInfo::exists(leftover), !removed);
        QCOMPARE(ReadFile(path), QByteArray("[General]\nURL1=b\n"));
#ifdef Q_OS_UNIX
        // Closing the descriptor releases the lock, so the folder now looks like that of a save
        // that was killed.
        if (held >= 0)
            ::close(held);
#endif
        // At start likewise; a save that was under way and ended without its folder is a leftover now.
        store.RemoveInterruptedSaves();
        // By now the folder that was in use is gone as well: for that row `removed` is false but
        // `inUse` is true, so it must no longer exist.
        QCOMPARE(QFileInfo::exists(leftover), !removed && !inUse);
        QCOMPARE(ReadFile(path), QByteArray("[General]\nURL1=b\n"));
    }

    // A save really killed half way (by the signal of a file grown past its size limit) leaves its
    // folder beside the store and the store as it was; the next save removes the folder.
    void aSaveKilledHalfWayLeavesNothingAfterTheNext()
    {
#ifndef Q_OS_UNIX
        QSKIP("needs fork and a file size limit");
#else
        const QString path = Path(QStringLiteral("killed/Quorlin.conf"));
        // The comment lines make the file large enough for the earlier, smaller files of the save
        // to fit. The limit below is then first passed while the new file is written, when the
        // temporary folder already exists.
        WriteFile(path, QByteArray(4000, ';') + "\n[General]\nURL1=http://kept.example/\n");
        const QByteArray content = ReadFile(path);
        const pid_t child = ::fork();
        // The child is a copy of the whole test program. It leaves through _exit, which runs no
        // destructors or exit handlers; otherwise it would remove the temporary folder that the
        // parent still uses.
        if (child == 0) {
            // The default action of SIGXFSZ writes a core dump; a core limit of 0 prevents that
            // file.
            const rlimit noCore{0, 0};
            ::setrlimit(RLIMIT_CORE, &noCore);
            const rlimit full{rlim_t(content.size() + 4), rlim_t(content.size() + 4)};
            ::setrlimit(RLIMIT_FSIZE, &full);
            // The child inherits the parent's handling of signals. If SIGXFSZ were ignored, the
            // write would just fail with an error and the save could clean up, which is not the
            // case tested here.
            std::signal(SIGXFSZ, SIG_DFL);
            try {
                SettingsStore(path).WriteString(QStringLiteral("URL2"), QStringLiteral("http://lost.example/"));
            } catch (...) {
            }
            ::_exit(0);
        }
        QVERIFY(child > 0);
        int status = 0;
        QCOMPARE(::waitpid(child, &status, 0), child);
        // A child that got through the save or caught an exception ends with _exit(0) and fails
        // this check, so what follows is sure to look at a killed save.
        QVERIFY2(WIFSIGNALED(status) && WTERMSIG(status) == SIGXFSZ, "the save was not killed");

        QCOMPARE(ReadFile(path), content);
        const QStringList left = FolderEntries(path);
        // The store and one leftover. In the order by name the store comes first, as its name is
        // the beginning of the other, so the leftover is at index 1.
        QCOMPARE(left.size(), 2);
        QVERIFY2(left[1].startsWith(QLatin1String("Quorlin.conf.unsaved-")), qPrintable(left[1]));

        const SettingsStore store(path);
        // This save has two things to do: store the value that was lost, and clear away the dead
        // child's folder, whose lock ended with the process.
        store.WriteString(QStringLiteral("URL2"), QStringLiteral("http://saved.example/"));
        QCOMPARE(FolderEntries(path), QStringList{"Quorlin.conf"});
        QCOMPARE(store.ReadString(QStringLiteral("URL1")), QStringLiteral("http://kept.example/"));
        QCOMPARE(store.ReadString(QStringLiteral("URL2")), QStringLiteral("http://saved.example/"));
#endif
    }

    // The program removes them at start, without a save.
    void leftoversAreRemovedWithoutASave()
    {
        const QString path = Path(QStringLiteral("atstart/Quorlin.conf"));
        WriteFile(path, "[General]\nURL1=a\n");
        const QString leftover = QFileInfo(path).absoluteDir().filePath(QStringLiteral("Quorlin.conf.unsaved-Zz0099"));
        QVERIFY(QDir().mkpath(leftover));
        WriteFile(leftover + QStringLiteral("/Quorlin.conf"), "[General]\n");
        // Called on a store object that has neither read nor written anything, and it must leave
        // the store's own file as it is.
        SettingsStore(path).RemoveInterruptedSaves();
        QCOMPARE(FolderEntries(path), QStringList{"Quorlin.conf"});
        QCOMPARE(ReadFile(path), QByteArray("[General]\nURL1=a\n"));
    }
};

// These tests need files and processes but no windows, so a main without a GUI application is
// enough.
QTEST_GUILESS_MAIN(TestSettingsStore)
#include "test_settings_store.moc"
