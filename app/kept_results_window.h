#pragma once

#include <QDialog>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTreeView;

namespace quorlin {

class HistoryThread;
class KeptResultsFilter;
class KeptResultsModel;

// What the history keeps of one watch's results, across program runs: sortable by any column,
// filtered by text or to the unread ones. Opening a result, or "Mark all read", marks it read.
class KeptResultsWindow final : public QDialog
{
    Q_OBJECT

public:
    KeptResultsWindow(HistoryThread &history, const QString &watchName, const QString &historyKey,
                      QWidget *parent = nullptr);

    const QString &WatchName() const { return m_watchName; }
    const QString &HistoryKey() const { return m_historyKey; }
    QTreeView *List() const { return m_list; }
    // Asks the history again; the rows follow when it answers.
    void Reload();

Q_SIGNALS:
    // The history answered and the rows are shown.
    void loaded();

private:
    void Open(const QModelIndex &index);
    void MarkAllRead();
    void ShowSummary(const QString &error = {});

    HistoryThread &m_history;
    const QString m_watchName;
    const QString m_historyKey;
    KeptResultsModel *m_model = nullptr;
    KeptResultsFilter *m_filter = nullptr;
    QLineEdit *m_filterEdit = nullptr;
    QCheckBox *m_unreadOnly = nullptr;
    QPushButton *m_markAllRead = nullptr;
    QTreeView *m_list = nullptr;
    QLabel *m_summary = nullptr;
};

} // namespace quorlin
