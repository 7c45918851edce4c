#include "app/result_list_model.h"

#include <QFont>
#include <QSignalSpy>
#include <QTest>

using namespace quorlin;

// The result list's rows: they join in batches, a new row shows as new, and each shows the host its
// address leads to.
class TestResultListModel : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Rows wait for their batch: the view hears of many rows once, and of none before it.
    void rowsJoinInBatches()
    {
        ResultListModel model;
        QSignalSpy inserted(&model, &QAbstractItemModel::rowsInserted);
        for (int i = 0; i < 1000; ++i)
            model.Append({QStringLiteral("apple %1").arg(i), QStringLiteral("http://a.example/%1").arg(i), i % 4 == 0,
                          QStringLiteral("http://a.example/")});
        QCOMPARE(model.rowCount(), 0);

        QTRY_COMPARE(model.rowCount(), 1000);
        QCOMPARE(inserted.size(), 1);
        QCOMPARE(inserted.first().at(1).toInt(), 0);
        QCOMPARE(inserted.first().at(2).toInt(), 999);
        const QModelIndexList marked = model.match(model.index(0, 0), ResultListModel::IsNewRole, true, -1);
        QCOMPARE(marked.size(), 250);

        model.Append({QStringLiteral("apple last"), QStringLiteral("http://a.example/last"), false, {}});
        model.TakeWaitingRows();
        QCOMPARE(model.rowCount(), 1001);
        QCOMPARE(inserted.size(), 2);
        QCOMPARE(model.index(1000, 0).data().toString(), QStringLiteral("apple last"));
    }

    // Clearing drops the rows that wait too: none of an earlier run joins the next one's list.
    void clearDropsWaitingRows()
    {
        ResultListModel model;
        model.Append({QStringLiteral("old"), QStringLiteral("http://a.example/old"), true, {}});
        model.Clear();
        model.Append({QStringLiteral("new"), QStringLiteral("http://a.example/new"), false, {}});
        model.TakeWaitingRows();
        QCOMPARE(model.rowCount(), 1);
        QCOMPARE(model.index(0, 0).data().toString(), QStringLiteral("new"));
        QCOMPARE(model.index(0, 0).data(ResultListModel::IsNewRole).toBool(), false);
    }

    // A new row is bold, says "new" in its tooltip and to screen readers; the others do not.
    void newRowsAreMarked()
    {
        ResultListModel model;
        QFont bold;
        bold.setBold(true);
        model.SetNewRowFont(bold);
        model.Append({QStringLiteral("fresh"), QStringLiteral("http://a.example/1"), true, {}});
        model.Append({QStringLiteral("seen"), QStringLiteral("http://a.example/2"), false, {}});
        model.TakeWaitingRows();

        const QModelIndex fresh = model.index(0, 0);
        const QModelIndex seen = model.index(1, 0);
        QVERIFY(fresh.data(Qt::FontRole).value<QFont>().bold());
        QVERIFY(!seen.data(Qt::FontRole).isValid());
        QCOMPARE(fresh.data(Qt::ToolTipRole).toString(), QStringLiteral("http://a.example/1\nnew"));
        QCOMPARE(seen.data(Qt::ToolTipRole).toString(), QStringLiteral("http://a.example/2"));

        QVERIFY(fresh.data(Qt::AccessibleDescriptionRole).toString().startsWith(QStringLiteral("new")));
        QCOMPARE(fresh.data(ResultListModel::AddressRole).toString(), QStringLiteral("http://a.example/1"));
    }

    // The history may answer after rows were listed: the rows it names turn new, those still
    // waiting for their batch too, and a view hears once of the rows shown that changed.
    void lateMarks_data()
    {
        QTest::addColumn<QList<int>>("marked");  // rows 0-2 shown, 3-4 waiting; -1 an address not listed
        QTest::addColumn<QList<int>>("changed"); // the first and last row a view hears of, or none
        QTest::addColumn<QList<int>>("newRows");

        // Row 1 is new from the start.
        QTest::newRow("a row shown and a row waiting") << QList<int>{2, 4} << QList<int>{2, 2} << QList<int>{1, 2, 4};
        QTest::newRow("rows apart, heard of once") << QList<int>{0, 2} << QList<int>{0, 2} << QList<int>{0, 1, 2};
        QTest::newRow("only rows new already or waiting") << QList<int>{1, 3} << QList<int>{} << QList<int>{1, 3};
        QTest::newRow("an address not listed") << QList<int>{-1} << QList<int>{} << QList<int>{1};
    }

    void lateMarks()
    {
        QFETCH(QList<int>, marked);
        QFETCH(QList<int>, changed);
        QFETCH(QList<int>, newRows);

        const auto address = [](int row) { return QStringLiteral("http://a.example/%1").arg(row); };
        ResultListModel model;
        QFont bold;
        bold.setBold(true);
        model.SetNewRowFont(bold);
        for (int row = 0; row < 5; ++row) {
            model.Append({QStringLiteral("apple %1").arg(row), address(row), row == 1, {}});
            if (row == 2)
                model.TakeWaitingRows();
        }
        QSignalSpy dataChanged(&model, &QAbstractItemModel::dataChanged);
        QStringList addresses;
        for (int row : marked)
            addresses << address(row);
        model.MarkNew(addresses);

        if (changed.isEmpty()) {
            QCOMPARE(dataChanged.size(), 0);
        } else {
            QCOMPARE(dataChanged.size(), 1);
            QCOMPARE(dataChanged.first().at(0).toModelIndex().row(), changed.first());
            QCOMPARE(dataChanged.first().at(1).toModelIndex().row(), changed.last());
            // The host is bold in a new row too: its column hears of it as well.
            QCOMPARE(dataChanged.first().at(0).toModelIndex().column(), int(ResultListModel::CaptionColumn));
            QCOMPARE(dataChanged.first().at(1).toModelIndex().column(), int(ResultListModel::HostColumn));
        }
        model.TakeWaitingRows();
        QCOMPARE(model.rowCount(), 5);
        QList<int> shownNew;
        for (int row = 0; row < 5; ++row) {
            const QModelIndex index = model.index(row, 0);
            const bool isNew = index.data(ResultListModel::IsNewRole).toBool();
            QCOMPARE(index.data(Qt::FontRole).isValid(), isNew);
            QCOMPARE(index.data(Qt::ToolTipRole).toString().endsWith(QStringLiteral("\nnew")), isNew);
            if (isNew)
                shownNew << row;
        }
        QCOMPARE(shownNew, newRows);
    }

    // A page decides how long a caption is: the list shows the first 300 characters, the tooltip
    // and a copy the whole of it.
    void longCaptionsAreCutInTheListOnly()
    {
        ResultListModel model;
        const QString whole =
            QString(299, QLatin1Char('a')) + QStringLiteral("bc") + QString(1000000, QLatin1Char('d'));
        model.Append({whole, "http://a.example/1", false, {}});
        model.Append({QString(300, QLatin1Char('x')), "http://a.example/2", false, {}});
        model.TakeWaitingRows();
        const QString shown = model.index(0, 0).data(Qt::DisplayRole).toString();
        QCOMPARE(shown.size(), 300);
        QCOMPARE(shown, QString(299, QLatin1Char('a')) + QChar(0x2026));
        QCOMPARE(model.index(0, 0).data(Qt::ToolTipRole).toString(), whole + QStringLiteral("\nhttp://a.example/1"));
        QCOMPARE(model.Row(0).caption, whole);
        QCOMPARE(model.index(1, 0).data(Qt::DisplayRole).toString(), QString(300, QLatin1Char('x')));
        QCOMPARE(model.index(1, 0).data(Qt::ToolTipRole).toString(), QStringLiteral("http://a.example/2"));
    }

    void hostIsShownBesideTheCaption_data()
    {
        QTest::addColumn<QString>("caption");
        QTest::addColumn<QString>("address");
        QTest::addColumn<QString>("host");
        QTest::newRow("plain") << "Apple pie"
                               << "http://forum.example.org/t?id=1"
                               << "forum.example.org";
        QTest::newRow("capitals") << "Apple pie"
                                  << "http://Forum.Example.ORG/t?id=1"
                                  << "forum.example.org";
        QTest::newRow("with port") << "Apple pie"
                                   << "http://forum.example.org:8080/t?id=1"
                                   << "forum.example.org";
        QTest::newRow("IPv4 with port") << "Apple pie"
                                        << "http://127.0.0.1:8765/veg.php"
                                        << "127.0.0.1";
        QTest::newRow("IPv6") << "Apple pie"
                              << "http://[::1]:8080/t"
                              << "[::1]";
        QTest::newRow("IDN") << "Apple pie"
                             << "http://b\u00fccher.example/apfel"
                             << "b\u00fccher.example";
        QTest::newRow("IDN in its ASCII form") << "Apple pie"
                                               << "http://xn--bcher-kva.example/apfel"
                                               << "b\u00fccher.example";
        QTest::newRow("IDN in Japanese") << "Apple pie"
                                         << "http://xn--wgv71a119e.jp/"
                                         << "\u65e5\u672c\u8a9e.jp";
        QTest::newRow("Cyrillic name, Cyrillic domain") << "Apple pie"
                                                        << "http://\u043f\u0440\u0438\u043c\u0435\u0440.\u0440\u0444/"
                                                        << "\u043f\u0440\u0438\u043c\u0435\u0440.\u0440\u0444";
        // Look-alikes of "apple.com" and "google.com" keep the form that shows they are not.
        QTest::newRow("Cyrillic a among Latin letters") << "Apple pie"
                                                        << "http://\u0430pple.com/"
                                                        << "xn--pple-43d.com";
        QTest::newRow("Cyrillic name before a Latin domain") << "Apple pie"
                                                             << "http://\u0430\u0440\u0440\u04cf\u0435.com/"
                                                             << "xn--80ak6aa92e.com";
        QTest::newRow("Greek o among Latin letters") << "Apple pie"
                                                     << "http://g\u03bfogle.com/"
                                                     << "xn--gogle-rce.com";
        // The caption is the page's to choose; the host is not.
        QTest::newRow("caption pretends to be another site") << "https://bank.example/login"
                                                             << "http://evil.example/apple"
                                                             << "evil.example";
        QTest::newRow("user name pretends to be the site") << "Apple pie"
                                                           << "http://bank.example@evil.example/login"
                                                           << "evil.example";
        QTest::newRow("no host") << "bank.example"
                                 << "mailto:apple@bank.example"
                                 << "";
    }

    // The host column shows the host of the row's address, never the caption; either column
    // opens, copies and describes the same address.
    void hostIsShownBesideTheCaption()
    {
        QFETCH(QString, caption);
        QFETCH(QString, address);
        QFETCH(QString, host);
        ResultListModel model;
        model.Append({caption, address, true, {}});
        model.TakeWaitingRows();
        const QModelIndex captionCell = model.index(0, ResultListModel::CaptionColumn);
        const QModelIndex hostCell = model.index(0, ResultListModel::HostColumn);
        QCOMPARE(captionCell.data().toString(), caption);
        QCOMPARE(hostCell.data().toString(), host);
        for (const int role : {int(ResultListModel::AddressRole), int(ResultListModel::IsNewRole), int(Qt::ToolTipRole),
                               int(Qt::AccessibleDescriptionRole)})
            QCOMPARE(hostCell.data(role), captionCell.data(role));
    }

    // A screen reader names each column by its header.
    void everyColumnHasATitle()
    {
        ResultListModel model;
        QCOMPARE(model.columnCount(), 2);
        QStringList titles;
        for (int column = 0; column < model.columnCount(); ++column)
            titles << model.headerData(column, Qt::Horizontal).toString();
        QCOMPARE(titles, (QStringList{"Caption", "Host"}));
    }
};

QTEST_MAIN(TestResultListModel)
#include "test_result_list_model.moc"
