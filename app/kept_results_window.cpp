/*
 * Shows one watch's kept results and keeps them in step with the history. Reload asks the history,
 * and its answer fills the model, which the list sees through the filter. Opening a result or
 * marking all read changes the model at once and tells the history the same, so the two must be
 * called in pairs. ShowSummary has to follow each change of rows, read state or filter, since it
 * sets both the counts and the state of the "Mark all read" button.
 */
#include "app/kept_results_window.h"

#include "app/kept_results_model.h"
#include "common/web_address.h"
#include "history/history_thread.h"
#include "ui/system_opener.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTreeView>
#include <QVBoxLayout>

namespace quorlin {

KeptResultsWindow::KeptResultsWindow(HistoryThread &history, const QString &watchName, const QString &historyKey,
                                     QWidget *parent)
    : QDialog(parent)
    , m_history(history)
    , m_watchName(watchName)
    , m_historyKey(historyKey)
{
    setObjectName(QStringLiteral("keptResultsWindow"));
    setWindowTitle(tr("Results of \u201c%1\u201d").arg(watchName));
    resize(820, 420);

    m_filterEdit = new QLineEdit(this);
    m_filterEdit->setObjectName(QStringLiteral("keptFilter"));
    m_filterEdit->setClearButtonEnabled(true);
    m_filterEdit->setPlaceholderText(tr("Caption, site or address"));
    auto *filterLabel = new QLabel(tr("&Filter:"), this);
    filterLabel->setBuddy(m_filterEdit);
    m_filterEdit->setAccessibleName(tr("Filter"));
    m_unreadOnly = new QCheckBox(tr("&Unread only"), this);
    m_unreadOnly->setObjectName(QStringLiteral("unreadOnlyBox"));
    m_markAllRead = new QPushButton(tr("&Mark all read"), this);
    m_markAllRead->setObjectName(QStringLiteral("markAllReadButton"));
    // Buttons in a dialog are auto-default, so Enter typed in the filter could otherwise press
    // this one and mark everything read.
    m_markAllRead->setAutoDefault(false);

    m_model = new KeptResultsModel(this);
    m_filter = new KeptResultsFilter(this);
    m_filter->setSourceModel(m_model);
    m_list = new QTreeView(this);
    m_list->setObjectName(QStringLiteral("keptList"));
    m_list->setAccessibleName(tr("Results"));
    // The list works on the filter, so the indexes it hands out are the filter's, not the model's.
    m_list->setModel(m_filter);
    m_list->setRootIsDecorated(false);
    m_list->setItemsExpandable(false);
    m_list->setUniformRowHeights(true);
    m_list->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_list->setSortingEnabled(true);
    // Newest first. The model must be set by now, because the header has no sections to sort or
    // size without it.
    m_list->sortByColumn(KeptResultsModel::FirstSeenColumn, Qt::DescendingOrder);
    // The caption takes the room the site, host and date leave it.
    m_list->header()->setSectionResizeMode(QHeaderView::ResizeToContents);
    // This comes after the call for all sections, which would overwrite it.
    m_list->header()->setSectionResizeMode(KeptResultsModel::CaptionColumn, QHeaderView::Stretch);
    // A tree view's header stretches its last section by default, which would give the date the
    // room meant for the caption.
    m_list->header()->setStretchLastSection(false);
    QFont unread = m_list->font();
    unread.setBold(true);
    m_model->SetUnreadFont(unread);

    m_summary = new QLabel(this);
    m_summary->setObjectName(QStringLiteral("keptSummary"));
    m_summary->setWordWrap(true);
    auto *close = new QDialogButtonBox(QDialogButtonBox::Close, this);
    connect(close, &QDialogButtonBox::rejected, this, &QDialog::reject);

    auto *top = new QHBoxLayout;
    top->addWidget(filterLabel);
    top->addWidget(m_filterEdit, 1);
    top->addWidget(m_unreadOnly);
    top->addWidget(m_markAllRead);
    auto *bottom = new QHBoxLayout;
    bottom->addWidget(m_summary, 1);
    bottom->addWidget(close);
    auto *column = new QVBoxLayout(this);
    column->addLayout(top);
    column->addWidget(m_list, 1);
    column->addLayout(bottom);

    // The filter is connected before the summary because slots run in the order of connection: the
    // other way round, the summary would count the rows of the previous text.
    connect(m_filterEdit, &QLineEdit::textChanged, m_filter, &KeptResultsFilter::SetText);
    // The lambda drops the signal's text; connected directly, ShowSummary would take what was
    // typed for an error message.
    connect(m_filterEdit, &QLineEdit::textChanged, this, [this] { ShowSummary(); });
    connect(m_unreadOnly, &QCheckBox::toggled, m_filter, &KeptResultsFilter::SetUnreadOnly);
    connect(m_unreadOnly, &QCheckBox::toggled, this, [this] { ShowSummary(); });
    connect(m_markAllRead, &QPushButton::clicked, this, &KeptResultsWindow::MarkAllRead);
    connect(m_list, &QTreeView::activated, this, &KeptResultsWindow::Open);
    // A run of the watch, or reading in another window, changes what is kept.
    connect(&m_history, &HistoryThread::keptChanged, this, [this](const QString &key) {
        // The signal names the history that changed; other watches' keys are not this window's
        // concern.
        if (key == m_historyKey)
            Reload();
    });
    Reload();
}

void KeptResultsWindow::Reload()
{
    // On failure the rows are still replaced by what came with the error, the error takes the
    // summary's place, and loaded() is emitted all the same.
    m_history.LoadKept(m_historyKey, this, [this](QList<KeptResult> kept, const QString &error) {
        m_model->SetResults(std::move(kept));
        ShowSummary(error);
        Q_EMIT loaded();
    });
}

// Addresses come from arbitrary pages: only web addresses go to the desktop opener.
void KeptResultsWindow::Open(const QModelIndex &index)
{
    if (!index.isValid())
        return;
    // AddressRole answers alike for each column, so it does not matter which cell was activated.
    const QString address = index.data(KeptResultsModel::AddressRole).toString();
    const QUrl target = WebLinkTarget(address);
    // A refused address leaves the row unread and says why in the summary line, until the next
    // ShowSummary replaces it.
    if (target.isEmpty()) {
        m_summary->setText(tr("Not opened: %1").arg(address));
        return;
    }
    OpenWithSystem(target);
    m_model->MarkRead({address});
    m_history.MarkRead(m_historyKey, {address});
    ShowSummary();
}

void KeptResultsWindow::MarkAllRead()
{
    // Without addresses this means all kept rows, including those the filter hides at the moment.
    m_model->MarkRead();
    m_history.MarkRead(m_historyKey);
    ShowSummary();
}

void KeptResultsWindow::ShowSummary(const QString &error)
{
    const int total = m_model->rowCount();
    const int unread = m_model->UnreadCount();
    // Set before the error return, so that the button is right in both cases.
    m_markAllRead->setEnabled(unread > 0);
    if (!error.isEmpty()) {
        m_summary->setText(error);
        return;
    }
    QString text = total == 0 ? tr("Nothing found yet.") : tr("Results: %1, unread: %2").arg(total).arg(unread);
    // With 12 kept, 3 unread and "Unread only" ticked this adds "(shown: 3)". After one of them is
    // opened it reads "unread: 2" but still "(shown: 3)", as the filter does not drop the row by
    // itself.
    if (m_filter->rowCount() != total)
        text += QLatin1Char(' ') + tr("(shown: %1)").arg(m_filter->rowCount());
    m_summary->setText(text);
}

} // namespace quorlin
