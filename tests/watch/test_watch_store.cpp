/*
 * Saves watches to ini files in a temporary directory and reads them back to show what survives.
 * NewStorePath() puts the starting text into a fresh file, a SettingsStore opens it, and a
 * WatchStore on top writes or reads the rows. The tests build a new WatchStore for each call, so
 * what Load() returns cannot come from the object that saved it. Further tests start from text as
 * a person might have typed it, or step outside the limit on the number of watches.
 */
#include "config/settings_store.h"
#include "watch/watch_store.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <QTimeZone>

using namespace quorlin;
using namespace std::chrono_literals;

namespace {

// Sets the three fields that say what to search and leaves the others at the defaults of Watch,
// which some tests then expect back.
Watch MakeWatch(const QString &name, const QString &keywords, const QString &deepSite = {})
{
    Watch watch;
    watch.name = name;
    watch.keywords = keywords;
    watch.deepSite = deepSite;
    return watch;
}

// Reads the raw bytes past the store, to see what is on disk rather than what Load() makes of it.
// A file that cannot be opened gives an empty array.
QByteArray ReadAll(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

// Watches as the settings store keeps them, for this process and for another one.
class TestWatchStore : public QObject
{
    Q_OBJECT

private:
    // Lives as long as the test object and takes the files of all its tests with it when it goes.
    QTemporaryDir m_dir;
    // Counted up before it is used, so the first file is store1.conf and no test finds another's
    // rows.
    int m_files = 0;

    QString NewStorePath(const QByteArray &content = {})
    {
        const QString path = m_dir.filePath(QStringLiteral("store%1.conf").arg(++m_files));
        QFile file(path);
        if (file.open(QIODevice::WriteOnly))
            file.write(content);
        return path;
    }

private Q_SLOTS:
    void keepsEveryField()
    {
        // The URL1 entry is there before any watch is saved, so that the last check can tell
        // whether Save() left other groups alone.
        const SettingsStore store(NewStorePath("[General]\nURL1=http://a.example/\n"));
        Watch apple = MakeWatch(QStringLiteral("apple"), QStringLiteral("apple, pear"));
        apple.choice = Combinator::And;
        apple.interval = 90min;
        // The 500 milliseconds matter: the times are compared exactly, so a store that kept whole
        // seconds would fail.
        apple.lastEnded = QDateTime(QDate(2026, 5, 4), QTime(3, 2, 1, 500), QTimeZone::utc());
        apple.lastEnd = Watch::End::Failed;
        // Semicolon, quotes and line break all have a meaning in an ini file and have to come back
        // as plain text.
        apple.lastError = QStringLiteral("The network is down; said \"twice\"\nagain");
        apple.lastNew = 3;
        apple.lastFound = 13;
        // Leaves out Desktop, the default, so that a loaded default cannot pass for the stored
        // value.
        apple.channels = Channel::Email | Channel::Feed | Channel::Webhook;
        apple.feedPath = QStringLiteral("/home/me/feeds/apple; pear.atom");
        apple.webhook = QStringLiteral("https://hooks.example/q?room=1&x=\"2\"");
        apple.lastDelivery = QStringLiteral("email: the login was refused");
        const Watch deep = MakeWatch(QStringLiteral("forum = news"), QStringLiteral("kiwi"),
                                     QStringLiteral("http://forum.example/board?x=1;y=2"));
        WatchStore(store).Save({apple, deep});

        const QList<Watch> loaded = WatchStore(store).Load();
        QCOMPARE(loaded.size(), 2);
        QCOMPARE(loaded[0].name, apple.name);
        QCOMPARE(loaded[0].keywords, apple.keywords);
        QCOMPARE(loaded[0].choice, Combinator::And);
        QCOMPARE(loaded[0].interval, 90min);
        QCOMPARE(loaded[0].lastEnded, apple.lastEnded);
        QCOMPARE(loaded[0].lastEnd, Watch::End::Failed);
        QCOMPARE(loaded[0].lastError, apple.lastError);
        QCOMPARE(loaded[0].lastNew, 3);
        QCOMPARE(loaded[0].lastFound, 13);
        QCOMPARE(loaded[0].channels, apple.channels);
        QCOMPARE(loaded[0].feedPath, apple.feedPath);
        QCOMPARE(loaded[0].webhook, apple.webhook);
        QCOMPARE(loaded[0].lastDelivery, apple.lastDelivery);
        QCOMPARE(loaded[1].channels, Channels(Channel::Desktop)); // as every watch had before
        QCOMPARE(loaded[1].name, deep.name);
        QCOMPARE(loaded[1].deepSite, deep.deepSite);
        QCOMPARE(loaded[1].lastEnd, Watch::End::Never);
        QVERIFY(!loaded[1].lastEnded.isValid());
        // The site table beside them is untouched.
        QCOMPARE(store.ReadString(QStringLiteral("URL1")), QStringLiteral("http://a.example/"));
    }

    // Removing a watch moves the later ones up and leaves no row of it behind.
    void removingLeavesNoRow()
    {
        const QString path = NewStorePath();
        const SettingsStore store(path);
        // Three rows are filled here and two by the next save, which has to move "c" from the
        // third row to the second and clear the third.
        WatchStore(store).Save({MakeWatch("a", "apple"), MakeWatch("b", "banana"), MakeWatch("c", "cherry")});
        WatchStore(store).Save({MakeWatch("a", "apple"), MakeWatch("c", "cherry")});
        const QList<Watch> loaded = WatchStore(store).Load();
        QCOMPARE(loaded.size(), 2);
        QCOMPARE(loaded[1].name, QStringLiteral("c"));
        // Looks into the file itself, since Load() could pass over a leftover that is still on
        // disk.
        QVERIFY(!ReadAll(path).contains("banana"));
        WatchStore(store).Save({});
        QVERIFY(WatchStore(store).Load().isEmpty());
    }

    // A run's end is kept on the watch of that name as the store holds it now: another process
    // may have added, moved or removed watches meanwhile.
    void aRunIsKeptOnItsWatchAsStoredNow()
    {
        const SettingsStore store(NewStorePath());
        WatchStore(store).Save({MakeWatch("a", "apple"), MakeWatch("b", "banana")});
        Watch ran = MakeWatch("b", "banana");
        ran.lastEnded = QDateTime(QDate(2026, 1, 2), QTime(3, 4), QTimeZone::utc());
        ran.lastEnd = Watch::End::Done;
        ran.lastNew = 2;
        // Another process removed "a": "b" is now the first row.
        WatchStore(store).Save({MakeWatch("b", "banana")});
        // The row is found by name, not by the position "b" had when the run began: it was second
        // then and is first now.
        QVERIFY(WatchStore(store).SaveRun(ran));
        const QList<Watch> loaded = WatchStore(store).Load();
        QCOMPARE(loaded.size(), 1);
        QCOMPARE(loaded[0].lastNew, 2);
        QCOMPARE(loaded[0].lastEnded, ran.lastEnded);
        // Gone altogether: nothing is written for it.
        WatchStore(store).Save({});
        // False tells the caller that no watch has this name any more; adding one would bring a
        // removed watch back.
        QVERIFY(!WatchStore(store).SaveRun(ran));
        QVERIFY(WatchStore(store).Load().isEmpty());
    }

    void handEditedValues_data()
    {
        QTest::addColumn<QByteArray>("store");
        QTest::addColumn<QStringList>("names");
        QTest::addColumn<int>("firstInterval");
        QTest::addColumn<QString>("firstChannels");

        // Row 2 is missing, and reading must not stop there: row 3 still loads as the second
        // watch.
        QTest::newRow("gap in the rows") << QByteArray("[Watches]\nName1=a\nKeywords1=x\nName3=c\nKeywords3=y\n")
                                         << QStringList{"a", "c"} << 60 << "desktop";
        // A number below the range is raised to the lowest interval, 2 to 15, while a value that
        // is no number gives the default of 60.
        QTest::newRow("interval out of range is brought in")
            << QByteArray("[Watches]\nName1=a\nKeywords1=x\nInterval1=2\n") << QStringList{"a"} << 15 << "desktop";
        QTest::newRow("interval not a number")
            << QByteArray("[Watches]\nName1=a\nKeywords1=x\nInterval1=often\n") << QStringList{"a"} << 60 << "desktop";
        // The bare comma makes the value a list. It counts as unreadable and gives 60, not 15 as a
        // 1 brought into range would.
        QTest::newRow("a list where a text belongs")
            << QByteArray("[Watches]\nName1=a\nKeywords1=x\nInterval1=1, 2\nLastEnded1=soon\n") << QStringList{"a"}
            << 60 << "desktop";
        // The expected text is in lower case and in the order of ChannelNames(), not in that of
        // the file.
        QTest::newRow("channels in any case, with blanks")
            << QByteArray("[Watches]\nName1=a\nKeywords1=x\nNotify1=\"Feed, EMAIL\"\n") << QStringList{"a"} << 60
            << "email,feed";
        // One unknown name discards the whole value: the valid "feed" goes too.
        QTest::newRow("an unknown channel leaves the desktop's")
            << QByteArray("[Watches]\nName1=a\nKeywords1=x\nNotify1=\"feed,pager\"\n") << QStringList{"a"} << 60
            << "desktop";
    }

    void handEditedValues()
    {
        QFETCH(QByteArray, store);
        QFETCH(QStringList, names);
        QFETCH(int, firstInterval);
        QFETCH(QString, firstChannels);
        const QList<Watch> loaded = WatchStore(SettingsStore(NewStorePath(store))).Load();
        QStringList loadedNames;
        for (const Watch &watch : loaded)
            loadedNames << watch.name;
        // Returns on a mismatch, and each row expects at least one name, so loaded[0] exists
        // below.
        QCOMPARE(loadedNames, names);
        QCOMPARE(int(loaded[0].interval.count()), firstInterval);
        QCOMPARE(ChannelNames(loaded[0].channels), firstChannels);
        QCOMPARE(loaded[0].lastEnd, Watch::End::Never);
    }

    void tooManyWatchesAreRefused()
    {
        const SettingsStore store(NewStorePath());
        QList<Watch> watches;
        // The <= makes one watch more than MaxWatches.
        for (int i = 0; i <= WatchStore::MaxWatches; ++i)
            watches << MakeWatch(QString::number(i), QStringLiteral("x"));
        QVERIFY_THROWS_EXCEPTION(StoreError, WatchStore(store).Save(watches));
        // The list is refused as a whole: the first MaxWatches of it are not stored either.
        QVERIFY(WatchStore(store).Load().isEmpty());
    }

    // A store without the entry counts as not paused, and the flag can be cleared again as well as
    // set.
    void pausedIsKept()
    {
        const SettingsStore store(NewStorePath());
        QVERIFY(!WatchStore(store).Paused());
        WatchStore(store).SetPaused(true);
        QVERIFY(WatchStore(store).Paused());
        WatchStore(store).SetPaused(false);
        QVERIFY(!WatchStore(store).Paused());
    }
};

QTEST_GUILESS_MAIN(TestWatchStore)
#include "test_watch_store.moc"
