#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QList>
#include <QString>
#include <QUrl>

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

namespace quorlin {

// What a request fetches; the browser layer maps its own resource types to these.
enum class ResourceKind : std::uint8_t {
    Document, // a page loaded in a tab or window
    Subdocument,
    Script,
    Stylesheet,
    Image,
    Font,
    Media,
    Object,
    XmlHttpRequest,
    WebSocket,
    Ping,
    Other,
};

// Why a line of a list was not used.
enum class FilterSkip : std::uint8_t {
    Comment,           // "!" lines and "[Adblock ...]" headers
    Cosmetic,          // element hiding, scriptlets, and exceptions that only affect hiding
    Regex,             // "/.../" rules
    UnsupportedOption, // an option this matcher does not honour (redirect=, csp=, removeparam=, ...)
    PopupOnly,         // rules for popups only: hidden pages open none
    Cancelled,         // turned off by a $badfilter line
    Malformed,         // empty pattern, bad domain= list
};
inline constexpr int kFilterSkipCount = 7;

struct FilterStats
{
    int read = 0;       // lines that were not blank
    int used = 0;       // rules the matcher holds, exceptions included
    int exceptions = 0; // of those, "@@" rules
    std::array<int, kFilterSkipCount> skipped{};

    int Skipped(FilterSkip reason) const { return skipped[static_cast<int>(reason)]; }
    QString Summary() const;
};

struct FilterDecision
{
    bool blocked = false;
    // The rule that decided: the blocking rule, or the exception that let a blocked request through.
    QString rule;
};

// The network rules of one or more lists, immutable once parsed: Match may run on any number of
// threads at once.
class FilterList
{
public:
    // Parses the lists' text (UTF-8, one rule a line).
    static std::shared_ptr<const FilterList> Parse(const QList<QByteArray> &lists);

    // Whether a request for `kind` from the page `page` is blocked. An empty page means a top-level
    // load: the request is its own page.
    FilterDecision Match(const QUrl &request, const QUrl &page, ResourceKind kind) const;

    const FilterStats &Stats() const { return stats_; }
    // How many rules each request checks whatever its address (rules with no host and no token).
    int UnindexedRules() const { return static_cast<int>(generic_.size()); }

private:
    // A rule's strings live in arena_; a rule is some 40 bytes.
    struct Rule
    {
        std::uint32_t pattern = 0; // offset of the pattern: lower case unless match-case
        std::uint32_t patternSize = 0;
        std::uint32_t text = 0; // offset of the line as written
        std::uint32_t textSize = 0;
        std::uint32_t domains = 0; // first of domains_
        std::uint16_t domainCount = 0;
        std::uint16_t kinds = 0; // bit per ResourceKind
        bool hostAnchor = false;
        bool startAnchor = false;
        bool endAnchor = false;
        bool matchCase = false;
        std::int8_t party = 0; // 1: third party only, -1: first party only
    };
    struct Domain
    {
        std::uint32_t name = 0;
        std::uint32_t size = 0;
        bool exclude = false;
    };
    struct Bucket
    {
        std::uint32_t begin = 0;
        std::uint32_t count = 0;
    };
    struct Index
    {
        std::unordered_map<std::uint64_t, Bucket> byHost;
        std::unordered_map<std::uint64_t, Bucket> byToken;
        std::vector<std::uint32_t> rules; // the buckets' rule numbers
    };
    struct Subject;
    struct Parsed;
    class Parser; // the steps of Parse

    const Rule *FirstMatch(const Index &index, const Subject &subject) const;
    bool RuleMatches(const Rule &rule, const Subject &subject) const;
    QString RuleText(const Rule &rule) const;

    FilterStats stats_;
    std::string arena_; // patterns, rule texts and domains, referred to by offset
    std::vector<Rule> rules_;
    std::vector<Domain> domains_;
    Index blocks_;
    Index exceptions_;
    std::vector<std::uint32_t> generic_; // block rules with neither host nor token
    std::vector<std::uint32_t> genericExceptions_;
};

// The site a host belongs to, for telling first from third party: its last two labels, or three
// when the second-level label is a registry's own (co.uk, com.au). An approximation of the public
// suffix list, which Qt Core does not offer; an IP address is its own site.
QString SiteOfHost(const QString &host);

} // namespace quorlin
