/*
 * Turns typed, comma-separated text into a search query and tests texts against it. SplitKeywords
 * cuts out the two keywords, ReadKeywords settles the combinator and notes what was dropped, and
 * MatchesQuery applies the result. Combinator names convert both ways, with exact letter case.
 */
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

KeywordReading ReadKeywords(const QString &text, Combinator choice)
{
    KeywordReading reading;
    reading.query = SplitKeywords(text);
    const qsizetype second = text.indexOf(QLatin1Char(','));
    const qsizetype rest = second < 0 ? -1 : text.indexOf(QLatin1Char(','), second + 1);
    // Starts after the second comma: "a,b, ,c" has "a" and "b" as keywords and reports only "c",
    // as the blank field is skipped.
    if (rest >= 0)
        for (const QString &field : text.mid(rest + 1).split(QLatin1Char(',')))
            if (!IsBlank(field))
                reading.ignored << Trimmed(field);
    const bool both = !IsBlank(reading.query.keyword1) && !IsBlank(reading.query.keyword2);
    // Keeping And with one keyword would match nothing, because an empty keyword never occurs.
    reading.query.combinator = choice == Combinator::And && both ? Combinator::And : Combinator::Or;
    // Text without any keyword does not count as a dropped AND, as there is no search to change.
    reading.andDropped = choice == Combinator::And && !both && HasKeyword(reading.query);
    return reading;
}

SearchQuery ParseQuery(const QString &text, Combinator choice)
{
    return ReadKeywords(text, choice).query;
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
    // Qt finds an empty string in every text, so without the first test an Or query with one
    // keyword would match everything.
    return !keyword.isEmpty() && lowerText.contains(LowerCased(keyword));
}

} // namespace

bool MatchesQuery(const QString &text, const SearchQuery &query)
{
    const QString lower = LowerCased(text);
    return Combine(query.combinator, Occurs(lower, query.keyword1), Occurs(lower, query.keyword2));
}

} // namespace quorlin
