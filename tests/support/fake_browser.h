#pragma once

#include "pages/browser.h"
#include "search/search_browsers.h"

#include <QHash>
#include <QSet>
#include <QStringList>

#include <functional>

namespace quorlin {

// A browser that serves canned documents. Addresses it has no page for complete as empty
// documents; "hanging" addresses never complete until stopped, and the reads of "mute" ones are
// never answered.
class FakeBrowser final : public Browser
{
    Q_OBJECT

public:
    using Browser::Browser;

    void AddPage(const QString &address, QList<PageLink> links, QString text = {});
    void Hang(const QString &address) { m_hanging.insert(address); }
    void StopHanging(const QString &address) { m_hanging.remove(address); }
    void Mute(const QString &address) { m_mute.insert(address); }
    // Completes as a navigation that failed: its read is empty and says it did not load.
    void Unreachable(const QString &address) { m_unreachable.insert(address); }
    void Reachable(const QString &address) { m_unreachable.remove(address); }
    // Reads as a page that the bound ended.
    void EndByBound(const QString &address, PageBound bound) { m_ended.insert(address, bound); }

    // Runs when a navigation starts, before it completes: lets a test act "during the wait".
    std::function<void(const QString &address)> onNavigate;
    // Runs when a read is asked for, before it is answered.
    std::function<void(const QString &address)> onRead;

    void Navigate(const QString &address) override;
    void Stop() override;
    bool IsComplete() const override { return m_complete; }
    quint64 RequestContent(Read what) override;

    QStringList navigations;
    int stops = 0;

private:
    QHash<QString, PageContent> m_pages;
    QSet<QString> m_hanging;
    QSet<QString> m_mute;
    QSet<QString> m_unreachable;
    QHash<QString, PageBound> m_ended;
    QString m_current;
    bool m_complete = true;
    quint64 m_ticket = 0;
    quint64 m_navigation = 0;
};

// Two fake browsers that load one page at a time, for a session or a controller without Chromium.
class FakeBrowsers final : public SearchBrowsers
{
public:
    FakeBrowser first;
    FakeBrowser second;

    Browser &First() override { return first; }
    Browser &Second() override { return second; }
    Prefetcher *Pool() override { return nullptr; }
};

} // namespace quorlin
