#pragma once

#include "common/query.h"
#include "engine/listed_result.h"

#include <QString>

namespace quorlin {

// A search as asked for, by the window, the command line or a watch: the keywords as typed
// (comma-separated) with the AND/OR choice, a quick search of the site table or a deep search of
// one site, and who asks. Session::Start reads the keywords by the one rule.
struct SearchRequest
{
    QString keywords;
    Combinator choice = Combinator::Or;
    QString deepSite; // empty: a quick search of the site table's rows
    RunOrigin origin;

    bool IsDeep() const { return !deepSite.trimmed().isEmpty(); }
    KeywordReading Reading() const { return ReadKeywords(keywords, choice); }
};

} // namespace quorlin
