#pragma once

#include "common/query.h"
#include "engine/listed_result.h"
#include "history/result_history.h"

#include <QString>

namespace quorlin {

// A search as asked for, by the window, the command line or a watch: the keywords as typed
// (comma-separated) with the AND/OR choice, a quick search of the site table or a deep search of
// one site, and who asks. Session::Start reads the keywords by the one rule.
struct SearchRequest
{
    enum class Kind { Quick, Deep };

    QString keywords;
    Combinator choice = Combinator::Or;
    Kind kind = Kind::Quick;
    QString site; // a deep search's, as chosen: none is refused
    RunOrigin origin;

    static SearchRequest Quick(const QString &keywords, Combinator choice, const RunOrigin &origin = {})
    {
        return {keywords, choice, Kind::Quick, {}, origin};
    }
    static SearchRequest Deep(const QString &keywords, Combinator choice, const QString &site,
                              const RunOrigin &origin = {})
    {
        return {keywords, choice, Kind::Deep, site, origin};
    }

    KeywordReading Reading() const { return ReadKeywords(keywords, choice); }
    // Under which key the history keeps what its runs list.
    QString HistoryKey() const { return ResultHistory::QueryKey(Reading().query); }
};

} // namespace quorlin
