#pragma once

#include "engine/search_controller.h"
#include "engine/session.h"
#include "tests/support/fake_browser.h"

#include <QSignalSpy>
#include <QTemporaryDir>

#include <memory>

namespace quorlin {

// A session over a store and a history of its own in a temporary folder, on fake browsers: a
// window that reads no real page needs no Chromium.
class TestSession final
{
public:
    // The store at storePath, else a fresh one.
    explicit TestSession(const QString &storePath = {})
    {
        auto browsers = std::make_unique<FakeBrowsers>();
        m_browsers = browsers.get();
        const QString store = storePath.isEmpty() ? m_dir.filePath(QStringLiteral("Quorlin.conf")) : storePath;
        m_session = std::make_unique<Session>(SettingsStore(store), std::move(browsers),
                                              m_dir.filePath(QStringLiteral("history.sqlite")));
    }

    Session &operator*() { return *m_session; }
    Session *operator->() { return m_session.get(); }
    FakeBrowser &First() { return m_browsers->first; }
    FakeBrowser &Second() { return m_browsers->second; }

private:
    QTemporaryDir m_dir;
    FakeBrowsers *m_browsers = nullptr;
    std::unique_ptr<Session> m_session;
};

// Waits in an event loop, as the program's own would run, until the controller's run has ended;
// at once when none is going. False when it is still going after the time given.
[[nodiscard]] inline bool WaitForRunEnd(SearchController &controller, int timeoutMs = 5000)
{
    if (!controller.IsRunning())
        return true;
    QSignalSpy finished(&controller, &SearchController::finished);
    return finished.wait(timeoutMs);
}

} // namespace quorlin
