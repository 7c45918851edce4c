#pragma once

#include "app/main_window.h"
#include "tests/support/child.h"

#include <QList>
#include <QString>

#include <memory>

// What the window tests of both searches share: a main window over a store with given rows, and
// a look at its controls and result list.

struct StoredSite
{
    QString address;
    bool search = true;
    bool forum = false;
};

// Stores the rows at storePath (a file that does not exist yet) and shows a main window on them;
// its history lives beside the store.
std::unique_ptr<MainWindow> ShowWindowWithSites(const QString &storePath, const QList<StoredSite> &rows);

// The result list's captions (Qt::DisplayRole) or addresses (Qt::UserRole), top to bottom.
QStringList ResultColumn(MainWindow &form, int role);

// Search and Deep search enabled, Stop and Next disabled.
bool ButtonsIdle(MainWindow &form);
