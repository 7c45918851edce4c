#include "search/webengine_browser.h"

#include "common/web_address.h"
#include "pages/address_space.h"
#include "pages/same_document.h"
#include "search/memory_budget.h"
#include "search/page_script.h"
#include "search/request_blocking.h"

#include <QPointer>
#include <QTimer>
#include <QWebEngineDownloadRequest>
#include <QWebEngineFileSystemAccessRequest>
#include <QWebEngineFullScreenRequest>
#include <QWebEngineHistory>
#include <QWebEngineLoadingInfo>
#include <QWebEnginePage>
#include <QWebEngineProfile>
#include <QWebEngineRegisterProtocolHandlerRequest>
#include <QWebEngineScript>
#include <QWebEngineSettings>
#include <QWebEngineUrlRequestInfo>
#include <QWebEngineUrlRequestInterceptor>

#include <algorithm>

#include <signal.h>

namespace quorlin {

namespace {

bool IsAllowedScheme(const QUrl &url)
{
    static const QStringList allowed{QStringLiteral("http"), QStringLiteral("https"), QStringLiteral("data"),
                                     QStringLiteral("blob"), QStringLiteral("ws"),    QStringLiteral("wss")};
    return allowed.contains(url.scheme());
}

// The network side of the same rule, for every request of every page and frame. A read takes the
// main document's links and text, so nothing is fetched that cannot change them: the document, its
// stylesheets and its scripts (and what those ask for) load; frames, images, fonts, media,
// plugins, pings and beacons, prefetches, service workers and the site's icon do not. Nothing
// that the page asks for, of any kind or method, goes to a more private network than the page's
// own; where the page itself goes is held by its navigation check.
class WebOnlyInterceptor final : public QWebEngineUrlRequestInterceptor
{
public:
    WebOnlyInterceptor(std::shared_ptr<const RequestBlocking> blocking, QObject *parent)
        : QWebEngineUrlRequestInterceptor(parent)
        , m_blocking(std::move(blocking))
    {
    }

    void interceptRequest(QWebEngineUrlRequestInfo &info) override
    {
        if (!IsAllowedScheme(info.requestUrl()) || Unread(info.resourceType()) || ReachesInward(info)
            || AdOrTracker(info))
            info.block(true);
    }

private:
    // The page itself is what the search asked for; only what it fetches is held to the lists.
    bool AdOrTracker(const QWebEngineUrlRequestInfo &info) const
    {
        return m_blocking && info.resourceType() != QWebEngineUrlRequestInfo::ResourceTypeMainFrame
               && m_blocking->Blocks(info.requestUrl(), info.firstPartyUrl(), KindOf(info.resourceType()));
    }

    static ResourceKind KindOf(QWebEngineUrlRequestInfo::ResourceType type)
    {
        switch (type) {
        case QWebEngineUrlRequestInfo::ResourceTypeMainFrame:
            return ResourceKind::Document;
        case QWebEngineUrlRequestInfo::ResourceTypeSubFrame:
            return ResourceKind::Subdocument;
        case QWebEngineUrlRequestInfo::ResourceTypeStylesheet:
            return ResourceKind::Stylesheet;
        case QWebEngineUrlRequestInfo::ResourceTypeScript:
        case QWebEngineUrlRequestInfo::ResourceTypeWorker:
        case QWebEngineUrlRequestInfo::ResourceTypeSharedWorker:
        case QWebEngineUrlRequestInfo::ResourceTypeServiceWorker:
            return ResourceKind::Script;
        case QWebEngineUrlRequestInfo::ResourceTypeImage:
        case QWebEngineUrlRequestInfo::ResourceTypeFavicon:
            return ResourceKind::Image;
        case QWebEngineUrlRequestInfo::ResourceTypeFontResource:
            return ResourceKind::Font;
        case QWebEngineUrlRequestInfo::ResourceTypeMedia:
            return ResourceKind::Media;
        case QWebEngineUrlRequestInfo::ResourceTypeObject:
        case QWebEngineUrlRequestInfo::ResourceTypePluginResource:
            return ResourceKind::Object;
        case QWebEngineUrlRequestInfo::ResourceTypeXhr:
            return ResourceKind::XmlHttpRequest;
        case QWebEngineUrlRequestInfo::ResourceTypeWebSocket:
            return ResourceKind::WebSocket;
        case QWebEngineUrlRequestInfo::ResourceTypePing:
            return ResourceKind::Ping;
        default:
            return ResourceKind::Other;
        }
    }

    std::shared_ptr<const RequestBlocking> m_blocking;

    // Held to the page and to whatever asked (a worker, a script of another origin), whichever is
    // the more public.
    static bool ReachesInward(const QWebEngineUrlRequestInfo &info)
    {
        if (info.resourceType() == QWebEngineUrlRequestInfo::ResourceTypeMainFrame)
            return false;
        const QUrl &target = info.requestUrl();
        if (!MayReach(info.firstPartyUrl(), target))
            return true;
        const QUrl initiator = info.initiator();
        return !initiator.isEmpty() && !MayReach(initiator, target);
    }

    static bool Unread(QWebEngineUrlRequestInfo::ResourceType type)
    {
        switch (type) {
        case QWebEngineUrlRequestInfo::ResourceTypeSubFrame:
        case QWebEngineUrlRequestInfo::ResourceTypeImage:
        case QWebEngineUrlRequestInfo::ResourceTypeFontResource:
        case QWebEngineUrlRequestInfo::ResourceTypeObject:
        case QWebEngineUrlRequestInfo::ResourceTypeMedia:
        case QWebEngineUrlRequestInfo::ResourceTypePrefetch:
        case QWebEngineUrlRequestInfo::ResourceTypeFavicon:
        case QWebEngineUrlRequestInfo::ResourceTypePing:
        case QWebEngineUrlRequestInfo::ResourceTypeServiceWorker:
        case QWebEngineUrlRequestInfo::ResourceTypeCspReport:
        case QWebEngineUrlRequestInfo::ResourceTypePluginResource:
        case QWebEngineUrlRequestInfo::ResourceTypeNavigationPreloadMainFrame:
        case QWebEngineUrlRequestInfo::ResourceTypeNavigationPreloadSubFrame:
            return true;
        default:
            return false;
        }
    }
};

// What every window on the profile is held to, the login window included: the web's schemes only,
// no site icon (the browser, not the page, asks for it), and no worker that outlives its page. A
// service worker or a shared worker belongs to no page, so no page's filter sees its requests; one
// kept on disk would answer a site's requests in later runs.
class ProfileInterceptor final : public QWebEngineUrlRequestInterceptor
{
public:
    using QWebEngineUrlRequestInterceptor::QWebEngineUrlRequestInterceptor;

    void interceptRequest(QWebEngineUrlRequestInfo &info) override
    {
        const auto type = info.resourceType();
        if (!IsAllowedScheme(info.requestUrl()) || type == QWebEngineUrlRequestInfo::ResourceTypeServiceWorker
            || type == QWebEngineUrlRequestInfo::ResourceTypeSharedWorker
            || type == QWebEngineUrlRequestInfo::ResourceTypeFavicon)
            info.block(true);
    }
};

// What a hidden page may not do besides loading: no images, popups, plugins, error pages,
// clipboard, full screen, and no reach from a document that is not from the web.
void RestrictSettings(QWebEngineSettings *settings)
{
    settings->setAttribute(QWebEngineSettings::AutoLoadImages, false);
    settings->setAttribute(QWebEngineSettings::JavascriptCanOpenWindows, false);
    settings->setAttribute(QWebEngineSettings::JavascriptCanAccessClipboard, false);
    settings->setAttribute(QWebEngineSettings::JavascriptCanPaste, false);
    settings->setAttribute(QWebEngineSettings::ErrorPageEnabled, false);
    settings->setAttribute(QWebEngineSettings::PluginsEnabled, false);
    settings->setAttribute(QWebEngineSettings::PdfViewerEnabled, false);
    settings->setAttribute(QWebEngineSettings::FullScreenSupportEnabled, false);
    settings->setAttribute(QWebEngineSettings::ScreenCaptureEnabled, false);
    settings->setAttribute(QWebEngineSettings::WebGLEnabled, false);
    settings->setAttribute(QWebEngineSettings::Accelerated2dCanvasEnabled, false);
    settings->setAttribute(QWebEngineSettings::PlaybackRequiresUserGesture, true);
    settings->setAttribute(QWebEngineSettings::AllowRunningInsecureContent, false);
    settings->setAttribute(QWebEngineSettings::AllowWindowActivationFromJavaScript, false);
    settings->setAttribute(QWebEngineSettings::FocusOnNavigationEnabled, false);
    // The site's icon is fetched by the browser for the page, not by the page: nothing reads it.
    settings->setAttribute(QWebEngineSettings::AutoLoadIconsForPage, false);
    settings->setAttribute(QWebEngineSettings::TouchIconsEnabled, false);
    settings->setAttribute(QWebEngineSettings::DnsPrefetchEnabled, false);
    // A document that is not from the web must not reach local files or other sites.
    settings->setAttribute(QWebEngineSettings::LocalContentCanAccessFileUrls, false);
    settings->setAttribute(QWebEngineSettings::LocalContentCanAccessRemoteUrls, false);
    settings->setAttribute(QWebEngineSettings::NavigateOnDropEnabled, false);
}

class HiddenPage final : public QWebEnginePage
{
public:
    HiddenPage(QWebEngineProfile *profile, std::shared_ptr<const RequestBlocking> blocking, QObject *parent)
        : QWebEnginePage(profile, parent)
    {
        setAudioMuted(true);
        // The filter and the settings are the page's own: a window on the same profile stays a
        // full browser.
        setUrlRequestInterceptor(new WebOnlyInterceptor(std::move(blocking), this));
        RestrictSettings(settings());
        connect(this, &QWebEnginePage::featurePermissionRequested, this,
                [this](const QUrl &origin, QWebEnginePage::Feature feature) {
                    setFeaturePermission(origin, feature, QWebEnginePage::PermissionDeniedByUser);
                });
        RefuseFullScreenAndHandlers(this);
    }

protected:
    // A page's dialogs would block it (and the search) until somebody answered them.
    void javaScriptAlert(const QUrl &, const QString &) override {}
    bool javaScriptConfirm(const QUrl &, const QString &) override { return false; }
    bool javaScriptPrompt(const QUrl &, const QString &, const QString &, QString *) override { return false; }
    void javaScriptConsoleMessage(JavaScriptConsoleMessageLevel, const QString &, int, const QString &) override {}
    QWebEnginePage *createWindow(WebWindowType) override { return nullptr; }

    // What the page starts itself (a redirect, a meta refresh, a script, a form) is held to the
    // same rule as the searches' own navigations, and goes to no more private network than the
    // page is on. Frames may also be blank or inline documents.
    bool acceptNavigationRequest(const QUrl &target, NavigationType type, bool isMainFrame) override
    {
        const bool accepted = IsWebAddress(target)
                                  ? type == NavigationTypeTyped || MayReach(From(type, isMainFrame), target)
                                  : !isMainFrame && target.scheme() == QLatin1String("about");
        if (!accepted && isMainFrame && type != NavigationTypeTyped)
            m_refusedOwnNavigation = true;
        if (accepted && isMainFrame)
            m_requested = target;
        return accepted;
    }

public:
    // A navigation the page started and was refused stops the page's load as a failure, although
    // the document it has stays, whole or in part.
    bool RefusedOwnNavigation() const { return m_refusedOwnNavigation; }
    void ForgetRefusals() { m_refusedOwnNavigation = false; }

private:
    // A redirect comes from the address it redirects; anything else from the document shown.
    QUrl From(NavigationType type, bool isMainFrame) const
    {
        return type == NavigationTypeRedirect && isMainFrame ? m_requested : url();
    }

    bool m_refusedOwnNavigation = false;
    QUrl m_requested; // the main frame's latest accepted navigation
};

// A renderer that has not answered a probe for this long is busy in a script.
constexpr int BusyRendererMs = 1'000;
// What a read gets when the navigation's time is (nearly) spent: enough for a page that answers.
constexpr int LastReadMs = 1'000;

} // namespace

void RefuseFullScreenAndHandlers(QWebEnginePage *page)
{
    QObject::connect(page, &QWebEnginePage::fullScreenRequested, page,
                     [](QWebEngineFullScreenRequest request) { request.reject(); });
    QObject::connect(page, &QWebEnginePage::registerProtocolHandlerRequested, page,
                     [](QWebEngineRegisterProtocolHandlerRequest request) { request.reject(); });
    QObject::connect(page, &QWebEnginePage::fileSystemAccessRequested, page,
                     [](QWebEngineFileSystemAccessRequest request) { request.reject(); });
}

QWebEngineProfile *CreateBrowserProfile(const ProfileFolders &folders, QObject *parent)
{
    const bool keeps = !folders.storage.isEmpty();
    // A named profile keeps its cookies and cache on disk; one without a name is off the record.
    auto *profile = keeps ? new QWebEngineProfile(QStringLiteral("pages"), parent) : new QWebEngineProfile(parent);
    if (keeps) {
        profile->setPersistentStoragePath(folders.storage);
        profile->setCachePath(folders.cache);
        profile->setHttpCacheType(QWebEngineProfile::DiskHttpCache);
        profile->setHttpCacheMaximumSize(int(KeptProfileCacheBytes));
        // A watcher must stay logged in: session cookies are kept too.
        profile->setPersistentCookiesPolicy(QWebEngineProfile::ForcePersistentCookies);
    } else {
        profile->setHttpCacheType(QWebEngineProfile::MemoryHttpCache);
        profile->setHttpCacheMaximumSize(int(HiddenBrowserCacheBytes));
        profile->setPersistentCookiesPolicy(QWebEngineProfile::NoPersistentCookies);
    }
    profile->setSpellCheckEnabled(false);
    profile->setUrlRequestInterceptor(new ProfileInterceptor(profile));
    QObject::connect(profile, &QWebEngineProfile::downloadRequested, profile,
                     [](QWebEngineDownloadRequest *download) { download->cancel(); });
    return profile;
}

QWebEngineProfile *CreateHiddenBrowserProfile(QObject *parent)
{
    return CreateBrowserProfile({}, parent);
}

WebEngineBrowser::WebEngineBrowser(QWebEngineProfile *profile, QObject *parent, const PageLimits &limits,
                                   std::shared_ptr<MemoryBudget> budget,
                                   std::shared_ptr<const RequestBlocking> blocking)
    : Browser(parent)
    , m_profile(profile)
    , m_limits(limits)
    , m_budget(std::move(budget))
    , m_blocking(std::move(blocking))
{
    m_loadCheck.setInterval(m_limits.checkIntervalMs);
    connect(&m_loadCheck, &QTimer::timeout, this, &WebEngineBrowser::CheckLoad);
    if (m_budget)
        m_budget->Add(this);
    CreatePage();
}

WebEngineBrowser::~WebEngineBrowser()
{
    if (m_budget)
        m_budget->Remove(this);
}

namespace {

// Chromium's network error codes (net_error_list.h) that say why a page did not load.
constexpr int ConnectionClosed = -100;
constexpr int ConnectionReset = -101;
constexpr int ConnectionRefused = -102;
constexpr int NameNotResolved = -105;
constexpr int AddressUnreachable = -109;
constexpr int ConnectionTimedOut = -118;
constexpr int NameResolutionFailed = -137;
constexpr int EmptyResponse = -324;
constexpr int TimedOut = -7;

// A positive code is an HTTP status; a negative one Chromium's own error, whatever the domain.
LoadFailure LoadingFailure(const QWebEngineLoadingInfo &info)
{
    const int code = info.errorCode();
    if (code > 0)
        return code == 404 || code == 410 ? LoadFailure::NotFound : LoadFailure::Other;
    switch (code) {
    case ConnectionRefused:
        return LoadFailure::Refused;
    case NameNotResolved:
    case NameResolutionFailed:
        return LoadFailure::NotFound;
    case ConnectionClosed:
    case ConnectionReset:
    case AddressUnreachable:
    case ConnectionTimedOut:
    case EmptyResponse:
    case TimedOut:
        return LoadFailure::NoAnswer;
    default:
        return info.errorDomain() == QWebEngineLoadingInfo::DnsErrorDomain ? LoadFailure::NotFound : LoadFailure::Other;
    }
}

} // namespace

void WebEngineBrowser::CreatePage()
{
    m_page = new HiddenPage(m_profile, m_blocking, this);
    m_loadsInFlight = 0;
    connect(m_page, &QWebEnginePage::loadStarted, this, &WebEngineBrowser::OnLoadStarted);
    connect(m_page, &QWebEnginePage::loadFinished, this, &WebEngineBrowser::OnLoadFinished);
    connect(m_page, &QWebEnginePage::loadingChanged, this, [this](const QWebEngineLoadingInfo &info) {
        // Said after loadFinished: the page has failed by then, and its empty read says why.
        if (info.status() == QWebEngineLoadingInfo::LoadFailedStatus && (m_loading || m_failed))
            m_failure = LoadingFailure(info);
    });
    connect(m_page, &QWebEnginePage::renderProcessTerminated, this, [this] {
        m_loadsInFlight = 0;
        if (m_loading)
            Complete(true);
    });
}

// A page abandoned while it was busy may have a renderer stuck in a script that never yields;
// it would hold every later navigation. A fresh page gets a fresh renderer, and the old one ends
// with its page.
void WebEngineBrowser::ReplacePage()
{
    // Later: the page may be in the middle of a signal of its own.
    m_page->disconnect(this);
    m_page->deleteLater();
    m_readPending = 0;
    m_probePending.Invalidate();
    m_sinceRead.Invalidate();
    CreatePage();
}

// The page is discarded rather than deleted: its renderer goes all the same, and a page made anew
// for every run leaves a few kilobytes behind in Qt WebEngine each time, which a watcher running
// for weeks would pile up. A discarded page loads again as usual.
void WebEngineBrowser::FreePage()
{
    if (m_loading || m_readPending)
        ReplacePage(); // a page that never loaded has no renderer
    m_loadCheck.stop();
    m_loading = false;
    m_failed = true;
    m_loadsInFlight = 0;
    if (m_page->url().isEmpty() || m_page->lifecycleState() == QWebEnginePage::LifecycleState::Discarded)
        return;
    m_page->setVisible(false);
    m_page->setLifecycleState(QWebEnginePage::LifecycleState::Discarded);
}

void WebEngineBrowser::Navigate(const QString &address)
{
    const QUrl url = QUrl::fromUserInput(address);
    if (!m_loading && !m_failed && !m_readPending && DiffersOnlyInFragment(url, m_page->url())) {
        // Chromium scrolls within the document and sends no load signals: it is complete as it is.
        return;
    }
    // A page still busy with an earlier load (or a script of it) would send that load's signals
    // late, or not at all once superseded: a fresh page has none to confuse this one. Another route
    // of the same page would only change the fragment, which sends no load signal at all: a fresh
    // page loads it as a document of its own.
    const bool sameDocument = url.adjusted(QUrl::RemoveFragment) == m_page->url().adjusted(QUrl::RemoveFragment);
    if (m_loading || m_readPending || m_loadsInFlight > 0 || (sameDocument && url.hasFragment()))
        ReplacePage();
    m_loading = true;
    m_failed = false;
    m_bound = PageBound::None;
    m_failure = LoadFailure::Other;
    ++m_navigations;
    static_cast<HiddenPage *>(m_page)->ForgetRefusals();
    if (!IsWebAddress(url)) {
        m_failure = LoadFailure::NotWeb;
        m_loadCheck.stop();
        QTimer::singleShot(0, this, [this, page = QPointer<QWebEnginePage>(m_page)] {
            if (m_loading && m_page == page)
                Complete(true);
        });
        return;
    }
    m_navigatedAt = QDateTime::currentDateTimeUtc();
    m_sinceNavigation.Start();
    m_sinceWaiting.Invalidate();
    m_probedSize = -1;
    m_loadCheck.start();
    m_page->load(url);
    // Only a page that has begun to load can be shown: made visible before, its timers still ran
    // once a second, as a hidden tab's do, and a script that builds links in steps was read half done.
    m_page->setVisible(true);
}

void WebEngineBrowser::Stop()
{
    if (m_loading || m_readPending)
        ReplacePage();
    // Whatever the page holds now is not the document of the latest navigation.
    if (m_loading) {
        m_loading = false;
        m_failed = true;
    }
}

bool WebEngineBrowser::IsComplete() const
{
    return !m_loading;
}

quint64 WebEngineBrowser::RequestContent(Read what)
{
    const quint64 ticket = ++m_lastTicket;
    if (m_loading || m_failed) {
        AnswerEmpty(ticket);
        return ticket;
    }
    if (OverMemoryBudget()) {
        End(PageBound::PageMemory);
        AnswerEmpty(ticket);
        return ticket;
    }
    QPointer<WebEngineBrowser> self(this);
    QPointer<QWebEnginePage> page(m_page);
    m_readPending = ticket;
    m_page->runJavaScript(PageReadScript(what), QWebEngineScript::ApplicationWorld,
                          [self, page, ticket](const QVariant &result) {
                              if (!self || self->m_page != page)
                                  return;
                              self->m_readPending = 0;
                              self->m_sinceRead.Invalidate();
                              if (result.toMap().value(QStringLiteral("size")).toDouble()
                                  > double(self->m_limits.maxDocumentCharacters)) {
                                  self->EndDocument(PageBound::DocumentSize);
                                  Q_EMIT self->contentReady(ticket, self->Empty());
                                  return;
                              }
                              PageContent content = ParsePageReadResult(result);
                              content.bound = self->m_bound;
                              Q_EMIT self->contentReady(ticket, content);
                          });
    // A renderer stuck in a script never answers: the read ends empty, and the page with it.
    m_readLimitMs = ReadLimitMs();
    m_sinceRead.Start();
    m_loadCheck.start();
    return ticket;
}

int WebEngineBrowser::ReadLimitMs() const
{
    if (!m_sinceNavigation.IsValid())
        return m_limits.readLimitMs;
    const qint64 left = m_limits.navigationLimitMs - m_sinceNavigation.Elapsed(RendererPid());
    return int(std::clamp<qint64>(left, std::min(LastReadMs, m_limits.readLimitMs), m_limits.readLimitMs));
}

qint64 WebEngineBrowser::RendererPid() const
{
    return m_page->renderProcessPid();
}

PageContent WebEngineBrowser::Empty() const
{
    PageContent empty;
    empty.unloaded = m_failed;
    empty.bound = m_bound;
    empty.failure = m_failed ? m_failure : LoadFailure::None;
    return empty;
}

void WebEngineBrowser::AnswerEmpty(quint64 ticket)
{
    // Why the page failed is told after it failed: asked at once, the answer says it all the same.
    QTimer::singleShot(0, this, [this, ticket, empty = Empty(), navigation = m_navigations] {
        PageContent answer = empty;
        if (answer.unloaded && navigation == m_navigations)
            answer.failure = m_failure;
        Q_EMIT contentReady(ticket, answer);
    });
}

void WebEngineBrowser::OnLoadStarted()
{
    ++m_loadsInFlight;
}

void WebEngineBrowser::OnLoadFinished(bool ok)
{
    if (m_loadsInFlight > 0)
        --m_loadsInFlight;
    if (m_loading)
        Complete(!ok && !(static_cast<HiddenPage *>(m_page)->RefusedOwnNavigation() && DocumentCommitted()));
}

void WebEngineBrowser::Complete(bool failed, PageBound bound)
{
    m_loading = false;
    m_failed = failed;
    m_bound = bound;
    Q_EMIT completed();
}

void WebEngineBrowser::Abandon(PageBound bound)
{
    ReplacePage();
    Complete(true, bound);
}

void WebEngineBrowser::EndDocument(PageBound bound)
{
    const quint64 pendingRead = m_readPending;
    ReplacePage();
    m_failed = true;
    m_bound = bound;
    if (pendingRead != 0)
        Q_EMIT contentReady(pendingRead, Empty());
}

void WebEngineBrowser::End(PageBound bound)
{
    // A renderer stuck in a script, or holding more memory than it may, is not left to end in its
    // own time with its page: its memory is wanted now.
    if (const qint64 pid = RendererPid(); pid > 0)
        ::kill(pid_t(pid), SIGKILL);
    if (m_loading)
        Abandon(bound);
    else
        EndDocument(bound);
}

bool WebEngineBrowser::OverMemoryBudget() const
{
    return ProcessMemoryOver(RendererPid(), m_limits.rendererMemoryBytes);
}

// The navigation has replaced the page's document once the page's history holds an entry made
// after it started; until then the page still shows what it showed before.
bool WebEngineBrowser::DocumentCommitted() const
{
    const QWebEngineHistoryItem current = m_page->history()->currentItem();
    return current.isValid() && current.lastVisited().toUTC() >= m_navigatedAt;
}

void WebEngineBrowser::CheckLoad()
{
    // A document keeps being watched after its load: its scripts may go on taking memory.
    if (OverMemoryBudget()) {
        End(PageBound::PageMemory);
        return;
    }
    if (m_budget) {
        const QPointer<WebEngineBrowser> self(this);
        m_budget->Check();
        if (!self)
            return;
    }
    const qint64 renderer = RendererPid();
    if (m_readPending && m_sinceRead.HasExpired(renderer, m_readLimitMs)) {
        EndDocument(PageBound::ReadTime);
        return;
    }
    if (!m_loading) {
        if (m_failed)
            m_loadCheck.stop();
        return;
    }
    const bool committed = DocumentCommitted();
    if (m_sinceNavigation.HasExpired(renderer, m_limits.navigationLimitMs)) {
        if (m_probePending.IsValid() && m_probePending.HasExpired(renderer, BusyRendererMs))
            End(PageBound::Busy); // a read would not be answered either
        else if (committed)
            Complete(false, PageBound::Cap);
        else
            Abandon(PageBound::Cap);
        return;
    }
    if (m_sinceWaiting.IsValid() && m_sinceWaiting.HasExpired(renderer, m_limits.documentGraceMs)) {
        Complete(false, PageBound::Grace);
        return;
    }
    if (!committed || m_probePending.IsValid())
        return;
    m_probePending.Start();
    QPointer<WebEngineBrowser> self(this);
    QPointer<QWebEnginePage> page(m_page);
    m_page->runJavaScript(DocumentProbeScript(), QWebEngineScript::ApplicationWorld,
                          [self, page](const QVariant &result) {
                              if (self && self->m_page == page)
                                  self->OnProbe(result);
                          });
}

void WebEngineBrowser::OnProbe(const QVariant &result)
{
    m_probePending.Invalidate();
    if (!m_loading)
        return;
    const QVariantList answer = result.toList();
    const QString state = answer.value(0).toString();
    if (answer.value(1).toDouble() > double(m_limits.maxDocumentCharacters)) {
        Abandon(PageBound::DocumentSize);
        return;
    }
    // Parsed, or all of it here and no further parsed since the last look: from now on only what
    // the document waits for holds the page. A large document still being parsed is not cut.
    const bool loading = state.isEmpty() || state == QLatin1String("loading");
    const qint64 size = answer.value(1).toLongLong();
    const bool waiting = !loading || (answer.value(2).toBool() && size == m_probedSize);
    m_probedSize = size;
    if (!waiting)
        m_sinceWaiting.Invalidate();
    else if (!m_sinceWaiting.IsValid())
        m_sinceWaiting.Start();
}

} // namespace quorlin
