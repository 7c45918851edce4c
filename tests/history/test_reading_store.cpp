/*
 * Saves site standings and page reads through a ReadingStore on a real SQLite file and checks what
 * comes back, from the same store or from a second one opened on that file once the first is gone.
 * The tests share one temporary directory but take a new file for each store they fill, so the
 * rows of one case cannot turn up in another.
 */
#include "history/reading_store.h"

#include <QTemporaryDir>
#include <QTest>

#include <algorithm>

using namespace quorlin;

// Lets a standing travel in a QVariant, which is how a test's data table hands its columns to
// QFETCH.
Q_DECLARE_METATYPE(quorlin::SiteStanding)

// What the document reader keeps in the history's file: each site's standing, and reads within
// their bounds.
class TestReadingStore final : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir m_dir;
    int m_files = 0;

    // The counter goes up before it is used, so the first file is history1.sqlite, and a slot
    // called once per data row gets a different file each time.
    QString NewFile() { return m_dir.filePath(QStringLiteral("history%1.sqlite").arg(++m_files)); }

    static QList<SiteStanding> Sorted(QList<SiteStanding> sites)
    {
        // Sites() is not held to an order, so the result is brought into host order before it is
        // compared with a list already written in that order.
        std::sort(sites.begin(), sites.end(),
                  [](const SiteStanding &a, const SiteStanding &b) { return a.host < b.host; });
        return sites;
    }

private Q_SLOTS:
    void standingsComeBackAsSaved_data()
    {
        QTest::addColumn<SiteStanding>("standing");
        QTest::newRow("proved, never differed") << SiteStanding{QStringLiteral("a.example"), 1700000000000, 12, 0, {}};
        QTest::newRow("differed") << SiteStanding{QStringLiteral("b.example"), 0, 0, 1700000000123,
                                                  QStringLiteral("http://b.example/: 3 links in the browser, 2 in "
                                                                 "its document")};
        QTest::newRow("difference in other scripts") << SiteStanding{
            QStringLiteral("c.example"), 0, 0, 1, QStringLiteral("link 1 reads \u201cÄpfel 日本\u201d")};
        QTest::newRow("empty, not null") << SiteStanding{QStringLiteral("d.example"), 0, 0, 0, QString()};
    }

    void standingsComeBackAsSaved()
    {
        QFETCH(SiteStanding, standing);
        const QString file = NewFile();
        {
            // The block destroys this store before the file is opened again, so the standings
            // compared below can only have come from the file.
            ReadingStore store(file);
            QVERIFY2(store.SaveSites({standing}), qPrintable(store.Error()));
            // Saved again, changed: one row per site.
            SiteStanding later = standing;
            // In the last row the count goes from 0 to 5. A second save that was ignored would
            // give 0 back, and one that added a row would give a list of two.
            later.checkedPages += 5;
            QVERIFY2(store.SaveSites({later}), qPrintable(store.Error()));
        }
        ReadingStore reopened(file);
        SiteStanding expected = standing;
        expected.checkedPages += 5;
        QCOMPARE(reopened.Sites(), QList<SiteStanding>{expected});
    }

    void severalSitesInOneSave()
    {
        ReadingStore store(NewFile());
        const QList<SiteStanding> sites{{QStringLiteral("x.example"), 5, 3, 0, {}},
                                        {QStringLiteral("y.example"), 0, 0, 9, QStringLiteral("its text differs")}};
        QVERIFY(store.SaveSites(sites));
        QCOMPARE(Sorted(store.Sites()), sites);
    }

    // A server may give one validator, or none of its values: what is absent is kept as empty.
    void readsWithOneValidatorAreKept_data()
    {
        QTest::addColumn<QByteArray>("etag");
        QTest::addColumn<QByteArray>("lastModified");
        QTest::newRow("entity tag alone") << QByteArray("\"v1\"") << QByteArray();
        QTest::newRow("date alone") << QByteArray() << QByteArray("Wed, 16 Dec 2026 10:00:00 GMT");
        QTest::newRow("both") << QByteArray("W/\"v2\"") << QByteArray("Wed, 16 Dec 2026 10:00:00 GMT");
    }

    void readsWithOneValidatorAreKept()
    {
        QFETCH(QByteArray, etag);
        QFETCH(QByteArray, lastModified);
        ReadingStore store(NewFile());
        const QString address = QStringLiteral("http://forum.example/t1");
        QVERIFY2(store.Keep(address, {etag, lastModified}, "read bytes"), qPrintable(store.Error()));
        const QHash<QString, KeptValidators> validators = store.Validators();
        QCOMPARE(validators.size(), 1);
        QCOMPARE(validators.value(address).etag, etag);
        QCOMPARE(validators.value(address).lastModified, lastModified);
        QCOMPARE(store.Read(address), std::optional<QByteArray>("read bytes"));
        // An address that was never kept gives no value at all, which is not the same as a kept
        // read of zero bytes.
        QCOMPARE(store.Read(QStringLiteral("http://forum.example/other")), std::nullopt);
    }

    // Reads beyond the bytes bound: the oldest go, the newest stay.
    void keptReadsStayWithinTheirBytes()
    {
        ReadingStore store(NewFile());
        const QByteArray read(1024 * 1024, 'x');
        // Reads of 1 MiB each, six more than fit whole in the bound, so that at least six have to
        // go.
        const int reads = int(ReadingStore::MaxBytes / read.size()) + 6;
        const auto address = [](int n) { return QStringLiteral("http://forum.example/t%1").arg(n); };
        for (int n = 0; n < reads; ++n) {
            QVERIFY2(store.Keep(address(n), {"\"e\"", {}}, read), qPrintable(store.Error()));
            QTest::qWait(2); // each stored a moment after the last
        }
        const QHash<QString, KeptValidators> kept = store.Validators();
        QVERIFY(kept.size() < reads);
        // The count is widened before it is multiplied, so that the product cannot overflow a
        // 32-bit size.
        QVERIFY(qint64(kept.size()) * read.size() <= ReadingStore::MaxBytes);
        QVERIFY(!kept.contains(address(0)));
        QVERIFY(kept.contains(address(reads - 1)));
        QCOMPARE(store.Read(address(reads - 1)), std::optional<QByteArray>(read));
        QCOMPARE(store.Read(address(0)), std::nullopt);
    }
};

QTEST_GUILESS_MAIN(TestReadingStore)
#include "test_reading_store.moc"
