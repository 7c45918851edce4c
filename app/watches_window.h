#pragma once

#include "common/query.h"

#include "watch/watch.h"

#include <QDialog>
#include <QTimer>

#include <functional>

class QCheckBox;
class QPushButton;
class QTreeWidget;

namespace quorlin {

class SecretStore;
class Session;
class WatchDialog;
class Watcher;

// The user's watches: each row shows what it searches, how often, its last run, its next run, how
// that ended and how many new results it found. Watches are made, changed, run now and removed
// here; watching is paused here, and Quorlin set to start at login.
class WatchesWindow final : public QDialog
{
    Q_OBJECT

public:
    explicit WatchesWindow(Session &session, QWidget *parent = nullptr);

    // Opens the editor on a new watch of this search, named after its keywords.
    void AddWatch(const QString &keywords, Combinator choice, const QString &deepSite);
    // What Add offers: the search in the main window's fields.
    void SetSuggestion(std::function<Watch()> suggestion) { m_suggestion = std::move(suggestion); }

    QTreeWidget *List() const { return m_list; }

private:
    void ShowWatches();
    void ShowButtons();
    QString CurrentName() const;
    void ChangeWatch();
    void RemoveWatch();
    void ShowResults();
    void OfferTests(WatchDialog &dialog);
    void KeepSecret(const WatchDialog &dialog);
    void Report(const QString &problem);

    Session &m_session;
    Watcher &m_watcher;
    SecretStore *m_secrets = nullptr;
    QTreeWidget *m_list = nullptr;
    QPushButton *m_addButton = nullptr;
    QPushButton *m_changeButton = nullptr;
    QPushButton *m_runButton = nullptr;
    QPushButton *m_removeButton = nullptr;
    QPushButton *m_resultsButton = nullptr;
    QCheckBox *m_pauseBox = nullptr;
    QCheckBox *m_loginBox = nullptr;
    QTimer m_refresh; // the next-run column counts down
    std::function<Watch()> m_suggestion;
};

} // namespace quorlin
