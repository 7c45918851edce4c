#pragma once

#include "config/settings_store.h"
#include "config/site_table.h"
#include "search/query.h"
#include "search/run_control.h"
#include "search/search_view.h"

#include <QMainWindow>

#include <memory>

class LinkLabel;
class QAction;
class QComboBox;
class QKeyEvent;
class QLabel;
class QLineEdit;
class QPushButton;
class QStatusBar;
class QTreeWidget;
class QWebEngineProfile;
class TForm2;
class TForm3;
class DeepSearch;
class QuickSearch;
class Browser;
class SearchBrowsers;

// The main window: the banner, the search rows, the result list and the status bar.
class TForm1 final : public QMainWindow, private SearchView
{
    Q_OBJECT

public:
    // poolPages: hidden pages that load for the searches; 1 loads one page at a time, nothing ahead.
    explicit TForm1(SettingsStore store, QWidget *parent = nullptr, int poolPages = DefaultPoolPages());
    static int DefaultPoolPages();
    ~TForm1() override;

    // The dialogs are created after the main window; they are shown from its menu.
    void SetDialogs(TForm2 *about, TForm3 *inputUrls);

    const QString &AppDir() const { return m_appDir; }
    const SiteTable &Sites() const { return m_siteTable; }
    const SettingsStore &Store() const { return m_store; }
    QString StatusText() const;
    ::Combinator Combinator() const { return m_combinator; }

    // Layout arithmetic, in screen pixels.
    void FormShow();
    void FormResize();

protected:
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void BuildBanner(QWidget *central);
    void BuildSearchRows(QWidget *central);
    void BuildResultArea(QWidget *central);
    void BuildMenu();
    void FormCreate();
    void LoadBrandSlots();
    void ConnectSponsorLinks();
    static void OpenBrandLink(const QString &address);
    void LoadSites();
    void StopBrowsers();
    void SetStatusText(const QString &text) override;
    void AppendResult(const ResultEntry &entry) override;
    void SetIdleButtons();
    void SetSearchingButtons();

    void RouteF1();
    void OpenHelpFile();
    void Help1Click();
    void edtSearchTextKeyDown(const QKeyEvent &key);

    void Button1Click();
    void About1Click();
    void InputURLs1Click();
    void btnStopClick();
    void btnNextClick();
    void btnSearchClick();
    void btnDeepSearchClick();
    void lstResultsClick();
    void lblLink1Click();
    void lblLink2Click();
    void lblLink3Click();
    void lblLink4Click();
    void Sponsoredby1Click();
    void Image1Click();
    void JoinQuorlinSoftwareAlerts1Click();

    SettingsStore m_store;
    SiteTable m_siteTable;
    RunControl m_run;
    ::Combinator m_combinator = ::Combinator::Or;
    QString m_appDir;
    // Sponsor addresses from the brand slots, set once at creation.
    QString LinkURL1, LinkURL2, LinkURL3, LinkURL4, SponsorURL, HomeURL;
    TForm2 *m_form2 = nullptr;
    TForm3 *m_form3 = nullptr;

    // Declared before the browsers: their pages must go first.
    QWebEngineProfile *m_browserProfile = nullptr;
    std::unique_ptr<SearchBrowsers> m_browsers;
    Browser *WebBrowser1 = nullptr;
    Browser *WebBrowser2 = nullptr;
    std::unique_ptr<QuickSearch> m_quickSearch;
    std::unique_ptr<DeepSearch> m_deepSearch;

    QWidget *Panel1 = nullptr;
    LinkLabel *Image1 = nullptr;
    QWidget *Panel5 = nullptr;
    LinkLabel *lblLink1 = nullptr;
    LinkLabel *lblLink2 = nullptr;
    LinkLabel *lblLink3 = nullptr;
    LinkLabel *lblLink4 = nullptr;
    QWidget *Panel2 = nullptr;
    QWidget *Panel6 = nullptr;
    QLabel *Label5 = nullptr;
    QWidget *Panel7 = nullptr;
    QLineEdit *edtSearchText = nullptr;
    QComboBox *cmbAndOr = nullptr;
    QPushButton *btnSearch = nullptr;
    QPushButton *btnNext = nullptr;
    QPushButton *btnStop = nullptr;
    QPushButton *Button1 = nullptr;
    QComboBox *cmbDeep = nullptr;
    QPushButton *btnDeepSearch = nullptr;
    QWidget *Panel3 = nullptr;
    QLabel *Label6 = nullptr;
    QWidget *Panel4 = nullptr;
    QTreeWidget *lstResults = nullptr;
    QStatusBar *StatusBar1 = nullptr;
    QLabel *m_statusText = nullptr;

    QAction *InputURLs1 = nullptr;
    QAction *Help1 = nullptr;
    QAction *About1 = nullptr;
    QAction *Sponsoredby1 = nullptr;
    QAction *JoinQuorlinSoftwareAlerts1 = nullptr;

    bool m_centred = false;
};
