/*
 * Feeds a view with search results in batches. Append parks a row in m_waiting and starts a timer;
 * when it fires, or when a caller cannot wait, TakeWaitingRows moves all parked rows to m_rows as
 * one insertion. data() reads m_rows alone, so views do not see a waiting row, while MarkNew and
 * Clear deal with both lists. rowsTaken follows a batch and also a Clear.
 */
#include "app/result_list_model.h"

#include "common/web_address.h"

#include <QSet>

namespace quorlin {

ResultListModel::ResultListModel(QObject *parent)
    : QAbstractTableModel(parent)
{
    m_batch.setSingleShot(true);
    m_batch.setInterval(BatchMs);
    connect(&m_batch, &QTimer::timeout, this, &ResultListModel::TakeWaitingRows);
}

int ResultListModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_rows.size());
}

int ResultListModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : ColumnCount;
}

QVariant ResultListModel::data(const QModelIndex &index, int role) const
{
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    const ListedResult &row = m_rows.at(index.row());
    switch (role) {
    case Qt::DisplayRole:
        if (index.column() == HostColumn)
            return ShownHost(row.address);
        // The ellipsis counts towards the limit: a caption of 301 characters shows 299 and the
        // ellipsis, one of 300 is shown whole.
        return row.caption.size() > MaxShownCaption ? row.caption.left(MaxShownCaption - 1) + QChar(0x2026)
                                                    : row.caption;
    case Qt::ToolTipRole: {
        // A caption cut short in the list is whole here.
        const QString where = row.isNew ? row.address + QStringLiteral("\nnew") : row.address;
        return row.caption.size() > MaxShownCaption ? row.caption + QLatin1Char('\n') + where : where;
    }
    case Qt::AccessibleDescriptionRole:
        return row.isNew ? QStringLiteral("new, ") + row.address : row.address;
    case Qt::FontRole:
        return row.isNew ? QVariant(m_newRowFont) : QVariant();
    case AddressRole:
        return row.address;
    case IsNewRole:
        return row.isNew;
    default:
        return {};
    }
}

QVariant ResultListModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || (role != Qt::DisplayRole && role != Qt::AccessibleTextRole))
        return {};
    // "Caption" as in a saved CSV file; "Host", as "Site" there names the site row a result came from.
    switch (section) {
    case CaptionColumn:
        return tr("Caption");
    case HostColumn:
        return tr("Host");
    default:
        return {};
    }
}

void ResultListModel::Clear()
{
    // Waiting rows go too, or rows of the search before would join the emptied list when the timer
    // fires.
    m_batch.stop();
    m_waiting.clear();
    beginResetModel();
    m_rows.clear();
    endResetModel();
    Q_EMIT rowsTaken();
}

void ResultListModel::Append(const ListedResult &row)
{
    m_waiting.append(row);
    // A running timer is not started again: that would put the batch off with each new row, and a
    // steady stream would stay unseen.
    if (!m_batch.isActive())
        m_batch.start();
}

void ResultListModel::TakeWaitingRows()
{
    m_batch.stop();
    if (m_waiting.isEmpty())
        return;
    const int first = int(m_rows.size());
    // The range is inclusive: with 5 rows listed and 3 waiting it is 5 to 7. An empty batch would
    // put the last row before the first, hence the return above.
    beginInsertRows({}, first, first + int(m_waiting.size()) - 1);
    m_rows.append(std::move(m_waiting));
    m_waiting = {};
    endInsertRows();
    Q_EMIT rowsTaken();
}

void ResultListModel::MarkNew(const QStringList &addresses)
{
    const QSet<QString> marked(addresses.begin(), addresses.end());
    // No signal for these: views learn of them when they are inserted, already marked.
    for (ListedResult &row : m_waiting)
        row.isNew = row.isNew || marked.contains(row.address);
    // One span covers all changes: marking rows 2 and 7 reports 2 to 7, unchanged rows between
    // included.
    int first = -1;
    int last = -1;
    for (int i = 0; i < int(m_rows.size()); ++i) {
        ListedResult &row = m_rows[i];
        if (row.isNew || !marked.contains(row.address))
            continue;
        row.isNew = true;
        first = first < 0 ? i : first;
        last = i;
    }
    if (first >= 0)
        Q_EMIT dataChanged(index(first, 0), index(last, ColumnCount - 1),
                           {Qt::ToolTipRole, Qt::AccessibleDescriptionRole, Qt::FontRole, IsNewRole});
}

} // namespace quorlin
