#include "tests/app/search_window_support.h"

#include <QPushButton>
#include <QTreeWidget>

std::unique_ptr<TForm1> ShowWindowWithSites(const QString &storePath, const QList<StoredSite> &rows)
{
    const SettingsStore store(storePath);
    const auto flag = [](bool set) { return QString(FlagChar(set)); };
    for (int i = 0; i < rows.size(); ++i) {
        store.WriteRegString(UrlValueName(i + 1), rows[i].address);
        store.WriteRegString(MenuValueName(i + 1), flag(rows[i].search));
        store.WriteRegString(ForumValueName(i + 1), flag(rows[i].forum));
    }
    auto form = std::make_unique<TForm1>(store);
    form->show();
    return form;
}

QStringList ResultColumn(TForm1 &form, int role)
{
    QStringList values;
    auto *list = Child<QTreeWidget>(form, "lstResults");
    for (int i = 0; i < list->topLevelItemCount(); ++i)
        values << list->topLevelItem(i)->data(0, role).toString();
    return values;
}

bool ButtonsIdle(TForm1 &form)
{
    return Child<QPushButton>(form, "btnSearch")->isEnabled() && Child<QPushButton>(form, "btnDeepSearch")->isEnabled()
           && !Child<QPushButton>(form, "btnStop")->isEnabled() && !Child<QPushButton>(form, "btnNext")->isEnabled();
}
