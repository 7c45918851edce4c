#pragma once

#include <QString>

// The keywords of a search and how they combine: "OR" (either) or "AND" (both).
struct SearchQuery
{
    QString Keyword1;
    QString Keyword2;
    QString Combinator;
};

// Keyword1 is the first comma-separated field, Keyword2 the second, both trimmed; from the second
// comma on everything is ignored. Letter case is kept.
SearchQuery SplitKeywords(const QString &text);

bool HasKeyword(const SearchQuery &query);

// The combinator for the choice in the AND/OR list: "AND" only with two keywords. A text that is
// neither "OR" nor "AND" keeps the current combinator.
QString ChooseCombinator(const QString &andOrText, const SearchQuery &query, const QString &current);

// True when the keywords occur in the text as the combinator asks, ignoring letter case. A keyword
// may stand inside a longer word; an empty keyword never occurs.
bool MatchesQuery(const QString &text, const SearchQuery &query);
