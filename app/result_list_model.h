#pragma once

#include "engine/listed_result.h"

#include <QAbstractTableModel>
#include <QFont>
#include <QList>
#include <QTimer>

namespace quorlin {

// The rows of the result list: the caption, and the host its address leads to, which a caption
// copied from a page cannot change. Rows come in one by one while a search runs and are taken into
// the list in batches: a view, and a screen reader behind it, then hears of a thousand rows once
// instead of a thousand times.
class ResultListModel final : public QAbstractTableModel
{
    Q_OBJECT

public:
    enum Column { CaptionColumn, HostColumn, ColumnCount };

    // A caption from a page may be any length: the list shows this much of it, the tooltip all.
    static constexpr qsizetype MaxShownCaption = 300;
    static constexpr int AddressRole = Qt::UserRole;
    static constexpr int IsNewRole = Qt::UserRole + 1;
    // How long a row may wait for the rows after it.
    static constexpr int BatchMs = 100;

    explicit ResultListModel(QObject *parent = nullptr);

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

    // The font of rows that are new; the others take the view's.
    void SetNewRowFont(const QFont &font) { m_newRowFont = font; }

    void Clear();
    // The row joins the list with the next batch.
    void Append(const ListedResult &row);
    // Takes the rows that wait into the list now.
    void TakeWaitingRows();
    // The rows of these addresses are new after all, those that wait too: the history answered
    // after they were listed. Views hear of it once.
    void MarkNew(const QStringList &addresses);

    const QList<ListedResult> &Rows() const { return m_rows; }
    const ListedResult &Row(int row) const { return m_rows.at(row); }

Q_SIGNALS:
    // A batch joined the list.
    void rowsTaken();

private:
    QList<ListedResult> m_rows;
    QList<ListedResult> m_waiting;
    QFont m_newRowFont;
    QTimer m_batch;
};

} // namespace quorlin
