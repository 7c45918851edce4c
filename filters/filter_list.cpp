#include "filters/filter_list.h"

#include <algorithm>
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

} // namespace

struct FilterList::Parsed
{
    FilterList::Rule rule;
    bool exception = false;
    std::uint64_t hostKey = 0;
    bool hasHostKey = false;
    std::vector<std::uint64_t> tokens; // runs that are whole tokens of any address the rule matches
};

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
    FilterStats &stats = list->stats_;
    std::vector<Parsed> parsed;
    // Lines named by $badfilter, by hash: a collision could only turn a rule off, never block more.
    std::unordered_set<std::uint64_t> cancelled;
    const auto skip = [&stats](FilterSkip reason) { ++stats.skipped[static_cast<int>(reason)]; };

    for (const QByteArray &text : lists) {
        qsizetype from = 0;
        while (from < text.size()) {
            qsizetype end = text.indexOf('\n', from);
            if (end < 0)
                end = text.size();
            const QByteArrayView line = QByteArrayView(text).sliced(from, end - from).trimmed();
            from = end + 1;
            if (line.isEmpty())
                continue;
            ++stats.read;
            if (line.startsWith('!') || line.startsWith('['))
                skip(FilterSkip::Comment);
            else if (IsCosmetic(line))
                skip(FilterSkip::Cosmetic);
            else {
                Parsed p;
                p.exception = line.startsWith("@@");
                QByteArrayView body = p.exception ? line.sliced(2) : line;
                if (IsRegex(body)) {
                    skip(FilterSkip::Regex);
                    continue;
                }
                QByteArrayView pattern = body;
                QByteArrayView options;
                const qsizetype dollar = body.lastIndexOf('$');
                if (dollar >= 0) {
                    pattern = body.first(dollar);
                    options = body.sliced(dollar + 1);
                }
                if (IsRegex(pattern)) {
                    skip(FilterSkip::Regex);
                    continue;
                }
                std::uint16_t positive = 0, negative = 0;
                bool popup = false, cosmetic = false, badfilter = false, unsupported = false, malformed = false;
                std::vector<std::pair<QByteArray, bool>> domains;
                for (QByteArrayView option : QByteArray::fromRawData(options.data(), options.size()).split(',')) {
                    option = option.trimmed();
                    if (option.isEmpty())
                        continue;
                    const bool negated = option.startsWith('~');
                    if (negated)
                        option = option.sliced(1);
                    const qsizetype eq = option.indexOf('=');
                    const QByteArray name = option.first(eq < 0 ? option.size() : eq).toByteArray().toLower();
                    const int kind = KindOption(name);
                    if (kind >= 0) {
                        (negated ? negative : positive) |= std::uint16_t(1u << kind);
                    } else if (name == "third-party" || name == "3p") {
                        p.rule.party = negated ? -1 : 1;
                    } else if (name == "first-party" || name == "1p") {
                        p.rule.party = negated ? 1 : -1;
                    } else if ((name == "domain" || name == "from") && eq >= 0 && !negated) {
                        for (QByteArray entry : option.sliced(eq + 1).toByteArray().toLower().split('|')) {
                            const bool exclude = entry.startsWith('~');
                            if (exclude)
                                entry.remove(0, 1);
                            if (entry.isEmpty())
                                malformed = true;
                            else if (entry.endsWith(".*"))
                                unsupported = true; // "any top-level domain": not worth guessing
                            domains.emplace_back(entry, exclude);
                        }
                    } else if (name == "match-case") {
                        p.rule.matchCase = !negated;
                    } else if (name == "important") {
                        // Important rules would override exceptions; here exceptions still win, so the
                        // rule never blocks more than a plain one would.
                    } else if (name == "all" && !negated) {
                        positive |= kAllKinds;
                    } else if (name == "popup") {
                        popup = !negated;
                    } else if (IsCosmeticOption(name)) {
                        cosmetic = true;
                    } else if (name == "badfilter" && !negated) {
                        badfilter = true;
                    } else {
                        unsupported = true; // redirect=, csp=, removeparam=, genericblock, ...
                    }
                }
                if (cosmetic) {
                    skip(FilterSkip::Cosmetic);
                    continue;
                }
                if (unsupported) {
                    skip(FilterSkip::UnsupportedOption);
                    continue;
                }
                if (badfilter) {
                    QByteArray target = line.toByteArray();
                    target.replace(",badfilter", "").replace("badfilter,", "").replace("$badfilter", "");
                    cancelled.insert(Hash(target.constData(), target.size()));
                    skip(FilterSkip::Cancelled);
                    continue;
                }
                if (popup && positive == 0) {
                    skip(FilterSkip::PopupOnly);
                    continue;
                }
                p.rule.kinds = (positive ? positive : kDefaultKinds) & ~negative;

                QByteArray pat = pattern.toByteArray();
                if (pat.startsWith("||")) {
                    p.rule.hostAnchor = true;
                    pat.remove(0, 2);
                } else if (pat.startsWith('|')) {
                    p.rule.startAnchor = true;
                    pat.remove(0, 1);
                }
                if (pat.endsWith('|')) {
                    p.rule.endAnchor = true;
                    pat.chop(1);
                }
                while (pat.contains("**"))
                    pat.replace("**", "*");
                if (pat.startsWith('*')) {
                    p.rule.startAnchor = p.rule.hostAnchor = false;
                    pat.remove(0, 1);
                }
                if (pat.endsWith('*')) {
                    p.rule.endAnchor = false;
                    pat.chop(1);
                }
                // A rule that matches every address anywhere is a mistake, not a filter.
                if (p.rule.kinds == 0 || malformed || (pat.isEmpty() && domains.empty() && p.rule.party == 0)) {
                    skip(FilterSkip::Malformed);
                    continue;
                }
                if (!p.rule.matchCase)
                    pat = pat.toLower();

                if (p.rule.hostAnchor) {
                    qsizetype n = 0;
                    while (n < pat.size() && IsHostChar(pat[n]))
                        ++n;
                    if (n > 0 && n < pat.size() && (pat[n] == '^' || pat[n] == '/')) {
                        const QByteArray host = pat.first(n).toLower();
                        p.hostKey = Hash(host.constData(), host.size());
                        p.hasHostKey = true;
                    }
                }
                if (!p.hasHostKey)
                    CollectTokens(pat.constData(), pat.size(), p.rule.hostAnchor || p.rule.startAnchor,
                                  p.rule.endAnchor, p.tokens);

                std::string &arena = list->arena_;
                p.rule.pattern = std::uint32_t(arena.size());
                p.rule.patternSize = std::uint32_t(pat.size());
                arena.append(pat.constData(), pat.size());
                p.rule.text = std::uint32_t(arena.size());
                p.rule.textSize = std::uint32_t(line.size());
                arena.append(line.data(), line.size());
                p.rule.domains = std::uint32_t(list->domains_.size());
                p.rule.domainCount = std::uint16_t(domains.size());
                for (const auto &[name, exclude] : domains) {
                    list->domains_.push_back({std::uint32_t(arena.size()), std::uint32_t(name.size()), exclude});
                    arena.append(name.constData(), name.size());
                }
                parsed.push_back(std::move(p));
            }
        }
    }

    // Each rule is filed under its rarest token, so that a request meets as few rules as possible.
    std::unordered_map<std::uint64_t, int> tokenCounts;
    for (const Parsed &p : parsed) {
        for (std::uint64_t t : p.tokens)
            ++tokenCounts[t];
    }
    std::vector<std::pair<std::uint64_t, std::uint32_t>> hostEntries[2], tokenEntries[2];
    list->rules_.reserve(parsed.size());
    for (const Parsed &p : parsed) {
        if (!cancelled.empty() && cancelled.count(Hash(list->arena_.data() + p.rule.text, p.rule.textSize))) {
            skip(FilterSkip::Cancelled);
            continue;
        }
        const auto number = std::uint32_t(list->rules_.size());
        list->rules_.push_back(p.rule);
        ++stats.used;
        stats.exceptions += p.exception;
        const int side = p.exception ? 1 : 0;
        if (p.hasHostKey) {
            hostEntries[side].emplace_back(p.hostKey, number);
        } else if (!p.tokens.empty()) {
            std::uint64_t best = p.tokens.front();
            for (std::uint64_t t : p.tokens) {
                if (tokenCounts[t] < tokenCounts[best])
                    best = t;
            }
            tokenEntries[side].emplace_back(best, number);
        } else {
            (p.exception ? list->genericExceptions_ : list->generic_).push_back(number);
        }
    }
    const auto fill = [](std::vector<std::pair<std::uint64_t, std::uint32_t>> &entries,
                         std::unordered_map<std::uint64_t, Bucket> &map, std::vector<std::uint32_t> &rules) {
        std::sort(entries.begin(), entries.end());
        for (std::size_t i = 0; i < entries.size();) {
            Bucket bucket{std::uint32_t(rules.size()), 0};
            const std::uint64_t key = entries[i].first;
            for (; i < entries.size() && entries[i].first == key; ++i, ++bucket.count)
                rules.push_back(entries[i].second);
            map.emplace(key, bucket);
        }
    };
    fill(hostEntries[0], list->blocks_.byHost, list->blocks_.rules);
    fill(tokenEntries[0], list->blocks_.byToken, list->blocks_.rules);
    fill(hostEntries[1], list->exceptions_.byHost, list->exceptions_.rules);
    fill(tokenEntries[1], list->exceptions_.byToken, list->exceptions_.rules);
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
