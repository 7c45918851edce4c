#pragma once

#include <QString>

// A row of the result list as the user sees it.
struct ListedResult
{
    QString caption; // as a reader sees it
    QString address;
    bool isNew = false; // not listed by an earlier run of the same query
    QString site;       // the site row, or the deep-searched site, it came from

    friend bool operator==(const ListedResult &, const ListedResult &) = default;
};
