#include "search/webengine_browser.h"

#include "common/web_address.h"
#include "search/page_script.h"
#include "search/same_document.h"

#include <QFile>
#include <QPointer>
#include <QTimer>
#include <QWebEngineDownloadRequest>
#include <QWebEngineFileSystemAccessRequest>
#include <QWebEngineFullScreenRequest>
#include <QWebEngineHistory>
#include <QWebEnginePage>
#include <QWebEngineProfile>
#include <QWebEngineRegisterProtocolHandlerRequest>
#include <QWebEngineScript>
#include <QWebEngineSettings>
#include <QWebEngineUrlRequestInfo>
#include <QWebEngineUrlRequestInterceptor>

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
// plugins, pings and beacons, prefetches, service workers and the site's icon do not.
class WebOnlyInterceptor final : public QWebEngineUrlRequestInterceptor
{
public:
    using QWebEngineUrlRequestInterceptor::QWebEngineUrlRequestInterceptor;

    void interceptRequest(QWebEngineUrlRequestInfo &info) override
    {
        if (!IsAllowedScheme(info.requestUrl()) || Unread(info.resourceType()))
            info.block(true);
    }

private:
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
// no site icon (the browser, not the page, asks for it), and no worker that outlives its page. A service worker or a shared worker belongs to no page, so
// no page's filter sees its requests; one kept on disk would answer a site's requests in later runs.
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
    HiddenPage(QWebEngineProfile *profile, QObject *parent)
        : QWebEnginePage(profile, parent)
    {
        setAudioMuted(true);
        setVisible(true);
        // The filter and the settings are the page's own: a window on the same profile stays a
        // full browser.
        setUrlRequestInterceptor(new WebOnlyInterceptor(this));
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
    // same rule as the searches' own navigations. Frames may also be blank or inline documents.
    bool acceptNavigationRequest(const QUrl &url, NavigationType, bool isMainFrame) override
    {
        if (IsWebAddress(url))
            return true;
        return !isMainFrame && url.scheme() == QLatin1String("about");
    }
};

// What a page's script reports of its document while it loads: its ready state and its size.
const QString DocumentProbeScript = QStringLiteral(R"JS(
(function () {
    try {
        var state = String(document.readyState);
        var size = 0;
        if (state === "loading") {
            var root = document.documentElement;
            size = root ? root.outerHTML.length : 0;
        } else {
            var entries = performance.getEntriesByType("navigation");
            size = entries.length ? entries[0].decodedBodySize : 0;
        }
        return [state, size];
    } catch (e) {
        return ["", 0];
    }
})()
)JS");

// The proportional set size of a process in bytes; 0 when it cannot be read.
qint64 ProcessMemory(qint64 pid)
{
    if (pid <= 0)
        return 0;
    QFile file(QStringLiteral("/proc/%1/smaps_rollup").arg(pid));
    if (!file.open(QIODevice::ReadOnly))
        return 0;
    // A /proc file has no size: atEnd() is true before anything is read.
    for (const QByteArray &line : file.readAll().split('\n')) {
        if (line.startsWith("Pss:"))
            return line.mid(4).trimmed().split(' ').value(0).toLongLong() * 1024;
    }
    return 0;
}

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

WebEngineBrowser::WebEngineBrowser(QWebEngineProfile *profile, QObject *parent, const PageLimits &limits)
    : Browser(parent)
    , m_profile(profile)
    , m_limits(limits)
{
    m_loadCheck.setInterval(m_limits.checkIntervalMs);
    connect(&m_loadCheck, &QTimer::timeout, this, &WebEngineBrowser::CheckLoad);
    m_readLimit.setSingleShot(true);
    m_readLimit.setInterval(m_limits.readLimitMs);
    connect(&m_readLimit, &QTimer::timeout, this, &WebEngineBrowser::EndDocument);
    CreatePage();
}

WebEngineBrowser::~WebEngineBrowser() = default;

void WebEngineBrowser::CreatePage()
{
    m_page = new HiddenPage(m_profile, this);
    m_loadsInFlight = 0;
    connect(m_page, &QWebEnginePage::loadStarted, this, &WebEngineBrowser::OnLoadStarted);
    connect(m_page, &QWebEnginePage::loadFinished, this, &WebEngineBrowser::OnLoadFinished);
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
    m_page->disconnect(this);
    m_page->deleteLater();
    m_readPending = 0;
    m_probePending = false;
    m_readLimit.stop();
    CreatePage();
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
    if (!IsWebAddress(url)) {
        m_loadCheck.stop();
        QTimer::singleShot(0, this, [this, page = QPointer<QWebEnginePage>(m_page)] {
            if (m_loading && m_page == page)
                Complete(true);
        });
        return;
    }
    m_navigatedAt = QDateTime::currentDateTimeUtc();
    m_sinceNavigation.start();
    m_sinceParsed.invalidate();
    m_loadCheck.start();
    m_page->load(url);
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
        EndDocument();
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
                              self->m_readLimit.stop();
                              if (result.toMap().value(QStringLiteral("size")).toDouble()
                                  > double(self->m_limits.maxDocumentCharacters)) {
                                  self->EndDocument();
                                  Q_EMIT self->contentReady(ticket, PageContent{});
                                  return;
                              }
                              Q_EMIT self->contentReady(ticket, ParsePageReadResult(result));
                          });
    // A renderer stuck in a script never answers: the read ends empty, and the page with it.
    m_readLimit.start();
    return ticket;
}

void WebEngineBrowser::AnswerEmpty(quint64 ticket)
{
    PageContent empty;
    empty.unloaded = m_failed;
    QTimer::singleShot(0, this, [this, ticket, empty] { Q_EMIT contentReady(ticket, empty); });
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
        Complete(!ok);
}

void WebEngineBrowser::Complete(bool failed)
{
    m_loading = false;
    m_failed = failed;
    Q_EMIT completed();
}

void WebEngineBrowser::Abandon()
{
    ReplacePage();
    Complete(true);
}

void WebEngineBrowser::EndDocument()
{
    const quint64 pendingRead = m_readPending;
    ReplacePage();
    m_failed = true;
    if (pendingRead != 0)
        Q_EMIT contentReady(pendingRead, PageContent{});
}

bool WebEngineBrowser::OverMemoryBudget() const
{
    return ProcessMemory(m_page->renderProcessPid()) > m_limits.rendererMemoryBytes;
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
        if (m_loading)
            Abandon();
        else
            EndDocument();
        return;
    }
    if (!m_loading) {
        if (m_failed)
            m_loadCheck.stop();
        return;
    }
    const bool committed = DocumentCommitted();
    if (m_sinceNavigation.hasExpired(m_limits.navigationLimitMs)) {
        if (committed)
            Complete(false);
        else
            Abandon();
        return;
    }
    if (m_sinceParsed.isValid() && m_sinceParsed.hasExpired(m_limits.documentGraceMs)) {
        Complete(false);
        return;
    }
    if (!committed || m_probePending)
        return;
    m_probePending = true;
    QPointer<WebEngineBrowser> self(this);
    QPointer<QWebEnginePage> page(m_page);
    m_page->runJavaScript(DocumentProbeScript, QWebEngineScript::ApplicationWorld,
                          [self, page](const QVariant &result) {
                              if (self && self->m_page == page)
                                  self->OnProbe(result);
                          });
}

void WebEngineBrowser::OnProbe(const QVariant &result)
{
    m_probePending = false;
    if (!m_loading)
        return;
    const QVariantList answer = result.toList();
    const QString state = answer.value(0).toString();
    if (answer.value(1).toDouble() > double(m_limits.maxDocumentCharacters)) {
        Abandon();
        return;
    }
    if (!state.isEmpty() && state != QLatin1String("loading") && !m_sinceParsed.isValid())
        m_sinceParsed.start();
}

} // namespace quorlin
