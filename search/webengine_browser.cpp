#include "search/webengine_browser.h"

#include "search/page_script.h"

#include <QPointer>
#include <QTimer>
#include <QWebEngineDownloadRequest>
#include <QWebEngineFileSystemAccessRequest>
#include <QWebEngineFullScreenRequest>
#include <QWebEngineRegisterProtocolHandlerRequest>
#include <QWebEnginePage>
#include <QWebEngineProfile>
#include <QWebEngineScript>
#include <QWebEngineSettings>

namespace {

class HiddenPage final : public QWebEnginePage
{
public:
    HiddenPage(QWebEngineProfile *profile, QObject *parent)
        : QWebEnginePage(profile, parent)
    {
        setAudioMuted(true);
        setVisible(true);
        connect(this, &QWebEnginePage::featurePermissionRequested, this,
                [this](const QUrl &origin, QWebEnginePage::Feature feature) {
                    setFeaturePermission(origin, feature, QWebEnginePage::PermissionDeniedByUser);
                });
        connect(this, &QWebEnginePage::fullScreenRequested, this,
                [](QWebEngineFullScreenRequest request) { request.reject(); });
        connect(this, &QWebEnginePage::registerProtocolHandlerRequested, this,
                [](QWebEngineRegisterProtocolHandlerRequest request) { request.reject(); });
        connect(this, &QWebEnginePage::fileSystemAccessRequested, this,
                [](QWebEngineFileSystemAccessRequest request) { request.reject(); });
    }

protected:
    // A page's dialogs would block it (and the search) until somebody answered them.
    void javaScriptAlert(const QUrl &, const QString &) override {}
    bool javaScriptConfirm(const QUrl &, const QString &) override { return false; }
    bool javaScriptPrompt(const QUrl &, const QString &, const QString &, QString *) override { return false; }
    void javaScriptConsoleMessage(JavaScriptConsoleMessageLevel, const QString &, int, const QString &) override {}
    QWebEnginePage *createWindow(WebWindowType) override { return nullptr; }
};

bool DiffersOnlyInFragment(const QUrl &target, const QUrl &current)
{
    return target.hasFragment()
           && target.adjusted(QUrl::RemoveFragment) == current.adjusted(QUrl::RemoveFragment);
}

} // namespace

QWebEngineProfile *CreateHiddenBrowserProfile(QObject *parent)
{
    auto *profile = new QWebEngineProfile(parent); // no storage name: off the record
    profile->setHttpCacheType(QWebEngineProfile::MemoryHttpCache);
    profile->setPersistentCookiesPolicy(QWebEngineProfile::NoPersistentCookies);
    profile->setSpellCheckEnabled(false);
    QObject::connect(profile, &QWebEngineProfile::downloadRequested, profile,
                     [](QWebEngineDownloadRequest *download) { download->cancel(); });

    QWebEngineSettings *settings = profile->settings();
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
    return profile;
}

WebEngineBrowser::WebEngineBrowser(QWebEngineProfile *profile, QObject *parent)
    : Browser(parent)
    , m_profile(profile)
{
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
    m_readPending = false;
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
    // late, or not at all once superseded: a fresh page has none to confuse this one.
    if (m_loading || m_readPending || m_loadsInFlight > 0)
        ReplacePage();
    m_loading = true;
    m_failed = false;
    if (!url.isValid() || url.isEmpty()) {
        QTimer::singleShot(0, this, [this, page = QPointer<QWebEnginePage>(m_page)] {
            if (m_loading && m_page == page)
                Complete(true);
        });
        return;
    }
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
    QPointer<WebEngineBrowser> self(this);
    QPointer<QWebEnginePage> page(m_page);
    m_readPending = true;
    m_page->runJavaScript(PageReadScript(what), QWebEngineScript::ApplicationWorld,
                          [self, page, ticket](const QVariant &result) {
                              if (!self || self->m_page != page)
                                  return;
                              self->m_readPending = false;
                              Q_EMIT self->contentReady(ticket, ParsePageReadResult(result));
                          });
    return ticket;
}

void WebEngineBrowser::AnswerEmpty(quint64 ticket)
{
    QTimer::singleShot(0, this, [this, ticket] { Q_EMIT contentReady(ticket, PageContent{}); });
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
