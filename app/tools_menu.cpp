/*
 * Fills the Tools menu from the session's current state and turns each choice into a signal or a
 * call on the session. Fill() throws away the old actions and builds new ones, once at
 * construction and again before each opening, and ends with AddSwitches() for the checkable
 * settings. Dialogs and logins are only asked for by signal, while forgetting logins and changing
 * a setting happen here and report back through said().
 */
#include "app/tools_menu.h"

#include "engine/session.h"
#include "engine/settings.h"
#include "ui/error_report.h"

namespace quorlin {

QString MenuText(QString text)
{
    // An address ending in "?a=1&b=2" is shown from "?a=1&&b=2"; the argument is a copy, so the
    // caller's text keeps its single ampersand.
    return text.replace(QLatin1Char('&'), QStringLiteral("&&"));
}

ToolsMenu::ToolsMenu(Session &session, QWidget *parent)
    : QMenu(tr("&Tools"), parent)
    , m_session(session)
{
    setObjectName(QStringLiteral("toolsMenu"));
    connect(this, &QMenu::aboutToShow, this, &ToolsMenu::Fill);
    // aboutToShow comes only with an opening, so this first call gives the menu its actions before
    // that.
    Fill();
}

void ToolsMenu::Fill()
{
    // Deletes the actions the menu owns, and their connections with them, so refilling never
    // doubles a signal. A pointer to one of these actions does not outlast the next opening.
    clear();
    QAction *watches = addAction(tr("&Watches..."));
    watches->setObjectName(QStringLiteral("watchesAction"));
    connect(watches, &QAction::triggered, this, &ToolsMenu::watchesRequested);
    QAction *mail = addAction(tr("&Mail account for watches..."));
    connect(mail, &QAction::triggered, this, &ToolsMenu::mailAccountRequested);
    QAction *watchSearch = addAction(tr("Watch this &search..."));
    watchSearch->setObjectName(QStringLiteral("toolsWatchSearchAction"));
    connect(watchSearch, &QAction::triggered, this, &ToolsMenu::watchSearchRequested);
    addSeparator();

    const bool browser = m_session.BrowserProfile() != nullptr;
    for (const SiteRow &row : m_session.Sites().deepSites) {
        // Only the caption goes through MenuText(); the action's data and the signal carry this
        // plain address.
        const QString address = row.address.trimmed();
        QAction *login = addAction(tr("Log in to %1").arg(MenuText(address)));
        // The login items share one object name, so the data is what tells them apart.
        login->setObjectName(QStringLiteral("loginAction"));
        login->setData(address);
        login->setEnabled(browser);
        connect(login, &QAction::triggered, this, [this, address] { Q_EMIT loginRequested(address); });
    }
    if (m_session.Sites().deepSites.isEmpty())
        addAction(tr("(no sites: add them with Input URLs)"))->setEnabled(false);
    addSeparator();
    QAction *forget = addAction(tr("&Forget logins and cached pages"));
    forget->setObjectName(QStringLiteral("forgetLoginsAction"));
    connect(forget, &QAction::triggered, this, [this] {
        Q_EMIT said(tr("Forgetting logins and cached pages..."));
        m_session.ForgetLogins([this] {
            Q_EMIT said(tr("Logins and cached pages are forgotten: searches see the sites as a stranger."));
        });
    });
    AddSwitches();
}

void ToolsMenu::AddSwitches()
{
    Settings *settings = &m_session.UserSettings();
    const auto addSwitch = [this, settings](const QString &name, const QString &caption, Settings::Switch which,
                                            std::function<QString(bool on)> afterwards) {
        QAction *action = addAction(caption);
        action->setObjectName(name);
        action->setCheckable(true);
        // Set before toggled is connected, or showing the stored state would count as a change and
        // call SetOn() at each opening.
        action->setChecked(settings->IsOn(which));
        // Captured by value, since the slot runs long after AddSwitches() has returned.
        connect(action, &QAction::toggled, this, [this, settings, which, afterwards](bool on) {
            // An exception must not travel out of a slot through Qt's signal delivery, so a store
            // error ends here as a report. SetOn() comes first, so when it throws, no sentence is
            // said.
            try {
                settings->SetOn(which, on);
                // The switch for reading pages passes no function, and calling an empty one would
                // throw.
                if (afterwards)
                    Q_EMIT said(afterwards(on));
            } catch (const StoreError &error) {
                ReportError(parentWidget(), QString::fromUtf8(error.what()));
            }
        });
    };
    addSwitch(QStringLiteral("blockAdsAction"), tr("&Block ads and trackers in searched pages"),
              Settings::Switch::BlockAds, [this](bool) { return m_session.AdListsNotice(); });
    if (const QString notice = m_session.AdListsNotice(); !notice.isEmpty()) {
        // Said where the switch is: with the lists missing, it blocks nothing.
        QAction *missing = addAction(tr("    (the ad and tracker lists are missing)"));
        missing->setObjectName(QStringLiteral("adListsMissing"));
        missing->setToolTip(notice);
        missing->setStatusTip(notice);
        missing->setEnabled(false);
    }
    addSwitch(QStringLiteral("readDocumentsAction"),
              tr("&Read pages without the browser where it gives the same results"), Settings::Switch::ReadDocuments,
              {});
    addSwitch(QStringLiteral("keepLoginsAction"), tr("&Keep logins between runs"), Settings::Switch::KeepLogins,
              [this](bool on) {
                  // With KeepsLogins() true, switching off gives the restart sentence; switching
                  // on again matches the session and gives an empty text, which is still emitted.
                  return on == m_session.KeepsLogins() ? QString() : tr("Takes effect when Quorlin starts again.");
              });
}

} // namespace quorlin
