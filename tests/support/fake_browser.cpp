/*
 * Plays a browser from canned pages kept by address. Navigate and RequestContent note the call,
 * run the test's hook, and post their signal through a zero timer, so it arrives only once control
 * is back in the event loop.
 */
#include "tests/support/fake_browser.h"

#include <QTimer>

namespace quorlin {

void FakeBrowser::AddPage(const QString &address, QList<PageLink> links, QString text)
{
    m_pages.insert(address, PageContent{std::move(links), std::move(text)});
}

void FakeBrowser::Navigate(const QString &address)
{
    navigations << address;
    m_current = address;
    m_complete = false;
    const quint64 navigation = ++m_navigation;
    if (onNavigate)
        onNavigate(address);
    if (m_hanging.contains(address))
        return;
    QTimer::singleShot(0, this, [this, navigation] {
        // A second Navigate raises the number from 1 to 2, which silences the timer of the first;
        // Stop silences it by setting m_complete.
        if (navigation != m_navigation || m_complete)
            return;
        m_complete = true;
        Q_EMIT completed();
    });
}

void FakeBrowser::Stop()
{
    ++stops;
    if (!m_complete) {
        m_complete = true;
        m_current.clear();
    }
}

quint64 FakeBrowser::RequestContent(Read what)
{
    const quint64 ticket = ++m_ticket;
    if (onRead)
        onRead(m_current);
    if (m_mute.contains(m_current))
        return ticket;
    // Copied now, after the hook, so a later navigation does not change the answer to this ticket.
    PageContent content = m_pages.value(m_current);
    if (what == Read::Links)
        content.bodyText.clear();
    if (what == Read::Text)
        content.links.clear();
    content.unloaded = m_unreachable.contains(m_current);
    if (const auto ended = m_ended.constFind(m_current); ended != m_ended.cend()) {
        content = {};
        content.unloaded = true;
        content.bound = *ended;
    }
    QTimer::singleShot(0, this, [this, ticket, content] { Q_EMIT contentReady(ticket, content); });
    return ticket;
}

} // namespace quorlin
