#pragma once

#include <QString>

// How the two keywords of a search combine: either of them, or both.
enum class Combinator { Or, And };

// The combination of whether each keyword occurs.
inline bool Combine(Combinator combinator, bool first, bool second)
{
    return combinator == Combinator::Or ? (first || second) : (first && second);
}

// The keywords of a search and how they combine.
struct SearchQuery
{
    QString keyword1;
    QString keyword2;
    Combinator combinator = Combinator::Or;
};

// The first keyword is the first comma-separated field, the second keyword the second, both trimmed; from the second
// comma on everything is ignored. Letter case is kept.
SearchQuery SplitKeywords(const QString &text);

bool HasKeyword(const SearchQuery &query);

// The combinator for the choice in the AND/OR list: "AND" only with two keywords. A text that is
// neither "OR" nor "AND" keeps the current combinator.
Combinator ChooseCombinator(const QString &andOrText, const SearchQuery &query, Combinator current);

// True when the keywords occur in the text as the combinator asks, ignoring letter case. A keyword
// may stand inside a longer word; an empty keyword never occurs.
bool MatchesQuery(const QString &text, const SearchQuery &query);
