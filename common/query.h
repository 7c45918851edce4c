#pragma once

#include <QString>
#include <QStringList>
#include <QStringView>

#include <optional>

namespace quorlin {

// How the two keywords of a search combine: either of them, or both.
enum class Combinator { Or, And };

// The choice's name as the AND/OR list shows it and the settings store keeps it: "OR" or "AND".
QString CombinatorName(Combinator combinator);
// The choice of a stored name; none for any other text.
std::optional<Combinator> CombinatorNamed(QStringView name);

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

    friend bool operator==(const SearchQuery &, const SearchQuery &) = default;
};

// The first keyword is the first comma-separated field, the second keyword the second, both trimmed; from the second
// comma on everything is ignored. Letter case is kept.
SearchQuery SplitKeywords(const QString &text);

// The one keyword rule of every search, the window's, the command line's and a watch's: the first two
// comma-separated fields are the keywords and the rest is ignored; AND holds only with two keywords,
// so AND with one keyword searches for that keyword alone. The reading says what the rule left out.
struct KeywordReading
{
    SearchQuery query;
    QStringList ignored;     // the non-blank fields after the second, trimmed
    bool andDropped = false; // AND was asked with fewer than two keywords
};
KeywordReading ReadKeywords(const QString &text, Combinator choice);

// The query of ReadKeywords, without what it left out.
SearchQuery ParseQuery(const QString &text, Combinator choice);

bool HasKeyword(const SearchQuery &query);

// True when the keywords occur in the text as the combinator asks, ignoring letter case. A keyword
// may stand inside a longer word; an empty keyword never occurs.
bool MatchesQuery(const QString &text, const SearchQuery &query);

} // namespace quorlin
