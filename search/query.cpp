#include "search/query.h"

#include "search/text_rules.h"

SearchQuery SplitKeywords(const QString &text)
{
    SearchQuery query;
    int commas = 0;
    for (const QChar c : text) {
        if (c == QLatin1Char(',')) {
            ++commas;
        } else if (commas == 0) {
            query.Keyword1.append(c);
        } else if (commas == 1) {
            query.Keyword2.append(c);
        }
    }
    query.Keyword1 = Trimmed(query.Keyword1);
    query.Keyword2 = Trimmed(query.Keyword2);
    return query;
}

bool HasKeyword(const SearchQuery &query)
{
    return !IsBlank(query.Keyword1) || !IsBlank(query.Keyword2);
}

QString ChooseCombinator(const QString &andOrText, const SearchQuery &query, const QString &current)
{
    const QString orText = QStringLiteral("OR");
    if (andOrText == orText)
        return orText;
    if (andOrText == QLatin1String("AND")) {
        const bool both = !IsBlank(query.Keyword1) && !IsBlank(query.Keyword2);
        return both ? QStringLiteral("AND") : orText;
    }
    return current;
}

namespace {

bool Occurs(const QString &lowerText, const QString &keyword)
{
    return !keyword.isEmpty() && lowerText.contains(LowerCased(keyword));
}

} // namespace

bool MatchesQuery(const QString &text, const SearchQuery &query)
{
    const QString lower = LowerCased(text);
    const bool first = Occurs(lower, query.Keyword1);
    const bool second = Occurs(lower, query.Keyword2);
    if (query.Combinator == QLatin1String("OR"))
        return first || second;
    return first && second;
}
