/*
 * Holds one query's kept results as a flat table and puts a sorting, filtering proxy in front of
 * it. SetResults swaps the whole list, data() answers every question about a row from it, and
 * MarkRead changes rows in place. The proxy knows a row only through the model's roles: it sorts
 * by SortRole and filters on the display text, ReadRole and AddressRole, so a change to what those
 * return changes what the user finds.
 */
#include "app/kept_results_model.h"

#include "common/web_address.h"

#include <QDateTime>
#include <QLocale>
#include <QSet>
#include <QUrl>

#include <algorithm>

namespace quorlin {

// fromUserInput gives a bare "forum.example:8080" a scheme, so that host and port can be told
// apart. port() is -1 when the address names none. Text that yields no host is shown trimmed.
QString ShownSite(const QString &site)
{
    const QUrl url = QUrl::fromUserInput(site.trimmed());
    const QString host = ShownHost(url.toString());
    if (host.isEmpty())
        return site.trimmed();
    return url.port() < 0 ? host : host + QLatin1Char(':') + QString::number(url.port());
}

int KeptResultsModel::rowCount(const QModelIndex &parent) const
{
    // Rows have no children; without the zero a tree view would find the whole table again under
    // each row.
    return parent.isValid() ? 0 : int(m_results.size());
}

int KeptResultsModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : ColumnCount;
}

QVariant KeptResultsModel::data(const QModelIndex &index, int role) const
{
    // This checks the range too, so at() below cannot run past the list.
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    const KeptResult &row = m_results.at(index.row());
    // A history of an earlier version kept no caption: the address stands in.
    const QString caption = row.caption.isEmpty() ? row.address : row.caption;
    const auto shown = [&]() -> QString {
        switch (index.column()) {
        case CaptionColumn:
            return caption;
        case SiteColumn:
            return ShownSite(row.site);
        case HostColumn:
            return ShownHost(row.address);
        case FirstSeenColumn:
            return QLocale().toString(QDateTime::fromMSecsSinceEpoch(row.firstSeen).toLocalTime(),
                                      QLocale::ShortFormat);
        default:
            return {};
        }
    };
    switch (role) {
    case Qt::DisplayRole:
        return shown();
    case SortRole:
        // Raw milliseconds sort by time, which the locale's text would not: written day first,
        // "02.01.25" sorts before "31.12.24".
        if (index.column() == FirstSeenColumn)
            return row.firstSeen;
        return shown().toCaseFolded();
    case Qt::ToolTipRole:
        return row.read ? row.address : tr("%1\nunread").arg(row.address);
    case Qt::AccessibleDescriptionRole:
        return row.read ? row.address : tr("unread, %1").arg(row.address);
    case Qt::FontRole:
        // The empty value leaves a read row in the view's own font.
        return row.read ? QVariant() : QVariant(m_unreadFont);
    case AddressRole:
        return row.address;
    case ReadRole:
        return row.read;
    default:
        return {};
    }
}

QVariant KeptResultsModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || (role != Qt::DisplayRole && role != Qt::AccessibleTextRole))
        return {};
    switch (section) {
    case CaptionColumn:
        return tr("Caption");
    case SiteColumn:
        return tr("Site");
    case HostColumn:
        return tr("Host");
    case FirstSeenColumn:
        return tr("First seen");
    default:
        return {};
    }
}

void KeptResultsModel::SetResults(QList<KeptResult> results)
{
    beginResetModel();
    m_results = std::move(results);
    endResetModel();
}

void KeptResultsModel::MarkRead(const QStringList &addresses)
{
    const QSet<QString> named(addresses.cbegin(), addresses.cend());
    for (qsizetype i = 0; i < m_results.size(); ++i) {
        KeptResult &row = m_results[i];
        // An empty list names all rows, so a caller must not pass one to mean "none". Rows already
        // read send no signal.
        if (row.read || (!named.isEmpty() && !named.contains(row.address)))
            continue;
        row.read = true;
        Q_EMIT dataChanged(index(int(i), 0), index(int(i), ColumnCount - 1));
    }
}

int KeptResultsModel::UnreadCount() const
{
    return int(std::count_if(m_results.cbegin(), m_results.cend(), [](const KeptResult &row) { return !row.read; }));
}

KeptResultsFilter::KeptResultsFilter(QObject *parent)
    : QSortFilterProxyModel(parent)
{
    setSortRole(KeptResultsModel::SortRole);
    // With this off, a row marked read under "unread only" stays in its place until the filter or
    // the results are set again; otherwise it would vanish as it is opened.
    setDynamicSortFilter(false);
}

void KeptResultsFilter::SetText(const QString &text)
{
    // A filter of spaces alone becomes empty and so lets all rows through.
    m_text = text.simplified();
    invalidateFilter();
}

void KeptResultsFilter::SetUnreadOnly(bool on)
{
    m_unreadOnly = on;
    invalidateFilter();
}

bool KeptResultsFilter::filterAcceptsRow(int sourceRow, const QModelIndex &sourceParent) const
{
    const QAbstractItemModel *model = sourceModel();
    if (m_unreadOnly && model->index(sourceRow, 0, sourceParent).data(KeptResultsModel::ReadRole).toBool())
        return false;
    if (m_text.isEmpty())
        return true;
    for (int column = 0; column < model->columnCount(sourceParent); ++column) {
        if (model->index(sourceRow, column, sourceParent).data().toString().contains(m_text, Qt::CaseInsensitive))
            return true;
    }
    // With a caption present no column shows the path of the address, so a filter such as "/t/12"
    // finds its row only here.
    return model->index(sourceRow, 0, sourceParent)
        .data(KeptResultsModel::AddressRole)
        .toString()
        .contains(m_text, Qt::CaseInsensitive);
}

} // namespace quorlin
