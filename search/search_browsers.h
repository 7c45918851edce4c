#pragma once

#include "pages/browser.h"
#include "pages/page_limits.h"
#include "search/page_pool.h"
#include "search/profile_folders.h"
#include "search/reading_choice.h"
#include "search/request_blocking.h"

#include <functional>
#include <memory>

class QNetworkAccessManager;
class QWebEngineProfile;

namespace quorlin {

class ChoosingBrowser;
class ChoosingPrefetcher;
class DocumentFetcher;
class PageChecks;

// The two browsers a run reads pages with, and what loads ahead for both of them (nothing when
// they load one page at a time).
class SearchBrowsers
{
public:
    virtual ~SearchBrowsers() = default;

    virtual Browser &First() = 0;
    virtual Browser &Second() = 0;
    virtual Prefetcher *Pool() = 0;
    // Between runs: every page goes, with its renderer; the next run makes new ones.
    virtual void FreePages();

    // The profile the pages load on, for a visible window that is to share their logins; none
    // where the pages are not Chromium's.
    virtual QWebEngineProfile *Profile() { return nullptr; }
    // Forgets the cookies and the HTTP cache of the pages' profile, and what sites stored in it
    // (that at the next start of a kept profile); `done` is called once the first two are done.
    virtual void ForgetLogins(std::function<void()> done) { done(); }
    // Whether the profile keeps cookies and cache across runs.
    virtual bool KeepsLogins() const { return false; }
    // What holds the pages' requests to the ad and tracker lists; none where the pages are not
    // Chromium's.
    virtual RequestBlocking *Blocking() { return nullptr; }
    // Which reader reads each page, and the checks that keep that choice honest; none where there
    // is no document reader beside the browser.
    virtual ReadingChoice *Choice() { return nullptr; }
    virtual PageChecks *Checks() { return nullptr; }
    // The document reader: none where there is none.
    virtual DocumentFetcher *Documents() { return nullptr; }
};

// For a session that loads no page (a command that only reads or changes the store): no Chromium
// starts and no profile is taken, so another process keeps the logins. A navigation completes as
// a page that did not load.
class NoBrowsers final : public SearchBrowsers
{
public:
    NoBrowsers();
    ~NoBrowsers() override;

    Browser &First() override { return *m_first; }
    Browser &Second() override { return *m_second; }
    Prefetcher *Pool() override { return nullptr; }

private:
    std::unique_ptr<Browser> m_first;
    std::unique_ptr<Browser> m_second;
};

// The hidden browsers on Qt WebEngine: over a pool of pages that load ahead, or, with a pool of
// one page, two plain browsers that load one page at a time. Beside them, the document reader on
// the same profile's cookies, which reads the pages of proved sites when the choice's reader is
// Auto; with Browser (the default here) every page is the browser's, as before.
class HiddenBrowsers final : public SearchBrowsers
{
public:
    // On an off-the-record profile of their own (see CreateHiddenBrowserProfile).
    explicit HiddenBrowsers(int poolPages, const PageLimits &limits = {});
    // On a profile of their own that keeps its files in these folders (see CreateBrowserProfile),
    // made with mode 0700. One process at a time keeps a profile: when another holds the folders,
    // the pages go off the record instead (see KeepsLogins).
    HiddenBrowsers(const ProfileFolders &folders, int poolPages, const PageLimits &limits = {});
    // On the given profile, which must outlive them.
    HiddenBrowsers(QWebEngineProfile *profile, int poolPages, const PageLimits &limits = {});
    ~HiddenBrowsers() override;

    HiddenBrowsers(const HiddenBrowsers &) = delete;
    HiddenBrowsers &operator=(const HiddenBrowsers &) = delete;

    Browser &First() override;
    Browser &Second() override;
    Prefetcher *Pool() override;
    // The pool's pages alone, none when they load one page at a time.
    PagePool *Pages() { return m_pool.get(); }
    void FreePages() override;
    QWebEngineProfile *Profile() override { return m_profile; }
    bool KeepsLogins() const override { return m_profileLock >= 0; }
    void ForgetLogins(std::function<void()> done) override;
    RequestBlocking *Blocking() override { return m_blocking.get(); }
    ReadingChoice *Choice() override { return &m_choice; }
    PageChecks *Checks() override;
    DocumentFetcher *Documents() override { return m_fetcher.get(); }

private:
    void Build(QWebEngineProfile *profile, int poolPages, const PageLimits &limits);

    std::unique_ptr<QWebEngineProfile> m_ownProfile; // goes after the pages below, which belong to it
    QWebEngineProfile *m_profile = nullptr;
    int m_profileLock = -1; // held on the storage folder while a kept profile uses it
    std::shared_ptr<RequestBlocking> m_blocking = std::make_shared<RequestBlocking>();
    std::unique_ptr<PagePool> m_pool; // outlives the browsers that take pages from it
    std::unique_ptr<Browser> m_first;
    std::unique_ptr<Browser> m_second;
    // The document reader and the choice, over the browsers above.
    std::unique_ptr<QNetworkAccessManager> m_network;
    std::unique_ptr<DocumentFetcher> m_fetcher;
    ReadingChoice m_choice;
    std::unique_ptr<Browser> m_checkBrowser;
    std::unique_ptr<PageChecks> m_checks;
    std::unique_ptr<ChoosingPrefetcher> m_prefetch;
    std::unique_ptr<ChoosingBrowser> m_chosenFirst;
    std::unique_ptr<ChoosingBrowser> m_chosenSecond;
};

} // namespace quorlin
