#pragma once

#include "app/main_window.h"
#include "engine/session.h"
#include "tests/support/child.h"

#include <QList>
#include <QString>

#include <memory>

namespace quorlin {

// What the window tests of both searches share: a main window on a session with the real hidden
// browsers, over a store with given rows, and a look at its controls and result list.

struct StoredSite
{
    QString address;
    bool search = true;
    bool forum = false;
};

// The window shown and the session it shows.
class WindowOnSites final
{
public:
    WindowOnSites(std::unique_ptr<Session> session, std::unique_ptr<MainWindow> window)
        : m_session(std::move(session))
        , m_window(std::move(window))
    {
    }

    MainWindow &operator*() const { return *m_window; }
    MainWindow *operator->() const { return m_window.get(); }
    MainWindow *get() const { return m_window.get(); }
    SearchController &Controller() const { return m_session->Controller(); }

    // Clicks the button and returns once the run it started has ended (at once when none did);
    // false when it did not end.
    [[nodiscard]] bool ClickAndWait(const char *button);

private:
    std::unique_ptr<Session> m_session; // outlives the window
    std::unique_ptr<MainWindow> m_window;
};

// Stores the rows at storePath (a file that does not exist yet) and shows a main window on them;
// its history lives beside the store.
WindowOnSites ShowWindowWithSites(const QString &storePath, const QList<StoredSite> &rows);

// The result list's captions (Qt::DisplayRole) or addresses (Qt::UserRole), top to bottom.
QStringList ResultColumn(MainWindow &form, int role);

// Search and Deep search enabled, Stop and Next disabled.
bool ButtonsIdle(MainWindow &form);

} // namespace quorlin
