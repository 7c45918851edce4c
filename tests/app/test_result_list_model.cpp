#include "app/result_list_model.h"

#include <QFont>
#include <QSignalSpy>
#include <QTest>

using namespace quorlin;

// The result list's rows: they join in batches, and a new row shows as new.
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
        const QString shown = model.index(0).data(Qt::DisplayRole).toString();
        QCOMPARE(shown.size(), 300);
        QCOMPARE(shown, QString(299, QLatin1Char('a')) + QChar(0x2026));
        QCOMPARE(model.index(0).data(Qt::ToolTipRole).toString(), whole + QStringLiteral("\nhttp://a.example/1"));
        QCOMPARE(model.Row(0).caption, whole);
        QCOMPARE(model.index(1).data(Qt::DisplayRole).toString(), QString(300, QLatin1Char('x')));
        QCOMPARE(model.index(1).data(Qt::ToolTipRole).toString(), QStringLiteral("http://a.example/2"));
    }
};

QTEST_MAIN(TestResultListModel)
#include "test_result_list_model.moc"
