#include "filters/filter_list.h"

#include <algorithm>
#include <optional>
#include <unordered_set>

namespace quorlin {

namespace {

constexpr std::uint16_t Bit(ResourceKind kind)
{
    return std::uint16_t(1u << static_cast<int>(kind));
}
constexpr std::uint16_t kAllKinds = std::uint16_t((1u << (static_cast<int>(ResourceKind::Other) + 1)) - 1);
// As in Adblock Plus, a rule without a type does not block a page itself, only what it loads.
constexpr std::uint16_t kDefaultKinds = kAllKinds & ~Bit(ResourceKind::Document);
constexpr int kMinToken = 2;

std::uint64_t Hash(const char *data, qsizetype size)
{
    std::uint64_t h = 14695981039346656037ull;
    for (qsizetype i = 0; i < size; ++i) {
        h ^= static_cast<unsigned char>(data[i]);
        h *= 1099511628211ull;
    }
    return h;
}

bool IsTokenChar(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z');
}

bool IsHostChar(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '.' || c == '-';
}

// The "^" placeholder: anything but a letter, a digit or one of _ - . %
bool IsSeparator(char c)
{
    return !IsTokenChar(c) && c != '_' && c != '-' && c != '.' && c != '%';
}

// Wildcard match of pattern against subject from its first character: "*" is any run, "^" one
// separator or the end. Unanchored, the pattern may start anywhere; unless endAnchored it may end
// anywhere. Backtracks to the last "*" only, which is enough for "*" and single-character "^".
bool Glob(const char *p, qsizetype pn, const char *s, qsizetype sn, bool startAnchored, bool endAnchored)
{
    qsizetype pi = 0, si = 0;
    qsizetype starP = startAnchored ? -1 : 0;
    qsizetype starS = 0;
    while (true) {
        if (pi == pn) {
            if (!endAnchored || si == sn)
                return true;
        } else if (p[pi] == '*') {
            starP = ++pi;
            starS = si;
            continue;
        } else if (si < sn && (p[pi] == '^' ? IsSeparator(s[si]) : p[pi] == s[si])) {
            ++pi;
            ++si;
            continue;
        } else if (si == sn && p[pi] == '^') {
            ++pi;
            continue;
        }
        if (starP < 0 || starS >= sn)
            return false;
        pi = starP;
        si = ++starS;
    }
}

int KindOption(QByteArrayView name)
{
    struct Named
    {
        const char *name;
        ResourceKind kind;
    };
    static const Named kinds[] = {
        {"document", ResourceKind::Document},
        {"doc", ResourceKind::Document},
        {"subdocument", ResourceKind::Subdocument},
        {"frame", ResourceKind::Subdocument},
        {"script", ResourceKind::Script},
        {"stylesheet", ResourceKind::Stylesheet},
        {"css", ResourceKind::Stylesheet},
        {"image", ResourceKind::Image},
        {"font", ResourceKind::Font},
        {"media", ResourceKind::Media},
        {"object", ResourceKind::Object},
        {"xmlhttprequest", ResourceKind::XmlHttpRequest},
        {"xhr", ResourceKind::XmlHttpRequest},
        {"websocket", ResourceKind::WebSocket},
        {"ping", ResourceKind::Ping},
        {"beacon", ResourceKind::Ping},
        {"other", ResourceKind::Other},
    };
    for (const Named &k : kinds) {
        if (name == k.name)
            return static_cast<int>(k.kind);
    }
    return -1;
}

bool IsCosmeticOption(QByteArrayView name)
{
    return name == "generichide" || name == "ghide" || name == "elemhide" || name == "ehide" || name == "specifichide"
           || name == "shide";
}

// "##", "#@#", "#?#", "#$#", "#@$#", "#%#" and the like: element hiding and scriptlets.
bool IsCosmetic(QByteArrayView line)
{
    for (qsizetype i = line.indexOf('#'); i >= 0 && i + 1 < line.size(); i = line.indexOf('#', i + 1)) {
        qsizetype j = i + 1;
        if (line[j] == '@')
            ++j;
        if (j < line.size() && (line[j] == '?' || line[j] == '$' || line[j] == '%'))
            ++j;
        if (j < line.size() && (line[j] == '#'))
            return true;
    }
    return line.contains("$$");
}

bool IsRegex(QByteArrayView pattern)
{
    return pattern.size() > 2 && pattern.startsWith('/') && pattern.endsWith('/');
}

// Calls visit(start, end) for each run of token characters in p[0, n) until it returns true;
// returns whether one did.
template <typename Visit>
bool ForEachTokenRun(const char *p, qsizetype n, Visit &&visit)
{
    for (qsizetype i = 0; i < n;) {
        if (!IsTokenChar(p[i])) {
            ++i;
            continue;
        }
        const qsizetype start = i;
        while (i < n && IsTokenChar(p[i]))
            ++i;
        if (visit(start, i))
            return true;
    }
    return false;
}

// Runs of letters and digits bounded in the pattern by a literal non-token character, "^" or an
// anchor: such a run is a whole token of every address the rule matches.
void CollectTokens(const char *p, qsizetype n, bool startBounded, bool endBounded, std::vector<std::uint64_t> &out)
{
    ForEachTokenRun(p, n, [&](qsizetype start, qsizetype end) {
        const bool before = start == 0 ? startBounded : p[start - 1] != '*';
        const bool after = end == n ? endBounded : p[end] != '*';
        if (before && after && end - start >= kMinToken) {
            const QByteArray lower = QByteArray(p + start, end - start).toLower();
            out.push_back(Hash(lower.constData(), lower.size()));
        }
        return false;
    });
}

// Calls visit(line) for each line of text that is not blank, trimmed of white space.
template <typename Visit>
void ForEachLine(const QByteArray &text, Visit &&visit)
{
    qsizetype from = 0;
    while (from < text.size()) {
        qsizetype end = text.indexOf('\n', from);
        if (end < 0)
            end = text.size();
        const QByteArrayView line = QByteArrayView(text).sliced(from, end - from).trimmed();
        from = end + 1;
        if (!line.isEmpty())
            visit(line);
    }
}

// A rule after its "@@", split at its last "$" into pattern and options.
struct RuleParts
{
    QByteArrayView body;
    QByteArrayView pattern;
    QByteArrayView options;
};

RuleParts SplitRule(QByteArrayView body)
{
    const qsizetype dollar = body.lastIndexOf('$');
    if (dollar < 0)
        return {body, body, {}};
    return {body, body.first(dollar), body.sliced(dollar + 1)};
}

struct RuleOptions
{
    std::uint16_t positive = 0; // kinds named
    std::uint16_t negative = 0; // kinds named with "~"
    std::int8_t party = 0;      // 1: third party only, -1: first party only
    bool matchCase = false;
    bool popup = false;
    bool cosmetic = false;
    bool badfilter = false;
    bool unsupported = false;
    bool malformed = false;
    std::vector<std::pair<QByteArray, bool>> domains; // name, excluded

    std::uint16_t Kinds() const { return std::uint16_t((positive ? positive : kDefaultKinds) & ~negative); }
};

// The entries of a domain= (or from=) list, "|"-separated, "~" for an exclusion.
void AddDomains(QByteArrayView list, RuleOptions &options)
{
    for (QByteArray entry : list.toByteArray().toLower().split('|')) {
        const bool exclude = entry.startsWith('~');
        if (exclude)
            entry.remove(0, 1);
        if (entry.isEmpty())
            options.malformed = true;
        else if (entry.endsWith(".*"))
            options.unsupported = true; // "any top-level domain": not worth guessing
        options.domains.emplace_back(entry, exclude);
    }
}

void ApplyOption(QByteArrayView option, RuleOptions &options)
{
    const bool negated = option.startsWith('~');
    if (negated)
        option = option.sliced(1);
    const qsizetype eq = option.indexOf('=');
    const QByteArray name = option.first(eq < 0 ? option.size() : eq).toByteArray().toLower();
    const int kind = KindOption(name);
    if (kind >= 0) {
        (negated ? options.negative : options.positive) |= std::uint16_t(1u << kind);
    } else if (name == "third-party" || name == "3p") {
        options.party = negated ? -1 : 1;
    } else if (name == "first-party" || name == "1p") {
        options.party = negated ? 1 : -1;
    } else if ((name == "domain" || name == "from") && eq >= 0 && !negated) {
        AddDomains(option.sliced(eq + 1), options);
    } else if (name == "match-case") {
        options.matchCase = !negated;
    } else if (name == "important") {
        // Important rules would override exceptions; here exceptions still win, so the
        // rule never blocks more than a plain one would.
    } else if (name == "all" && !negated) {
        options.positive |= kAllKinds;
    } else if (name == "popup") {
        options.popup = !negated;
    } else if (IsCosmeticOption(name)) {
        options.cosmetic = true;
    } else if (name == "badfilter" && !negated) {
        options.badfilter = true;
    } else {
        options.unsupported = true; // redirect=, csp=, removeparam=, genericblock, ...
    }
}

RuleOptions ParseOptions(QByteArrayView text)
{
    RuleOptions options;
    for (QByteArrayView option : QByteArray::fromRawData(text.data(), text.size()).split(',')) {
        option = option.trimmed();
        if (!option.isEmpty())
            ApplyOption(option, options);
    }
    return options;
}

// Why the options alone rule a line out, if they do; the first reason found is the one counted.
std::optional<FilterSkip> OptionsSkip(const RuleOptions &options)
{
    if (options.cosmetic)
        return FilterSkip::Cosmetic;
    if (options.unsupported)
        return FilterSkip::UnsupportedOption;
    if (options.badfilter)
        return FilterSkip::Cancelled;
    if (options.popup && options.positive == 0)
        return FilterSkip::PopupOnly;
    return std::nullopt;
}

// The hash a $badfilter line gives the line it cancels: itself without the option.
std::uint64_t CancelledLineHash(QByteArrayView line)
{
    QByteArray target = line.toByteArray();
    target.replace(",badfilter", "").replace("badfilter,", "").replace("$badfilter", "");
    return Hash(target.constData(), target.size());
}

// A pattern as matched: anchors taken off into flags, "*" runs collapsed, no "*" at either end.
struct Pattern
{
    QByteArray text;
    bool hostAnchor = false;
    bool startAnchor = false;
    bool endAnchor = false;
};

Pattern StripAnchors(QByteArrayView written)
{
    Pattern pattern{written.toByteArray()};
    if (pattern.text.startsWith("||")) {
        pattern.hostAnchor = true;
        pattern.text.remove(0, 2);
    } else if (pattern.text.startsWith('|')) {
        pattern.startAnchor = true;
        pattern.text.remove(0, 1);
    }
    if (pattern.text.endsWith('|')) {
        pattern.endAnchor = true;
        pattern.text.chop(1);
    }
    return pattern;
}

// "**" is "*"; a "*" at either end leaves that end unanchored and is then redundant.
void DropOuterWildcards(Pattern &pattern)
{
    while (pattern.text.contains("**"))
        pattern.text.replace("**", "*");
    if (pattern.text.startsWith('*')) {
        pattern.startAnchor = pattern.hostAnchor = false;
        pattern.text.remove(0, 1);
    }
    if (pattern.text.endsWith('*')) {
        pattern.endAnchor = false;
        pattern.text.chop(1);
    }
}

Pattern NormalisePattern(QByteArrayView written, bool matchCase)
{
    Pattern pattern = StripAnchors(written);
    DropOuterWildcards(pattern);
    if (!matchCase)
        pattern.text = pattern.text.toLower();
    return pattern;
}

// No kind left to block, a bad domain= list, or a rule that matches every address anywhere: a
// mistake, not a filter.
bool IsMalformed(const RuleOptions &options, const Pattern &pattern)
{
    return options.Kinds() == 0 || options.malformed
           || (pattern.text.isEmpty() && options.domains.empty() && options.party == 0);
}

// The hash of the host a "||" pattern names, when the pattern spells it out whole.
std::optional<std::uint64_t> HostKey(const Pattern &pattern)
{
    if (!pattern.hostAnchor)
        return std::nullopt;
    const QByteArray &pat = pattern.text;
    qsizetype n = 0;
    while (n < pat.size() && IsHostChar(pat[n]))
        ++n;
    if (n == 0 || n == pat.size() || (pat[n] != '^' && pat[n] != '/'))
        return std::nullopt;
    const QByteArray host = pat.first(n).toLower();
    return Hash(host.constData(), host.size());
}

using IndexEntries = std::vector<std::pair<std::uint64_t, std::uint32_t>>; // key, rule number

} // namespace

struct FilterList::Parsed
{
    FilterList::Rule rule;
    bool exception = false;
    std::uint64_t hostKey = 0;
    bool hasHostKey = false;
    std::vector<std::uint64_t> tokens; // runs that are whole tokens of any address the rule matches
};

// The working state of one Parse: rules are read line by line, then filed in the list's indexes
// once all are known, since $badfilter may name a rule before or after it.
class FilterList::Parser
{
public:
    explicit Parser(FilterList &list)
        : list_(list)
    {
    }

    void ReadList(const QByteArray &text);
    void BuildIndexes();

private:
    // Index entries not yet sorted into buckets.
    struct PendingIndex
    {
        IndexEntries byHost;
        IndexEntries byToken;
    };

    std::optional<FilterSkip> ReadLine(QByteArrayView line);
    Parsed MakeRule(QByteArrayView line, bool exception, const RuleOptions &options, const Pattern &pattern);
    void StoreStrings(Rule &rule, QByteArrayView line, const Pattern &pattern, const RuleOptions &options);
    std::uint32_t Intern(QByteArrayView text);
    bool IsCancelled(const Rule &rule) const;
    std::unordered_map<std::uint64_t, int> CountTokens() const;
    void FileRule(const Parsed &p, const std::unordered_map<std::uint64_t, int> &tokenCounts);
    static void FillBuckets(IndexEntries &entries, std::unordered_map<std::uint64_t, Bucket> &map,
                            std::vector<std::uint32_t> &rules);
    static void FillIndex(PendingIndex &pending, Index &index);
    void Skip(FilterSkip reason) { ++list_.stats_.skipped[static_cast<int>(reason)]; }

    FilterList &list_;
    std::vector<Parsed> parsed_;
    // Lines named by $badfilter, by hash: a collision could only turn a rule off, never block more.
    std::unordered_set<std::uint64_t> cancelled_;
    PendingIndex blocks_;
    PendingIndex exceptions_;
};

void FilterList::Parser::ReadList(const QByteArray &text)
{
    ForEachLine(text, [this](QByteArrayView line) {
        ++list_.stats_.read;
        if (const std::optional<FilterSkip> reason = ReadLine(line))
            Skip(*reason);
    });
}

// Keeps the rule a line holds, or returns why it holds none this matcher uses.
std::optional<FilterSkip> FilterList::Parser::ReadLine(QByteArrayView line)
{
    if (line.startsWith('!') || line.startsWith('['))
        return FilterSkip::Comment;
    if (IsCosmetic(line))
        return FilterSkip::Cosmetic;
    const bool exception = line.startsWith("@@");
    const RuleParts parts = SplitRule(exception ? line.sliced(2) : line);
    if (IsRegex(parts.body) || IsRegex(parts.pattern))
        return FilterSkip::Regex;
    const RuleOptions options = ParseOptions(parts.options);
    if (const std::optional<FilterSkip> reason = OptionsSkip(options)) {
        if (*reason == FilterSkip::Cancelled)
            cancelled_.insert(CancelledLineHash(line));
        return reason;
    }
    const Pattern pattern = NormalisePattern(parts.pattern, options.matchCase);
    if (IsMalformed(options, pattern))
        return FilterSkip::Malformed;
    parsed_.push_back(MakeRule(line, exception, options, pattern));
    return std::nullopt;
}

FilterList::Parsed FilterList::Parser::MakeRule(QByteArrayView line, bool exception, const RuleOptions &options,
                                                const Pattern &pattern)
{
    Parsed p;
    p.exception = exception;
    Rule &rule = p.rule;
    rule.kinds = options.Kinds();
    rule.party = options.party;
    rule.matchCase = options.matchCase;
    rule.hostAnchor = pattern.hostAnchor;
    rule.startAnchor = pattern.startAnchor;
    rule.endAnchor = pattern.endAnchor;
    if (const std::optional<std::uint64_t> host = HostKey(pattern)) {
        p.hostKey = *host;
        p.hasHostKey = true;
    } else {
        CollectTokens(pattern.text.constData(), pattern.text.size(), rule.hostAnchor || rule.startAnchor,
                      rule.endAnchor, p.tokens);
    }
    StoreStrings(rule, line, pattern, options);
    return p;
}

// The rule refers to its pattern, its line as written and its domains by offset into the arena.
void FilterList::Parser::StoreStrings(Rule &rule, QByteArrayView line, const Pattern &pattern,
                                      const RuleOptions &options)
{
    rule.pattern = Intern(pattern.text);
    rule.patternSize = std::uint32_t(pattern.text.size());
    rule.text = Intern(line);
    rule.textSize = std::uint32_t(line.size());
    rule.domains = std::uint32_t(list_.domains_.size());
    rule.domainCount = std::uint16_t(options.domains.size());
    for (const auto &[name, exclude] : options.domains)
        list_.domains_.push_back({Intern(name), std::uint32_t(name.size()), exclude});
}

// Appends text to the arena and returns its offset.
std::uint32_t FilterList::Parser::Intern(QByteArrayView text)
{
    const auto offset = std::uint32_t(list_.arena_.size());
    list_.arena_.append(text.data(), text.size());
    return offset;
}

bool FilterList::Parser::IsCancelled(const Rule &rule) const
{
    return !cancelled_.empty() && cancelled_.count(Hash(list_.arena_.data() + rule.text, rule.textSize));
}

std::unordered_map<std::uint64_t, int> FilterList::Parser::CountTokens() const
{
    std::unordered_map<std::uint64_t, int> counts;
    for (const Parsed &p : parsed_) {
        for (std::uint64_t t : p.tokens)
            ++counts[t];
    }
    return counts;
}

void FilterList::Parser::BuildIndexes()
{
    // Each rule is filed under its rarest token, so that a request meets as few rules as possible.
    const std::unordered_map<std::uint64_t, int> tokenCounts = CountTokens();
    list_.rules_.reserve(parsed_.size());
    for (const Parsed &p : parsed_) {
        if (IsCancelled(p.rule))
            Skip(FilterSkip::Cancelled);
        else
            FileRule(p, tokenCounts);
    }
    FillIndex(blocks_, list_.blocks_);
    FillIndex(exceptions_, list_.exceptions_);
}

// Adds a rule to the list, and to the entries for its host, its rarest token, or the generic rules.
void FilterList::Parser::FileRule(const Parsed &p, const std::unordered_map<std::uint64_t, int> &tokenCounts)
{
    const auto number = std::uint32_t(list_.rules_.size());
    list_.rules_.push_back(p.rule);
    ++list_.stats_.used;
    list_.stats_.exceptions += p.exception;
    PendingIndex &pending = p.exception ? exceptions_ : blocks_;
    if (p.hasHostKey) {
        pending.byHost.emplace_back(p.hostKey, number);
    } else if (!p.tokens.empty()) {
        std::uint64_t best = p.tokens.front();
        for (std::uint64_t t : p.tokens) {
            if (tokenCounts.at(t) < tokenCounts.at(best))
                best = t;
        }
        pending.byToken.emplace_back(best, number);
    } else {
        (p.exception ? list_.genericExceptions_ : list_.generic_).push_back(number);
    }
}

void FilterList::Parser::FillIndex(PendingIndex &pending, Index &index)
{
    FillBuckets(pending.byHost, index.byHost, index.rules);
    FillBuckets(pending.byToken, index.byToken, index.rules);
}

// Sorts the entries by key and gives each key a bucket: a run of rule numbers in `rules`.
void FilterList::Parser::FillBuckets(IndexEntries &entries, std::unordered_map<std::uint64_t, Bucket> &map,
                                     std::vector<std::uint32_t> &rules)
{
    std::sort(entries.begin(), entries.end());
    for (std::size_t i = 0; i < entries.size();) {
        Bucket bucket{std::uint32_t(rules.size()), 0};
        const std::uint64_t key = entries[i].first;
        for (; i < entries.size() && entries[i].first == key; ++i, ++bucket.count)
            rules.push_back(entries[i].second);
        map.emplace(key, bucket);
    }
}

QString FilterStats::Summary() const
{
    return QStringLiteral("%1 rules used (%2 exceptions) of %3 lines read; skipped: %4 comments, %5 cosmetic, "
                          "%6 regex, %7 unsupported options, %8 popup only, %9 cancelled, %10 malformed")
        .arg(used)
        .arg(exceptions)
        .arg(read)
        .arg(Skipped(FilterSkip::Comment))
        .arg(Skipped(FilterSkip::Cosmetic))
        .arg(Skipped(FilterSkip::Regex))
        .arg(Skipped(FilterSkip::UnsupportedOption))
        .arg(Skipped(FilterSkip::PopupOnly))
        .arg(Skipped(FilterSkip::Cancelled))
        .arg(Skipped(FilterSkip::Malformed));
}

QString SiteOfHost(const QString &host)
{
    bool numeric = true;
    for (QChar c : host)
        numeric = numeric && (c.isDigit() || c == QLatin1Char('.'));
    const qsizetype last = host.lastIndexOf(QLatin1Char('.'));
    const qsizetype second = last > 0 ? host.lastIndexOf(QLatin1Char('.'), last - 1) : -1;
    if (numeric || second < 0 || host.contains(QLatin1Char(':')))
        return host; // an IP address or a name of two labels or fewer
    // Registries that sell names one level below a country code: example.co.uk, example.com.au.
    static const QLatin1StringView secondLevels[] = {
        QLatin1StringView("co"),  QLatin1StringView("com"), QLatin1StringView("net"), QLatin1StringView("org"),
        QLatin1StringView("gov"), QLatin1StringView("edu"), QLatin1StringView("ac"),  QLatin1StringView("or"),
        QLatin1StringView("ne"),  QLatin1StringView("go"),  QLatin1StringView("ltd"), QLatin1StringView("plc"),
        QLatin1StringView("sch"), QLatin1StringView("nom"), QLatin1StringView("gob"), QLatin1StringView("mil"),
    };
    const QStringView label = QStringView(host).sliced(second + 1, last - second - 1);
    const bool registry =
        host.size() - last - 1 == 2
        && std::find(std::begin(secondLevels), std::end(secondLevels), label) != std::end(secondLevels);
    const qsizetype from = registry ? host.lastIndexOf(QLatin1Char('.'), second - 1) : second;
    return from < 0 ? host : host.mid(from + 1);
}

std::shared_ptr<const FilterList> FilterList::Parse(const QList<QByteArray> &lists)
{
    auto list = std::make_shared<FilterList>();
    Parser parser(*list);
    for (const QByteArray &text : lists)
        parser.ReadList(text);
    parser.BuildIndexes();
    return list;
}

struct FilterList::Subject
{
    QByteArray url;
    QByteArray lower;
    qsizetype hostStart = 0;
    qsizetype hostEnd = 0;
    QByteArray pageHost; // whose domain= lists apply
    bool thirdParty = false;
    std::uint16_t kind = 0;

    Subject(const QUrl &request, const QUrl &page, ResourceKind resourceKind)
        : url(request.toEncoded(QUrl::RemoveFragment))
        , lower(url.toLower())
        , kind(Bit(resourceKind))
    {
        const QString host = request.host(QUrl::FullyEncoded).toLower();
        const QByteArray hostBytes = host.toLatin1();
        const qsizetype scheme = lower.indexOf("://");
        hostStart = hostBytes.isEmpty() ? -1 : lower.indexOf(hostBytes, scheme < 0 ? 0 : scheme + 3);
        hostEnd = hostStart < 0 ? -1 : hostStart + hostBytes.size();
        const bool ownPage = page.isEmpty() || page.host().isEmpty();
        const QString context = ownPage ? host : page.host(QUrl::FullyEncoded).toLower();
        pageHost = context.toLatin1();
        thirdParty = !ownPage && SiteOfHost(host) != SiteOfHost(context);
    }
};

bool FilterList::RuleMatches(const Rule &rule, const Subject &s) const
{
    if (!(rule.kinds & s.kind))
        return false;
    if (rule.party != 0 && (rule.party > 0) != s.thirdParty)
        return false;
    if (rule.domainCount) {
        // The most specific entry decides (a.com|~b.a.com); with none matching, only a list of
        // exclusions applies.
        std::uint32_t bestSize = 0;
        bool bestExclude = true, anyInclude = false;
        for (std::uint32_t i = rule.domains; i < rule.domains + rule.domainCount; ++i) {
            const Domain &d = domains_[i];
            anyInclude = anyInclude || !d.exclude;
            const QByteArrayView name(arena_.data() + d.name, d.size);
            const bool hit = QByteArrayView(s.pageHost) == name
                             || (s.pageHost.endsWith(name) && s.pageHost.size() > name.size()
                                 && s.pageHost[s.pageHost.size() - name.size() - 1] == '.');
            if (hit && d.size > bestSize) {
                bestSize = d.size;
                bestExclude = d.exclude;
            }
        }
        if (bestSize ? bestExclude : anyInclude)
            return false;
    }
    const QByteArray &subject = rule.matchCase ? s.url : s.lower;
    const char *pattern = arena_.data() + rule.pattern;
    if (rule.hostAnchor) {
        if (s.hostStart < 0)
            return false;
        for (qsizetype at = s.hostStart; at < s.hostEnd; ++at) {
            if ((at == s.hostStart || subject[at - 1] == '.')
                && Glob(pattern, rule.patternSize, subject.constData() + at, subject.size() - at, true, rule.endAnchor))
                return true;
        }
        return false;
    }
    return Glob(pattern, rule.patternSize, subject.constData(), subject.size(), rule.startAnchor, rule.endAnchor);
}

const FilterList::Rule *FilterList::FirstMatch(const Index &index, const Subject &s) const
{
    const auto check = [&](const std::unordered_map<std::uint64_t, Bucket> &map, std::uint64_t key) -> const Rule * {
        const auto found = map.find(key);
        if (found == map.end())
            return nullptr;
        for (std::uint32_t i = 0; i < found->second.count; ++i) {
            const Rule &rule = rules_[index.rules[found->second.begin + i]];
            if (RuleMatches(rule, s))
                return &rule;
        }
        return nullptr;
    };
    if (s.hostStart >= 0 && !index.byHost.empty()) {
        for (qsizetype at = s.hostStart; at < s.hostEnd; ++at) {
            if (at == s.hostStart || s.lower[at - 1] == '.') {
                if (const Rule *rule = check(index.byHost, Hash(s.lower.constData() + at, s.hostEnd - at)))
                    return rule;
            }
        }
    }
    const char *data = s.lower.constData();
    const Rule *byToken = nullptr;
    if (ForEachTokenRun(data, s.lower.size(), [&](qsizetype start, qsizetype end) {
            if (end - start >= kMinToken)
                byToken = check(index.byToken, Hash(data + start, end - start));
            return byToken != nullptr;
        }))
        return byToken;
    const std::vector<std::uint32_t> &generic = &index == &blocks_ ? generic_ : genericExceptions_;
    for (std::uint32_t number : generic) {
        if (RuleMatches(rules_[number], s))
            return &rules_[number];
    }
    return nullptr;
}

QString FilterList::RuleText(const Rule &rule) const
{
    return QString::fromUtf8(arena_.data() + rule.text, rule.textSize);
}

FilterDecision FilterList::Match(const QUrl &request, const QUrl &page, ResourceKind kind) const
{
    const Subject subject(request, page, kind);
    const Rule *block = FirstMatch(blocks_, subject);
    if (!block)
        return {};
    if (const Rule *exception = FirstMatch(exceptions_, subject))
        return {false, RuleText(*exception)};
    // "@@...$document" on the page turns blocking off for everything the page loads.
    if (!page.isEmpty() && kind != ResourceKind::Document) {
        if (const Rule *exception = FirstMatch(exceptions_, Subject(page, QUrl(), ResourceKind::Document)))
            return {false, RuleText(*exception)};
    }
    return {true, RuleText(*block)};
}

} // namespace quorlin
