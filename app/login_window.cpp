/*
 * Lets the user sign in to a site in a visible browser page that shares its profile with the
 * caller. The private constructor builds the controls and the page; the public one runs it first
 * and then loads the address, or refuses it. LoginPage decides what may load or be granted and
 * reports each refusal it words through a callback that ends in Refuse. The page's signals drive
 * the rest: the address, the host, the title and the state of Back and Reload all follow what is
 * really loaded, not what was asked for.
 */
#include "app/login_window.h"

#include "common/web_address.h"
#include "search/webengine_browser.h"
#include "ui/theme_colours.h"

#include <QAction>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>
#include <QWebEngineCertificateError>
#include <QWebEngineHistory>
#include <QWebEnginePage>
#include <QWebEngineProfile>
#include <QWebEngineView>

namespace quorlin {

namespace {

// The page's side of the window's rules. It reports through a callback because Refuse is private
// to LoginWindow.
class LoginPage final : public QWebEnginePage
{
public:
    LoginPage(QWebEngineProfile *profile, LoginWindow *window, std::function<void(const QString &)> refuse)
        : QWebEnginePage(profile, window)
        , m_window(window)
        , m_refuse(std::move(refuse))
    {
        connect(this, &QWebEnginePage::featurePermissionRequested, this,
                [this](const QUrl &origin, QWebEnginePage::Feature feature) {
                    // The request is answered with a denial at once, without asking the user, and
                    // the notice names the host that made it.
                    setFeaturePermission(origin, feature, QWebEnginePage::PermissionDeniedByUser);
                    m_refuse(LoginWindow::tr("%1 asked for a permission; it was refused.").arg(origin.host()));
                });
        connect(this, &QWebEnginePage::certificateError, this, [this](QWebEngineCertificateError error) {
            error.rejectCertificate();
            // Both values go into one arg() call, so a "%2" inside the first is not taken for a
            // placeholder.
            m_refuse(LoginWindow::tr("The certificate of %1 is not valid (%2): the page was not loaded.")
                         .arg(error.url().host(), error.description()));
        });
        RefuseFullScreenAndHandlers(this);
    }

protected:
    bool acceptNavigationRequest(const QUrl &url, NavigationType, bool isMainFrame) override
    {
        // Web addresses load in any frame, "about:" pages only in a subframe, where sites use
        // about:blank as an empty start. Something like "mailto:" is blocked in both, but only the
        // main frame says so: a subframe's attempt is not something the user clicked for the whole
        // page.
        if (IsWebAddress(url) || (!isMainFrame && url.scheme() == QLatin1String("about")))
            return true;
        if (isMainFrame)
            m_refuse(LoginWindow::tr("Not a web address, not opened: %1").arg(url.toDisplayString()));
        return false;
    }

    // A sign-in popup opens in a login window of its own, on the same profile.
    QWebEnginePage *createWindow(WebWindowType) override
    {
        // The engine loads the popup's target into the page returned here, which is why the
        // address is empty. The new window has a LoginPage of its own, so the same refusals hold
        // in it and in popups it opens in turn.
        auto *popup = new LoginWindow(profile(), QUrl(), m_window); // goes with its opener
        // Nothing else keeps a pointer to the popup, so without this it would linger, closed,
        // until its opener goes.
        popup->setAttribute(Qt::WA_DeleteOnClose);
        popup->show();
        return popup->Page();
    }

private:
    // Parent for popups. The page is a child of this window, so the pointer is valid for as long
    // as the page is in use.
    LoginWindow *m_window;
    std::function<void(const QString &)> m_refuse;
};

} // namespace

LoginWindow::LoginWindow(QWebEngineProfile *profile, const QUrl &address, QWidget *parent)
    : LoginWindow(profile, parent)
{
    if (address.isEmpty())
        return; // a popup: its opener loads it
    if (!IsWebAddress(address)) {
        // The window stays open with no page loaded, showing only the notice.
        Refuse(tr("Not a web address, not opened: %1").arg(address.toDisplayString()));
        return;
    }
    // urlChanged comes only once the load has got somewhere; until then this shows where it is
    // going.
    ShowAddress(address);
    m_view->load(address);
}

LoginWindow::LoginWindow(QWebEngineProfile *profile, QWidget *parent)
    : QWidget(parent, Qt::Window)
{
    setObjectName(QStringLiteral("loginWindow"));
    setWindowTitle(tr("Log in"));
    resize(900, 700);

    m_address = new QLineEdit(this);
    m_address->setObjectName(QStringLiteral("loginAddress"));
    m_address->setReadOnly(true);
    m_host = new QLabel(this);
    m_host->setObjectName(QStringLiteral("loginHost"));
    m_host->setTextFormat(Qt::PlainText);
    m_host->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    QFont bold = m_host->font();
    bold.setBold(true);
    m_host->setFont(bold);
    m_notice = new QLabel(this);
    m_notice->setObjectName(QStringLiteral("loginNotice"));
    // Notices quote hosts and addresses that come from pages; as plain text, markup in them is not
    // rendered.
    m_notice->setTextFormat(Qt::PlainText);
    m_notice->setWordWrap(true);
    ShowAsProblem(m_notice);
    m_notice->hide();

    m_back = new QPushButton(tr("&Back"), this);
    m_back->setObjectName(QStringLiteral("loginBackButton"));
    m_back->setAccessibleName(tr("Back to the previous page"));
    m_reload = new QPushButton(tr("&Reload"), this);
    m_reload->setObjectName(QStringLiteral("loginReloadButton"));
    m_reload->setAccessibleName(tr("Reload the page"));
    auto *done = new QPushButton(tr("&Done"), this);
    done->setObjectName(QStringLiteral("loginDoneButton"));
    done->setAccessibleName(tr("Done: close the window and stay logged in"));
    // The profile outlives the window: closing it keeps the cookies the login got.
    connect(done, &QPushButton::clicked, this, &QWidget::close);
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(m_back);
    buttons->addWidget(m_reload);
    buttons->addStretch(1);
    buttons->addWidget(done);

    auto *form = new QFormLayout;
    form->addRow(tr("&Address:"), m_address);
    form->addRow(tr("Site:"), m_host);
    static_cast<QLabel *>(form->labelForField(m_host))->setBuddy(m_host);
    m_host->setAccessibleName(tr("Site"));

    m_view = new QWebEngineView(this);
    m_view->setObjectName(QStringLiteral("loginView"));
    m_view->setAccessibleName(tr("Login page"));
    // The page has to be in place before page() is taken below, or the connections would go to the
    // view's default page, which is on another profile.
    m_view->setPage(new LoginPage(profile, this, [this](const QString &notice) { Refuse(notice); }));
    QWebEnginePage *page = m_view->page();
    // This fires on redirects too, so the address and host shown move along with the login.
    connect(page, &QWebEnginePage::urlChanged, this, &LoginWindow::ShowAddress);
    connect(m_back, &QPushButton::clicked, page, [page] { page->triggerAction(QWebEnginePage::Back); });
    connect(m_reload, &QPushButton::clicked, page, [page] { page->triggerAction(QWebEnginePage::Reload); });
    // The page's own Back action follows its history, also where no load signal comes (a change of
    // the address's fragment, history.pushState).
    connect(page->action(QWebEnginePage::Back), &QAction::changed, this, &LoginWindow::ShowNavigation);
    connect(page, &QWebEnginePage::urlChanged, this, &LoginWindow::ShowNavigation);
    connect(page, &QWebEnginePage::loadFinished, this, &LoginWindow::ShowNavigation);
    // Nothing is loaded yet, so this starts with Back and Reload disabled.
    ShowNavigation();
    connect(m_view->page(), &QWebEnginePage::titleChanged, this, [this](const QString &title) {
        setWindowTitle(title.isEmpty() ? tr("Log in") : tr("Log in: %1").arg(title));
    });

    auto *column = new QVBoxLayout(this);
    column->addLayout(buttons);
    column->addLayout(form);
    column->addWidget(m_notice);
    column->addWidget(m_view, 1);
}

LoginWindow::~LoginWindow() = default;

QWebEnginePage *LoginWindow::Page() const
{
    return m_view->page();
}

QString LoginWindow::Notice() const
{
    // isHidden() asks about the label itself, so the notice is reported even while the whole
    // window is not on screen. Once shown it stays through later loads, and a new refusal replaces
    // its text.
    return m_notice->isHidden() ? QString() : m_notice->text();
}

void LoginWindow::ShowAddress(const QUrl &address)
{
    // toDisplayString leaves out a password contained in the address.
    m_address->setText(address.toDisplayString());
    // A long address then shows its beginning, with scheme and host, instead of its end.
    m_address->setCursorPosition(0);
    const bool secure = address.scheme() == QLatin1String("https");
    m_host->setText(address.host().isEmpty() ? QString()
                                             : address.host() + (secure ? QString() : tr("  (not encrypted)")));
}

void LoginWindow::ShowNavigation()
{
    m_back->setEnabled(Page()->history()->canGoBack());
    m_reload->setEnabled(!Page()->url().isEmpty());
}

void LoginWindow::Refuse(const QString &notice)
{
    m_notice->setText(notice);
    m_notice->show();
}

} // namespace quorlin
