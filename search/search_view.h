#pragma once

#include "search/result_entry.h"

// What a running search shows the user: the status text and the rows of the result list.
class SearchView
{
public:
    virtual ~SearchView() = default;
    virtual void SetStatusText(const QString &text) = 0;
    virtual void AppendResult(const ResultEntry &entry) = 0;
};
