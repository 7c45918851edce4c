#include "config/settings_store.h"
#include "tests/support/file_size_limit.h"

#include <QDir>
#include <QFile>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

class TestSettingsStore : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir m_dir;
    QString Path(const QString &name) const { return m_dir.filePath(name); }

    static QByteArray ReadFile(const QString &path)
    {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    static void WriteFile(const QString &path, const QByteArray &content)
    {
        QDir().mkpath(QFileInfo(path).absolutePath());
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(content);
    }

private Q_SLOTS:
    void roundTripsEveryText_data()
    {
        QTest::addColumn<QString>("value");
        QTest::newRow("plain address") << QStringLiteral("http://forum.example/index.php?board=3");
        QTest::newRow("blanks at both ends") << QStringLiteral("  http://a.example/  ");
        QTest::newRow("lone blank") << QStringLiteral(" ");
        QTest::newRow("empty") << QString();
        QTest::newRow("commas") << QStringLiteral("a,b, c");
        QTest::newRow("double quotes") << QStringLiteral("say \"hi\" \"");
        QTest::newRow("backslashes") << QStringLiteral("C:\\forums\\\\x\\");
        QTest::newRow("semicolon and equals") << QStringLiteral("a;b=c; d = e");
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
        store.WriteRegString(QStringLiteral("URL7"), value);
        store.WriteRegString(QStringLiteral("Menu7"), QStringLiteral("*"));
        QCOMPARE(store.ReadRegString(QStringLiteral("URL7")), value);
        QCOMPARE(store.ReadRegString(QStringLiteral("Menu7")), QStringLiteral("*"));
        // A second store object reads the file itself, not a cache of the first.
        QCOMPARE(SettingsStore(Path(QStringLiteral("roundtrip/Quorlin.conf"))).ReadRegString(QStringLiteral("URL7")),
                 value);
    }

    void firstAccessCreatesTheStoreAndItsFolder()
    {
        const QString path = Path(QStringLiteral("fresh/Quorlin/Quorlin.conf"));
        const SettingsStore store(path);
        QCOMPARE(store.ReadRegString(QStringLiteral("URL1")), QString());
        QVERIFY(QFileInfo::exists(path));
    }

    void userStoreLivesInTheConfigFolder()
    {
        const QString expected = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation)
                                 + QStringLiteral("/Quorlin/Quorlin.conf");
        QCOMPARE(SettingsStore::UserStore().Location(), expected);
    }

    void nonTextValueFailsWithItsName_data()
    {
        QTest::addColumn<QByteArray>("line");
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
        QCOMPARE(store.ReadRegString(QStringLiteral("URL1")), QStringLiteral("http://a.example/"));
        try {
            store.ReadRegString(QStringLiteral("Menu4"));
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
            store.WriteRegString(QStringLiteral("URL2"), QStringLiteral("x"));
            QFAIL("a refused write was reported as success");
        } catch (const StoreError &error) {
            QCOMPARE(QString::fromUtf8(error.what()), QStringLiteral("Failed to set data for 'URL2'"));
        }
    }

    // A full disk cuts the new file short: the write must fail, the old file stay whole, and the
    // value that never reached the disk must not be read back.
    void writeCutShortKeepsTheOldFile()
    {
        if (!FileSizeLimit::Supported)
            QSKIP("needs a file size limit");
        const QString path = Path(QStringLiteral("full/Quorlin.conf"));
        const SettingsStore store(path);
        store.WriteRegString(QStringLiteral("URL1"), QStringLiteral("http://kept.example/"));
        const QByteArray content = ReadFile(path);
        {
            const FileSizeLimit diskFull(content.size());
            QVERIFY_THROWS_EXCEPTION(StoreError, store.WriteRegString(QStringLiteral("URL2"),
                                                                      QStringLiteral("http://lost.example/")));
        }
        QCOMPARE(ReadFile(path), content);
        QCOMPARE(store.ReadRegString(QStringLiteral("URL1")), QStringLiteral("http://kept.example/"));
        QCOMPARE(store.ReadRegString(QStringLiteral("URL2")), QString());
        QCOMPARE(QDir(QFileInfo(path).absolutePath()).entryList(QDir::Files), QStringList{"Quorlin.conf"});
    }

    void unparsableFileIsNeverReplaced()
    {
        const QString path = Path(QStringLiteral("broken/Quorlin.conf"));
        const QByteArray content = "[General]\nURL1=http://kept.example/\n[Unclosed section\nURL2=x\n";
        WriteFile(path, content);
        const SettingsStore store(path);
        QVERIFY_THROWS_EXCEPTION(StoreError, store.WriteRegString(QStringLiteral("URL3"), QStringLiteral("y")));
        QCOMPARE(ReadFile(path), content);
    }
};

QTEST_GUILESS_MAIN(TestSettingsStore)
#include "test_settings_store.moc"
