#pragma once

#include "search/browser.h"

#include <QUrl>

class QWebEnginePage;
class QWebEngineProfile;

// The profile of the hidden browsers: off the record, downloads refused, no images, no popups,
// no plugins, no error pages. Pages of this profile must be deleted before it.
QWebEngineProfile *CreateHiddenBrowserProfile(QObject *parent);

// A hidden browser on a Qt WebEngine page. The page is muted, grants no permission, shows no
// alert, confirm or prompt box, opens no window, and runs as a visible page so that its timers
// are not throttled.
class WebEngineBrowser final : public Browser
{
    Q_OBJECT

public:
    WebEngineBrowser(QWebEngineProfile *profile, QObject *parent = nullptr);
    ~WebEngineBrowser() override;

    void Navigate(const QString &address) override;
    void Stop() override;
    bool IsComplete() const override;
    quint64 RequestContent(Read what) override;

    QWebEnginePage *Page() const { return m_page; }

private:
    void CreatePage();
    void ReplacePage();
    void OnLoadStarted();
    void OnLoadFinished(bool ok);
    void Complete(bool failed);
    void AnswerEmpty(quint64 ticket);

    QWebEngineProfile *m_profile = nullptr;
    QWebEnginePage *m_page = nullptr;
    bool m_readPending = false;
    bool m_loading = false;
    bool m_failed = true; // nothing loaded yet reads as empty
    // Loads the page has started and not finished, the latest navigation's and any of a script's.
    int m_loadsInFlight = 0;
    quint64 m_lastTicket = 0;
};
