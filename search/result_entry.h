#pragma once

#include <QString>

namespace quorlin {

// One row of a result list: the caption shown, and the address that travels with it.
struct ResultEntry
{
    QString caption;
    QString address;
    // A link that a quick search records is a forum post; every other row is a plain result.
    enum class Kind { Result, Post } kind = Kind::Result;
    // The site row, or the deep-searched site, whose search found it.
    QString site = {};

    friend bool operator==(const ResultEntry &, const ResultEntry &) = default;
};

} // namespace quorlin
