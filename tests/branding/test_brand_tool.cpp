#include "tests/support/test_main.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

namespace {

const QByteArrayList Tags = {"XLINK1", "XLINK2", "XLINK3", "XLINK4", "XLINK5",
                             "XLINK6", "XITEM1", "XITEM2", "XITEM3", "XITEM4"};

struct Outcome
{
    int exitCode = -1;
    QByteArray out;
    QByteArray err;
};

Outcome Run(const QString &program, const QStringList &arguments)
{
    QProcess process;
    process.start(program, arguments);
    if (!process.waitForFinished(60000) || process.exitStatus() != QProcess::NormalExit)
        return {};
    return {process.exitCode(), process.readAllStandardOutput(), process.readAllStandardError()};
}

Outcome Tool(const QStringList &arguments)
{
    return Run(QStringLiteral(BRAND_TOOL), arguments);
}

QByteArray Contents(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        qFatal("cannot read %s", qPrintable(path));
    return file.readAll();
}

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

qsizetype Occurrences(const QByteArray &data, const QByteArray &needle)
{
    qsizetype count = 0;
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
    QTemporaryDir m_dir;
    int m_copies = 0;

    // A copy in a folder of its own, so leftovers of the tool can be seen.
    QString CopyOf(const QString &source, QFile::Permissions permissions = {})
    {
        const QString folder = m_dir.filePath(QStringLiteral("copy%1").arg(++m_copies));
        QDir().mkpath(folder);
        const QString target = folder + QLatin1Char('/') + QFileInfo(source).fileName();
        if (!QFile::copy(source, target))
            qFatal("cannot copy %s", qPrintable(source));
        QFile::setPermissions(target, permissions ? permissions : QFile::permissions(source));
        return target;
    }

    static QStringList FolderEntries(const QString &file)
    {
        return QFileInfo(file).dir().entryList(QDir::Files | QDir::Hidden | QDir::System);
    }

    static void VerifySlotsOnce(const QByteArray &data)
    {
        for (const QByteArray &tag : Tags) {
            QVERIFY2(Occurrences(data, tag) == 1, tag.constData());
            const QByteArray slot = data.mid(data.indexOf(tag), 86);
            QCOMPARE(slot.size(), 86);
            QCOMPARE(slot.back(), ' ');
            for (char c : slot)
                QVERIFY2(static_cast<unsigned char>(c) >= 32, tag.constData());
        }
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
    }

    void builtProgramHoldsEachSlotOnce()
    {
        VerifySlotsOnce(Contents(QStringLiteral(QUORLIN_EXECUTABLE)));
    }

    void strippedProgramKeepsItsSlots()
    {
        const QString strip = QStandardPaths::findExecutable(QStringLiteral("strip"));
        if (strip.isEmpty())
            QSKIP("strip (binutils) is not installed");
        const QString copy = CopyOf(QStringLiteral(QUORLIN_EXECUTABLE));
        QCOMPARE(Run(strip, {copy}).exitCode, 0);
        QVERIFY(Contents(copy).size() < Contents(QStringLiteral(QUORLIN_EXECUTABLE)).size());
        VerifySlotsOnce(Contents(copy));
        const Outcome stripped = Tool({QStringLiteral("list"), copy});
        QCOMPARE(stripped.exitCode, 0);
        QCOMPARE(stripped.out, Tool({QStringLiteral("list"), QStringLiteral(QUORLIN_EXECUTABLE)}).out);
    }

    void listShowsTheTenSlots()
    {
        const Outcome listed = Tool({QStringLiteral("list"), QStringLiteral(BRAND_PROBE)});
        QCOMPARE(listed.exitCode, 0);
        const QMap<QString, QString> slots = Lines(listed.out);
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
        QVERIFY(was.value(QStringLiteral("XITEM1")) != caption);
        QVERIFY(was.value(QStringLiteral("XLINK5")) != sponsor);

        // Only the 80 value bytes of the two slots changed.
        const qsizetype item = before.indexOf("XITEM1") + 6;
        const qsizetype link = before.indexOf("XLINK5") + 6;
        for (qsizetype i = 0; i < before.size(); ++i) {
            const bool inSlot = (i >= item && i < item + 80) || (i >= link && i < link + 80);
            if (!inSlot && before[i] != after[i])
                QFAIL(qPrintable(QStringLiteral("byte %1 changed outside the slots").arg(i)));
        }
    }

    void patchedProgramShowsItsNewValuesAtNextStart_data()
    {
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
        QTest::newRow("blank home link") << "XLINK6" << "" << "link6" << "";
        QTest::newRow("blank home link opens nothing") << "XLINK6" << "" << "open-link6" << "";
        QTest::newRow("local program opens nothing") << "XLINK1" << "file:///usr/bin/xterm" << "open-link1" << "";
    }

    void patchedProgramShowsItsNewValuesAtNextStart()
    {
        QFETCH(QString, tag);
        QFETCH(QString, value);
        QFETCH(QString, key);
        QFETCH(QString, shown);

        const QString probe = CopyOf(QStringLiteral(BRAND_PROBE),
                                     QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ReadGroup
                                         | QFile::ExeGroup);
        const QFile::Permissions permissions = QFile::permissions(probe);
        const QMap<QString, QString> before = Lines(Run(probe, {}).out);
        QVERIFY(before.value(key) != shown);

        const Outcome set = Tool({QStringLiteral("set"), probe, tag + QLatin1Char('=') + value});
        QCOMPARE(set.exitCode, 0);
        QCOMPARE(QFile::permissions(probe), permissions);
        QCOMPARE(FolderEntries(probe), QStringList{QFileInfo(probe).fileName()});

        const Outcome run = Run(probe, {});
        QCOMPARE(run.exitCode, 0);
        QMap<QString, QString> after = Lines(run.out);
        QCOMPARE(after.value(key), shown);
        // The other slots keep their values.
        const QString slot = key.mid(key.indexOf(QLatin1Char('-')) + 1);
        for (const QString &other : before.keys())
            if (!other.endsWith(slot))
                QCOMPARE(after.value(other), before.value(other));
    }

    void refusalsWriteNothing_data()
    {
        QTest::addColumn<QString>("fixture");
        QTest::addColumn<QStringList>("assignments");
        QTest::addColumn<QString>("message");

        const QString probe = QStringLiteral("probe");
        QTest::newRow("value of 81 bytes") << probe << QStringList{"XITEM1=" + QString(81, QLatin1Char('a'))}
                                           << "at most 80";
        QTest::newRow("81 bytes of accented text")
            << probe << QStringList{"XITEM1=" + QString(40, QChar(0xE9)) + "a"} << "at most 80";
        QTest::newRow("line break") << probe << QStringList{"XITEM1=first\nsecond"} << "control character";
        QTest::newRow("tab") << probe << QStringList{"XITEM2=a\tb"} << "control character";
        QTest::newRow("escape sequence") << probe << QStringList{"XITEM3=\x1b[31mred"} << "control character";
        QTest::newRow("unknown tag") << probe << QStringList{"XLINK7=https://a.example"} << "unknown slot";
        QTest::newRow("tag in lower case") << probe << QStringList{"xitem1=a"} << "unknown slot";
        QTest::newRow("no value") << probe << QStringList{"XITEM1"} << "TAG=VALUE";
        QTest::newRow("tag given twice") << probe << QStringList{"XITEM1=a", "XITEM1=b"} << "given twice";
        QTest::newRow("good value beside a bad one") << probe << QStringList{"XITEM1=fine", "XITEM2=bad\r"}
                                                     << "control character";
        QTest::newRow("value holding a marker") << probe << QStringList{"XITEM1=see XLINK2 for more"}
                                                << "slot marker";
        QTest::newRow("slot twice in the file") << "duplicated" << QStringList{"XITEM1=a"} << "occurs 2 times";
        QTest::newRow("slot missing from the file") << "foreign" << QStringList{"XITEM1=a"} << "not found";
        QTest::newRow("slot cut off by the end of the file") << "truncated" << QStringList{"XITEM1=a"}
                                                             << "cut off";
    }

    void refusalsWriteNothing()
    {
        QFETCH(QString, fixture);
        QFETCH(QStringList, assignments);
        QFETCH(QString, message);

        const QString file = CopyOf(QStringLiteral(BRAND_PROBE));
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

    void listRefusesAFileWithoutSlots()
    {
        const QString file = m_dir.filePath(QStringLiteral("notes.txt"));
        Write(file, "nothing here\n");
        const Outcome listed = Tool({QStringLiteral("list"), file});
        QVERIFY(listed.exitCode > 0);
        QCOMPARE(listed.out, QByteArray());
        QVERIFY(listed.err.contains("not found"));
    }
};

QUORLIN_TEST_MAIN(TestBrandTool)
#include "test_brand_tool.moc"
