/*
 * Opens the application's window on a prepared store and drives it for tests. The settings are
 * written before the session is built on the same store, and the window is shown last. The helpers
 * find widgets by object name, so renaming one in the window breaks them.
 */
#include "tests/app/search_window_support.h"

#include "config/stored_sites.h"
#include "search/pool_limits.h"
#include "search/search_browsers.h"
#include "tests/support/test_session.h"

#include <QPushButton>
#include <QTest>
#include <QTreeView>

namespace quorlin {

bool WindowOnSites::ClickAndWait(const char *button)
{
    // The click is handled before this returns, so the wait begins after the button's direct
    // handlers have run.
    QTest::mouseClick(Child<QPushButton>(m_program->Window(), button), Qt::LeftButton);
    return WaitForRunEnd(Controller(), 240'000);
}

WindowOnSites ShowWindowWithSites(const QString &storePath, const QList<StoredSite> &rows)
{
    const SettingsStore store(storePath);
    const auto flag = [](bool set) { return QString(FlagChar(set)); };
    // The browser reads every page: these tests count what it loads. The document reader has tests
    // of its own.
    store.WriteString(SettingName(SettingKey::ReadDocuments), QString(FlagChar(false)));
    // Stored sites are numbered from 1: rows[0] is written as site 1.
    for (int i = 0; i < rows.size(); ++i) {
        store.WriteString(SettingName(SettingKey::SiteAddress, i + 1), rows[i].address);
        store.WriteString(SettingName(SettingKey::SiteSearched, i + 1), flag(rows[i].search));
        store.WriteString(SettingName(SettingKey::SiteForum, i + 1), flag(rows[i].forum));
    }
    // The history file takes the store's path plus a suffix, so tests with separate stores have
    // separate histories.
    auto session = std::make_unique<Session>(store, std::make_unique<HiddenBrowsers>(PoolLimits::DefaultPoolPages()),
                                             storePath + QStringLiteral(".history.sqlite"));
    auto program = std::make_unique<QuorlinApp>(std::move(session));
    program->Window().show();
    // The returned object takes over the program, and with it the window, so the caller must keep
    // it while using either.
    return WindowOnSites(std::move(program));
}

QStringList ResultColumn(MainWindow &form, int role)
{
    QStringList values;
    const QAbstractItemModel *results = Child<QTreeView>(form, "resultList")->model();
    for (int row = 0; row < results->rowCount(); ++row)
        values << results->index(row, 0).data(role).toString();
    return values;
}

// All four must hold: both searches can start, and there is nothing to stop or skip.
bool ButtonsIdle(MainWindow &form)
{
    return Child<QPushButton>(form, "searchButton")->isEnabled()
           && Child<QPushButton>(form, "deepSearchButton")->isEnabled()
           && !Child<QPushButton>(form, "stopButton")->isEnabled()
           && !Child<QPushButton>(form, "nextButton")->isEnabled();
}

} // namespace quorlin
