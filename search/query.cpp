/*
 * Turns a search text into two keywords and tests other texts against them. SplitKeywords leaves
 * the combinator at its default Or, so And takes effect only once the caller stores
 * ChooseCombinator's result in the query.
 */
#include "search/query.h"

#include "common/text_rules.h"

SearchQuery SplitKeywords(const QString &text)
{
    SearchQuery query;
    int commas = 0;
    for (const QChar c : text) {
        if (c == QLatin1Char(',')) {
            ++commas;
        } else if (commas == 0) {
            query.keyword1.append(c);
        } else if (commas == 1) {
            query.keyword2.append(c);
        }
    }
    // The text "red, Blue ,x" gives "red" and "Blue"; "red" alone leaves keyword2 empty.
    query.keyword1 = Trimmed(query.keyword1);
    query.keyword2 = Trimmed(query.keyword2);
    return query;
}

bool HasKeyword(const SearchQuery &query)
{
    return !IsBlank(query.keyword1) || !IsBlank(query.keyword2);
}

Combinator ChooseCombinator(const QString &andOrText, const SearchQuery &query, Combinator current)
{
    if (andOrText == QLatin1String("OR"))
        return Combinator::Or;
    if (andOrText == QLatin1String("AND")) {
        const bool both = !IsBlank(query.keyword1) && !IsBlank(query.keyword2);
        // With a keyword empty, And could match nothing, so Or stands in.
        return both ? Combinator::And : Combinator::Or;
    }
    return current;
}

namespace {

bool Occurs(const QString &lowerText, const QString &keyword)
{
    // QString::contains is true for an empty string, so without the first test an unused keyword
    // would occur in every text.
    return !keyword.isEmpty() && lowerText.contains(LowerCased(keyword));
}

} // namespace

bool MatchesQuery(const QString &text, const SearchQuery &query)
{
    const QString lower = LowerCased(text);
    return Combine(query.combinator, Occurs(lower, query.keyword1), Occurs(lower, query.keyword2));
}
