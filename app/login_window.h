#pragma once

#include <QUrl>
#include <QWidget>

class QLabel;
class QLineEdit;
class QPushButton;
class QWebEnginePage;
class QWebEngineProfile;
class QWebEngineView;

namespace quorlin {

// A visible browser window for signing in to a site, on the profile of the hidden pages: the
// cookies it gets are the ones the searches send. Above the page it shows, read-only, the address
// and the host of what is loaded, so that the user sees where a password goes. It loads what a
// browser loads (images, frames, fonts) but only http and https addresses, opens a sign-in popup
// in a window of its own, and refuses downloads, permission requests and a page whose certificate
// fails, saying so. It is the only place where Quorlin posts a form. Back and Reload act on the
// page; Done closes the window, and the login stays in the profile.
class LoginWindow final : public QWidget
{
    Q_OBJECT

public:
    // The profile outlives the window. An address that is not http(s) is refused at once.
    LoginWindow(QWebEngineProfile *profile, const QUrl &address, QWidget *parent = nullptr);
    ~LoginWindow() override;

    QWebEnginePage *Page() const;
    // What the window says of what it refused; empty when it refused nothing.
    QString Notice() const;

private:
    LoginWindow(QWebEngineProfile *profile, QWidget *parent);
    void ShowAddress(const QUrl &address);
    void Refuse(const QString &notice);
    void ShowNavigation();

    QLineEdit *m_address = nullptr;
    QLabel *m_host = nullptr;
    QLabel *m_notice = nullptr;
    QPushButton *m_back = nullptr;
    QPushButton *m_reload = nullptr;
    QWebEngineView *m_view = nullptr;
};

} // namespace quorlin
