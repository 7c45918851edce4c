#include "common/query.h"

#include "common/text_rules.h"

namespace quorlin {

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
    query.keyword1 = Trimmed(query.keyword1);
    query.keyword2 = Trimmed(query.keyword2);
    return query;
}

bool HasKeyword(const SearchQuery &query)
{
    return !IsBlank(query.keyword1) || !IsBlank(query.keyword2);
}

SearchQuery ParseQuery(const QString &text, Combinator choice)
{
    SearchQuery query = SplitKeywords(text);
    const bool both = !IsBlank(query.keyword1) && !IsBlank(query.keyword2);
    query.combinator = choice == Combinator::And && both ? Combinator::And : Combinator::Or;
    return query;
}

QString CombinatorName(Combinator combinator)
{
    return combinator == Combinator::And ? QStringLiteral("AND") : QStringLiteral("OR");
}

std::optional<Combinator> CombinatorNamed(QStringView name)
{
    if (name == u"OR")
        return Combinator::Or;
    if (name == u"AND")
        return Combinator::And;
    return std::nullopt;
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
    return Combine(query.combinator, Occurs(lower, query.keyword1), Occurs(lower, query.keyword2));
}

} // namespace quorlin
