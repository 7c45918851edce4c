#pragma once

#include <QString>

// One row of a result list: the caption shown, and the address that travels with it.
struct ResultEntry
{
    QString caption;
    QString address;
    QString kind; // "post" for the links a quick search records; empty elsewhere

    friend bool operator==(const ResultEntry &, const ResultEntry &) = default;
};
