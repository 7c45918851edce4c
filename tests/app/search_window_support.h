#pragma once

#include "app/main_window.h"
#include "app/quorlin_app.h"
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

// The program's main window shown, with the program around it, on its session.
class WindowOnSites final
{
public:
    explicit WindowOnSites(std::unique_ptr<QuorlinApp> program)
        : m_program(std::move(program))
    {
    }

    MainWindow &operator*() const { return m_program->Window(); }
    MainWindow *operator->() const { return &m_program->Window(); }
    MainWindow *get() const { return &m_program->Window(); }
    SearchController &Controller() const { return m_program->Engine().Controller(); }

    // Clicks the button and returns once the run it started has ended (at once when none did);
    // false when it did not end.
    [[nodiscard]] bool ClickAndWait(const char *button);

private:
    std::unique_ptr<QuorlinApp> m_program;
};

// Stores the rows at storePath (a file that does not exist yet) and shows a main window on them;
// its history lives beside the store.
WindowOnSites ShowWindowWithSites(const QString &storePath, const QList<StoredSite> &rows);

// The result list's captions (Qt::DisplayRole) or addresses (Qt::UserRole), top to bottom.
QStringList ResultColumn(MainWindow &form, int role);

// Search and Deep search enabled, Stop and Next disabled.
bool ButtonsIdle(MainWindow &form);

} // namespace quorlin
