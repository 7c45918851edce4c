#pragma once

#include "history/result_history.h"

#include <QAbstractTableModel>
#include <QFont>
#include <QList>
#include <QSortFilterProxyModel>

namespace quorlin {

// What the history keeps of one query's results, as a table: caption, site, host and when first
// seen; unread rows in the unread font.
class KeptResultsModel final : public QAbstractTableModel
{
    Q_OBJECT

public:
    enum Column { CaptionColumn, SiteColumn, HostColumn, FirstSeenColumn, ColumnCount };

    static constexpr int AddressRole = Qt::UserRole;
    static constexpr int ReadRole = Qt::UserRole + 1;
    // What a column sorts by: text folded for case, times as numbers.
    static constexpr int SortRole = Qt::UserRole + 2;

    using QAbstractTableModel::QAbstractTableModel;

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

    void SetUnreadFont(const QFont &font) { m_unreadFont = font; }
    void SetResults(QList<KeptResult> results);
    // The rows at these addresses are read now, or all rows when none are named.
    void MarkRead(const QStringList &addresses = {});
    const QList<KeptResult> &Results() const { return m_results; }
    int UnreadCount() const;

private:
    QList<KeptResult> m_results;
    QFont m_unreadFont;
};

// The kept results the user asks to see: those whose shown columns hold the filter text, and only
// the unread when asked.
class KeptResultsFilter final : public QSortFilterProxyModel
{
    Q_OBJECT

public:
    explicit KeptResultsFilter(QObject *parent = nullptr);

    void SetText(const QString &text);
    void SetUnreadOnly(bool on);

protected:
    bool filterAcceptsRow(int sourceRow, const QModelIndex &sourceParent) const override;

private:
    QString m_text;
    bool m_unreadOnly = false;
};

// The site of a row as the user tells sites apart: the host of its address with the port, when it
// has one ("forum.example:8080").
QString ShownSite(const QString &site);

} // namespace quorlin
