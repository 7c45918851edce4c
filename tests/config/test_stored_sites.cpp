/*
 * Checks how numbered site rows are read back from a settings store and which text counts as a set
 * flag. A test writes raw key and value text into a store file of its own, then the loader fills
 * two things from it: a table compared by row number and a shorter list, of the rows that have an
 * address, compared by order. The last test appends a line to the file by hand to see what a load
 * leaves behind when it stops midway.
 */
#include "config/settings_store.h"
#include "config/stored_sites.h"

#include <QCoreApplication>
#include <QTemporaryDir>
#include <QTest>

using namespace quorlin;

using Values = QMap<QString, QString>;
// The alias keeps the comma of the template's arguments out of the macro, which would read it as
// two arguments.
Q_DECLARE_METATYPE(Values)

class TestStoredSites : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir m_dir;
    // Counts up with each store made, so that no data row reads the file of an earlier one: the
    // first gets the folder case1, the next case2.
    int m_case = 0;

    // Keys and values are written as given, so a row can hold what a settings window might not
    // produce, such as Forum5 without URL5.
    SettingsStore StoreWith(const Values &values)
    {
        const SettingsStore store(m_dir.filePath(QStringLiteral("case%1/Quorlin.conf").arg(++m_case)));
        for (auto it = values.cbegin(); it != values.cend(); ++it)
            store.WriteString(it.key(), it.value());
        return store;
    }

private Q_SLOTS:
    void flags_data()
    {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<bool>("set");
        QTest::newRow("star") << QStringLiteral("*") << true;
        QTest::newRow("blank") << QStringLiteral(" ") << false;
        QTest::newRow("empty") << QString() << false;
        // A value has to be exactly one star; a star with anything after it is not set.
        QTest::newRow("two stars") << QStringLiteral("**") << false;
        QTest::newRow("star and blank") << QStringLiteral("* ") << false;
        QTest::newRow("one") << QStringLiteral("1") << false;
    }

    void flags()
    {
        QFETCH(QString, stored);
        QFETCH(bool, set);
        QCOMPARE(IsFlagSet(stored), set);
        // What FlagChar writes must read back as the same flag: true gives a star, false a blank.
        QCOMPARE(IsFlagSet(QString(FlagChar(set))), set);
    }

    void flagCharacters()
    {
        QCOMPARE(FlagChar(true), QLatin1Char('*'));
        QCOMPARE(FlagChar(false), QLatin1Char(' '));
    }

    void load_data()
    {
        QTest::addColumn<Values>("stored");
        QTest::addColumn<QStringList>("entries");
        // One value for each listed site, in list order, not one for each row number.
        QTest::addColumn<QList<bool>>("deepForum");

        QTest::newRow("first run") << Values{} << QStringList{} << QList<bool>{};
        // Blanks around an address stay in it; a row is left out when it holds nothing but white
        // space.
        QTest::newRow("blanks kept") << Values{{"URL1", "  http://a.example/ "}} << QStringList{"  http://a.example/ "}
                                     << QList<bool>{false};
        QTest::newRow("blank and tab rows are not listed")
            << Values{{"URL1", "   "}, {"URL2", "\t \t"}, {"URL3", "http://c.example/"}, {"Forum3", "*"}}
            << QStringList{"http://c.example/"} << QList<bool>{true};
        // Row 3 becomes the second entry of the list and must bring its own flag along.
        QTest::newRow("gap between rows")
            << Values{{"URL1", "http://a.example/"}, {"URL3", "http://c.example/"}, {"Forum3", "*"}}
            << QStringList{"http://a.example/", "http://c.example/"} << QList<bool>{false, true};
        // Forum2 holds a star and a blank, which is not a set flag, so the third site alone is a
        // forum.
        QTest::newRow("forum on the third of three")
            << Values{{"URL1", "a"}, {"URL2", "b"}, {"URL3", "c"}, {"Forum3", "*"}, {"Forum2", "* "}}
            << QStringList{"a", "b", "c"} << QList<bool>{false, false, true};
        // The star of row 5 has no address to go with and must not add an entry; the single true
        // comes from Forum15.
        QTest::newRow("forum flag of an empty row")
            << Values{{"Forum5", "*"}, {"URL15", "last"}, {"Forum15", "*"}} << QStringList{"last"} << QList<bool>{true};
        // A store from before the flag has none: every row drops those links.
        QTest::newRow("follow-all flags")
            << Values{{"URL2", "b"}, {"FollowAll2", "*"}, {"URL3", "c"}, {"FollowAll3", " "}, {"FollowAll4", "*"}}
            << QStringList{"b", "c"} << QList<bool>{false, false};
    }

    void load()
    {
        QFETCH(Values, stored);
        QFETCH(QStringList, entries);
        QFETCH(QList<bool>, deepForum);

        const SettingsStore store = StoreWith(stored);
        SiteTable table;
        // The list starts with a leftover, so a load that appended instead of replacing would show
        // it as an extra first entry.
        QList<SiteRow> deepSites{{QStringLiteral("left over from before"), false, true}};
        LoadSiteTable(store, table, deepSites);

        QStringList listed;
        QList<bool> forums;
        for (const SiteRow &site : deepSites) {
            listed << site.address;
            forums << site.forum;
        }
        QCOMPARE(listed, entries);
        QCOMPARE(forums, deepForum.mid(0, entries.size()));
        // Rows with nothing stored are compared too, so a value that landed in a neighbouring row
        // fails here. For an absent key the map gives a null string, which equals an empty
        // address.
        for (int i = 1; i <= SiteRowCount; ++i) {
            QCOMPARE(table.Row(i).address, stored.value(SettingName(SettingKey::SiteAddress, i)));
            QCOMPARE(table.Row(i).search, stored.value(SettingName(SettingKey::SiteSearched, i)) == QLatin1String("*"));
            QCOMPARE(table.Row(i).forum, stored.value(SettingName(SettingKey::SiteForum, i)) == QLatin1String("*"));
            // Holds for rows without an address as well: one data row sets FollowAll4 with no
            // URL4, and table row 4 must still have the flag.
            QCOMPARE(table.Row(i).followAllLinks,
                     stored.value(SettingName(SettingKey::SiteFollowAll, i)) == QLatin1String("*"));
        }
    }

    void nonTextValueStopsTheLoad()
    {
        const QString path = m_dir.filePath(QStringLiteral("typed/Quorlin.conf"));
        {
            const SettingsStore store(path);
            store.WriteString(QStringLiteral("URL1"), QStringLiteral("one"));
            store.WriteString(QStringLiteral("URL4"), QStringLiteral("four"));
            store.WriteString(QStringLiteral("Menu4"), QStringLiteral("*"));
            store.WriteString(QStringLiteral("URL5"), QStringLiteral("five"));
        }
        QFile file(path);
        QVERIFY(file.open(QIODevice::Append));
        // In the INI notation of QSettings this is a rectangle, not text, and that is what stops
        // the load at row 4.
        file.write("Menu4=@Rect(1 2 3 4)\n"); // a later line wins
        file.close();

        const SettingsStore store(path);
        SiteTable table;
        QList<SiteRow> deepSites;
        try {
            LoadSiteTable(store, table, deepSites);
            QFAIL("the load did not stop");
        } catch (const StoreError &error) {
            QCOMPARE(QString::fromUtf8(error.what()), QStringLiteral("Invalid data type for 'Menu4'"));
        }
        // Row 4 already has its address when its Menu4 value stops the load; row 5 is not reached,
        // so it stays empty although URL5 is stored.
        QCOMPARE(table.Row(4).address, QStringLiteral("four"));
        QCOMPARE(table.Row(5).address, QString());
        // Rows 1 and 4: the row that failed was in the list before the error was thrown.
        QCOMPARE(deepSites.size(), 2);
    }
};

QTEST_MAIN(TestStoredSites)
#include "test_stored_sites.moc"
