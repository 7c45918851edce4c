#pragma once

#include "app/captioned_part.h"
#include "engine/listed_result.h"

#include <QElapsedTimer>
#include <QModelIndexList>
#include <QWidget>

class QAction;
class QLabel;
class QPushButton;
class QTreeView;

namespace quorlin {

class ResultListModel;

// The result list under the search rows, with its caption in the left column: a row opens with a
// click, as a link would, and its menu opens, copies and saves rows, or watches the search.
class ResultPane final : public CaptionedPart
{
    Q_OBJECT

public:
    explicit ResultPane(QWidget *parent = nullptr);

    ResultListModel &Model() { return *m_results; }
    const ResultListModel &Model() const { return *m_results; }
    QTreeView *List() const { return m_list; }
    // The keywords of the search whose results are listed, for the name a save offers.
    void SetKeywords(const QString &keywords) { m_keywords = keywords; }
    // Over the list while the site table is empty: a search would find nothing, and the hint
    // leads to where sites are added.
    void ShowSiteHint(bool shown);

Q_SIGNALS:
    // "Watch this search..." from the list's menu.
    void watchSearchRequested();
    // A sentence for the status line: an address that was not opened, nothing to save.
    void said(const QString &text);
    // A result was handed to the desktop's browser: the user has read it.
    void opened(const QString &address);
    // The empty site table's hint was clicked.
    void siteHintClicked();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void BuildActions();
    // The caption and host columns span the list, 2 pixels narrower; the user cannot drag them.
    void FitColumns();
    void Open(const QModelIndex &index);
    void ShowMenu(const QPoint &at);
    void Copy(const QModelIndexList &cells);
    void Save();

    ResultListModel *m_results = nullptr;
    QPushButton *m_siteHint = nullptr;
    QTreeView *m_list = nullptr;
    QAction *m_openAction = nullptr;
    QAction *m_copyAddressAction = nullptr;
    QAction *m_copyAllAction = nullptr;
    QAction *m_saveAction = nullptr;
    QAction *m_watchSearchAction = nullptr;
    QString m_keywords;
    QElapsedTimer m_lastOpening;
    int m_lastOpenedRow = -1;
};

} // namespace quorlin
