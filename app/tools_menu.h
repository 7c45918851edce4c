#pragma once

#include <QMenu>

namespace quorlin {

class Session;

// A text shown as a menu item: "&&" keeps an ampersand in it visible rather than a shortcut mark.
QString MenuText(QString text);

// The Tools menu, for what came after the window's first design so that the bar still fits it:
// the watches, a login to each site of the table, forgetting logins, and the switches of how pages
// are read. Filled anew each time it opens, so that it shows the sites and settings as they are.
class ToolsMenu final : public QMenu
{
    Q_OBJECT

public:
    // The session outlives the menu.
    ToolsMenu(Session &session, QWidget *parent);

Q_SIGNALS:
    void watchesRequested();
    void mailAccountRequested();
    void watchSearchRequested();
    void loginRequested(const QString &address);
    // A sentence for the status line.
    void said(const QString &text);

private:
    void Fill();
    void AddSwitches();

    Session &m_session;
};

} // namespace quorlin
