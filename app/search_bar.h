#pragma once

#include "app/captioned_part.h"
#include "app/help.h"
#include "common/query.h"
#include "common/site_table.h"
#include "engine/search_controller.h"

#include <QList>
#include <QWidget>

#include <utility>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace quorlin {

// The two search rows under the banner: the keywords with their AND/OR choice, Search, Next, Stop
// and Exit; below them the site of a deep search and its button. A caption in a left column of
// the banner logo's width names the keywords. It says what the user asks for and shows whether a
// run is going; it starts nothing itself.
class SearchBar final : public CaptionedPart
{
    Q_OBJECT

public:
    explicit SearchBar(QWidget *parent = nullptr);

    QString Keywords() const;
    quorlin::Combinator Choice() const;
    void SetQuery(const QString &keywords, quorlin::Combinator choice);
    // The site chosen for a deep search, as its row holds it; empty when none is.
    QString DeepSite() const;
    // The sites a deep search can take, in row order; with `select` the first is chosen.
    void SetDeepSites(const QList<SiteRow> &sites, bool select);

    // Search and Deep search while idle, Stop while a run goes, Next in a quick search.
    void ShowState(SearchController::State state);
    void FocusKeywords();
    // The controls F1 opens help from, each with its topic, and the last in the Tab chain.
    QList<std::pair<QWidget *, HelpTopic>> HelpTargets() const;
    QWidget *LastInTabChain() const;

Q_SIGNALS:
    void searchRequested(bool deep);
    void stopRequested();
    void nextRequested();
    void exitRequested();

private:
    QLineEdit *m_keywordsEdit = nullptr;
    QComboBox *m_combinatorBox = nullptr;
    QPushButton *m_searchButton = nullptr;
    QPushButton *m_nextButton = nullptr;
    QPushButton *m_stopButton = nullptr;
    QPushButton *m_exitButton = nullptr;
    QComboBox *m_deepSiteBox = nullptr;
    QPushButton *m_deepSearchButton = nullptr;
};

} // namespace quorlin
