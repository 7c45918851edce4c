#include "tests/app/search_window_support.h"
#include "config/site_table.h"

#include <QPushButton>
#include <QTreeView>

std::unique_ptr<MainWindow> ShowWindowWithSites(const QString &storePath, const QList<StoredSite> &rows)
{
    const SettingsStore store(storePath);
    const auto flag = [](bool set) { return QString(FlagChar(set)); };
    for (int i = 0; i < rows.size(); ++i) {
        store.WriteString(UrlValueName(i + 1), rows[i].address);
        store.WriteString(MenuValueName(i + 1), flag(rows[i].search));
        store.WriteString(ForumValueName(i + 1), flag(rows[i].forum));
    }
    auto form = std::make_unique<MainWindow>(store, nullptr, MainWindow::DefaultPoolPages(),
                                             storePath + QStringLiteral(".history.sqlite"));
    form->show();
    return form;
}

QStringList ResultColumn(MainWindow &form, int role)
{
    QStringList values;
    const QAbstractItemModel *results = Child<QTreeView>(form, "resultList")->model();
    for (int row = 0; row < results->rowCount(); ++row)
        values << results->index(row, 0).data(role).toString();
    return values;
}

bool ButtonsIdle(MainWindow &form)
{
    return Child<QPushButton>(form, "searchButton")->isEnabled()
           && Child<QPushButton>(form, "deepSearchButton")->isEnabled()
           && !Child<QPushButton>(form, "stopButton")->isEnabled()
           && !Child<QPushButton>(form, "nextButton")->isEnabled();
}
