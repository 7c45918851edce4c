#include "tests/app/search_window_support.h"
#include "config/site_table.h"

#include <QPushButton>
#include <QTreeWidget>

std::unique_ptr<MainWindow> ShowWindowWithSites(const QString &storePath, const QList<StoredSite> &rows)
{
    const SettingsStore store(storePath);
    const auto flag = [](bool set) { return QString(FlagChar(set)); };
    for (int i = 0; i < rows.size(); ++i) {
        store.WriteString(UrlValueName(i + 1), rows[i].address);
        store.WriteString(MenuValueName(i + 1), flag(rows[i].search));
        store.WriteString(ForumValueName(i + 1), flag(rows[i].forum));
    }
    auto form = std::make_unique<MainWindow>(store);
    form->show();
    return form;
}

QStringList ResultColumn(MainWindow &form, int role)
{
    QStringList values;
    auto *list = Child<QTreeWidget>(form, "resultList");
    for (int i = 0; i < list->topLevelItemCount(); ++i)
        values << list->topLevelItem(i)->data(0, role).toString();
    return values;
}

bool ButtonsIdle(MainWindow &form)
{
    return Child<QPushButton>(form, "searchButton")->isEnabled()
           && Child<QPushButton>(form, "deepSearchButton")->isEnabled()
           && !Child<QPushButton>(form, "stopButton")->isEnabled()
           && !Child<QPushButton>(form, "nextButton")->isEnabled();
}
