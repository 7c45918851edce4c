#pragma once

#include "pages/browser.h"
#include "pages/page_clock.h"
#include "pages/page_limits.h"
#include "search/profile_folders.h"

#include <QDateTime>
#include <QTimer>
#include <QUrl>

#include <memory>

class QWebEnginePage;
class QWebEngineProfile;

namespace quorlin {

class MemoryBudget;
class RequestBlocking;

// The profile the hidden pages (and a login window) share: downloads refused, only the web's
// schemes, no service or shared workers (they belong to no page), and with folders,
// cookies (session cookies too) and a bounded HTTP disk cache kept across runs. What a hidden page
// may load and do is held by the page itself (see WebEngineBrowser), not by the profile. Pages of
// the profile must be deleted before it.
QWebEngineProfile *CreateBrowserProfile(const ProfileFolders &folders, QObject *parent);
// Off the record.
QWebEngineProfile *CreateHiddenBrowserProfile(QObject *parent);

// Refuses what any of Quorlin's pages refuses: full screen, protocol handlers and file system access.
void RefuseFullScreenAndHandlers(QWebEnginePage *page);

// A hidden browser on a Qt WebEngine page. The page is muted, grants no permission, shows no
// alert, confirm or prompt box, opens no window, loads only http and https, fetches only its
// document, stylesheets and scripts (a request filter of its own), reaches no more private network
// than its own (see MayReach), shows no images, and runs as a visible page so that its timers are
// not throttled. No page holds it longer than its limits allow; the reads say which bound decided.
class WebEngineBrowser final : public Browser
{
    Q_OBJECT

public:
    // With a budget, the browser's renderer also counts towards the memory all pages share; with
    // blocking, the page's requests are held to the ad and tracker lists.
    WebEngineBrowser(QWebEngineProfile *profile, QObject *parent = nullptr, const PageLimits &limits = {},
                     std::shared_ptr<MemoryBudget> budget = {}, std::shared_ptr<const RequestBlocking> blocking = {});
    ~WebEngineBrowser() override;

    void Navigate(const QString &address) override;
    void Stop() override;
    bool IsComplete() const override;
    quint64 RequestContent(Read what) override;
    void FreePage() override;

    QWebEnginePage *Page() const { return m_page; }
    // The page's renderer process; 0 while it has none.
    qint64 RendererPid() const;
    // Ends the latest navigation's page and its renderer for a bound: it reads as empty.
    void End(PageBound bound);

private:
    void CreatePage();
    void ReplacePage();
    void OnLoadStarted();
    void OnLoadFinished(bool ok);
    void Complete(bool failed, PageBound bound = PageBound::None);
    // Ends the latest navigation as an empty document and frees what its page holds.
    void Abandon(PageBound bound);
    // Drops the document the page holds (and answers a read still pending as empty).
    void EndDocument(PageBound bound);
    PageContent Empty() const;
    void AnswerEmpty(quint64 ticket);
    void CheckLoad();
    bool DocumentCommitted() const;
    bool OverMemoryBudget() const;
    void OnProbe(const QVariant &result);
    // How long a read may take: its own limit, within what is left of the navigation's.
    int ReadLimitMs() const;

    QWebEngineProfile *m_profile = nullptr;
    PageLimits m_limits;
    std::shared_ptr<MemoryBudget> m_budget;
    std::shared_ptr<const RequestBlocking> m_blocking;
    QWebEnginePage *m_page = nullptr;
    quint64 m_readPending = 0; // the ticket of a read not answered yet
    bool m_loading = false;
    bool m_failed = true;                       // nothing loaded yet reads as empty
    PageBound m_bound = PageBound::None;        // what decided the latest navigation's end
    LoadFailure m_failure = LoadFailure::Other; // why it did not load, as far as Chromium said
    quint64 m_navigations = 0;
    // Loads the page has started and not finished, the latest navigation's and any of a script's.
    int m_loadsInFlight = 0;
    quint64 m_lastTicket = 0;

    // The bounds of the latest navigation, in the page's own time (see PageClock).
    QTimer m_loadCheck;
    PageClock m_sinceNavigation;
    QDateTime m_navigatedAt;
    // Valid once the main document is parsed, or all there with its parser waiting on a part.
    PageClock m_sinceWaiting;
    qint64 m_probedSize = -1; // of the document as last probed
    PageClock m_probePending; // valid while the renderer has not answered a probe
    PageClock m_sinceRead;    // valid while a read is not answered
    int m_readLimitMs = 0;    // of the read pending
};

} // namespace quorlin
