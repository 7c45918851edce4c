#include "pages/account_links.h"

#include "common/caption_text.h"
#include "common/text_rules.h"

#include <QRegularExpression>
#include <QStringList>
#include <QUrl>

#include <algorithm>
#include <initializer_list>

namespace quorlin {

namespace {

// Commands as an address names them, lower-cased, with only letters and digits kept: a path segment
// ("logout.php", "mark-all-read"), a query key ("?logout") or the value of an action key
// ("mode=logout").
const QStringList AddressCommands{
    QStringLiteral("logout"),         QStringLiteral("logoff"),         QStringLiteral("signout"),
    QStringLiteral("signoff"),        QStringLiteral("unsubscribe"),    QStringLiteral("unwatch"),
    QStringLiteral("unfollow"),       QStringLiteral("delete"),         QStringLiteral("remove"),
    QStringLiteral("deleteaccount"),  QStringLiteral("markread"),       QStringLiteral("markallread"),
    QStringLiteral("markasread"),     QStringLiteral("markallasread"),  QStringLiteral("markforumread"),
    QStringLiteral("markforumsread"), QStringLiteral("marktopicsread"), QStringLiteral("readall"),
};

// Query keys that act by being present whatever their value ("&mark=forums", "&watch=topic").
const QStringList CommandKeys{QStringLiteral("mark"), QStringLiteral("watch")};

// Query keys whose value names what a forum script does.
const QStringList ActionKeys{
    QStringLiteral("mode"), QStringLiteral("do"),   QStringLiteral("action"), QStringLiteral("act"),
    QStringLiteral("a"),    QStringLiteral("sa"),   QStringLiteral("cmd"),    QStringLiteral("command"),
    QStringLiteral("op"),   QStringLiteral("task"), QStringLiteral("func"),   QStringLiteral("route"),
    QStringLiteral("r"),    QStringLiteral("view"), QStringLiteral("page"),   QStringLiteral("module"),
};

// Commands as link text says them, in words. "mark ... read" is handled apart.
const QList<QStringList> TextCommands{
    {QStringLiteral("log"), QStringLiteral("out")},
    {QStringLiteral("logout")},
    {QStringLiteral("log"), QStringLiteral("off")},
    {QStringLiteral("logoff")},
    {QStringLiteral("sign"), QStringLiteral("out")},
    {QStringLiteral("signout")},
    {QStringLiteral("sign"), QStringLiteral("off")},
    {QStringLiteral("signoff")},
    {QStringLiteral("unsubscribe")},
    {QStringLiteral("unwatch")},
    {QStringLiteral("unfollow")},
    {QStringLiteral("delete")},
    {QStringLiteral("remove")},
    {QStringLiteral("markread")},
    {QStringLiteral("markallread")},
};

// Words that may follow a command and still leave it a command ("Delete post", "Unsubscribe from
// this thread", "Log out of all sessions"), and that may stand between "mark" and "read".
const QStringList CommandObjects{
    QStringLiteral("this"),       QStringLiteral("my"),
    QStringLiteral("all"),        QStringLiteral("selected"),
    QStringLiteral("from"),       QStringLiteral("of"),
    QStringLiteral("as"),         QStringLiteral("the"),
    QStringLiteral("other"),      QStringLiteral("post"),
    QStringLiteral("posts"),      QStringLiteral("message"),
    QStringLiteral("messages"),   QStringLiteral("pm"),
    QStringLiteral("pms"),        QStringLiteral("thread"),
    QStringLiteral("threads"),    QStringLiteral("topic"),
    QStringLiteral("topics"),     QStringLiteral("forum"),
    QStringLiteral("forums"),     QStringLiteral("board"),
    QStringLiteral("boards"),     QStringLiteral("category"),
    QStringLiteral("comment"),    QStringLiteral("reply"),
    QStringLiteral("account"),    QStringLiteral("draft"),
    QStringLiteral("drafts"),     QStringLiteral("attachment"),
    QStringLiteral("everywhere"), QStringLiteral("sessions"),
    QStringLiteral("devices"),    QStringLiteral("notifications"),
    QStringLiteral("emails"),     QStringLiteral("subscription"),
};

// A command with more words after it than this is the title of something.
constexpr qsizetype MaxObjectWords = 3;
// A name in brackets after a command ("Logout [ bob ]") may have a few words.
constexpr qsizetype MaxNameWords = 4;

bool IsWordCharacter(QChar c)
{
    return c.isLetterOrNumber();
}

// The letters and digits of a piece of address, lower-cased; a trailing file type (".php") goes
// first, but not a number (".123" of a thread slug), which stays part of it.
QString Compact(QString piece)
{
    piece = LowerCased(piece);
    if (const qsizetype semicolon = piece.indexOf(QLatin1Char(';')); semicolon >= 0)
        piece.truncate(semicolon);
    if (const qsizetype dot = piece.lastIndexOf(QLatin1Char('.')); dot > 0) {
        const QStringView suffix = QStringView(piece).mid(dot + 1);
        const bool fileType = !suffix.isEmpty() && suffix.size() <= 5
                              && std::all_of(suffix.begin(), suffix.end(), [](QChar c) { return c.isLetterOrNumber(); })
                              && std::any_of(suffix.begin(), suffix.end(), [](QChar c) { return c.isLetter(); });
        if (fileType)
            piece.truncate(dot);
    }
    piece.removeIf([](QChar c) { return !IsWordCharacter(c); });
    return piece;
}

bool IsAddressCommand(const QString &piece)
{
    return AddressCommands.contains(Compact(piece));
}

// A value may be a route of its own ("r=site/logout").
bool IsCommandValue(const QString &value)
{
    const QStringList parts = value.split(QLatin1Char('/'), Qt::SkipEmptyParts);
    return std::any_of(parts.begin(), parts.end(), IsAddressCommand);
}

QString DecodedQueryPart(QString part)
{
    part.replace(QLatin1Char('+'), QLatin1Char(' '));
    return QUrl::fromPercentEncoding(part.toUtf8());
}

bool AddressActs(const QString &address)
{
    const QUrl url(Trimmed(address));
    const QStringList segments = url.path(QUrl::FullyDecoded).split(QLatin1Char('/'), Qt::SkipEmptyParts);
    if (std::any_of(segments.begin(), segments.end(), IsAddressCommand))
        return true;
    // Forums separate pairs with '&' or, some of them, ';'.
    const QString query = url.query(QUrl::FullyEncoded);
    for (const QString &pair : query.split(QRegularExpression(QStringLiteral("[&;]")), Qt::SkipEmptyParts)) {
        const qsizetype equals = pair.indexOf(QLatin1Char('='));
        const QString key = Compact(DecodedQueryPart(equals < 0 ? pair : pair.left(equals)));
        if (AddressCommands.contains(key) || CommandKeys.contains(key))
            return true;
        if (equals >= 0 && ActionKeys.contains(key) && IsCommandValue(DecodedQueryPart(pair.mid(equals + 1))))
            return true;
    }
    return false;
}

struct Word
{
    qsizetype start;
    qsizetype end;
    QString text;
};

QList<Word> WordsOf(const QString &text)
{
    QList<Word> words;
    qsizetype i = 0;
    while (i < text.size()) {
        if (!IsWordCharacter(text.at(i))) {
            ++i;
            continue;
        }
        const qsizetype start = i;
        while (i < text.size() && IsWordCharacter(text.at(i)))
            ++i;
        words.append({start, i, text.mid(start, i - start)});
    }
    return words;
}

bool AllObjects(const QList<Word> &words, qsizetype from, qsizetype to)
{
    for (qsizetype i = from; i < to; ++i) {
        if (!CommandObjects.contains(words.at(i).text))
            return false;
    }
    return true;
}

// How many words of the text the command at its start takes; 0 when it does not start with one.
qsizetype CommandLength(const QList<Word> &words)
{
    for (const QStringList &command : TextCommands) {
        if (words.size() < command.size())
            continue;
        bool same = true;
        for (qsizetype i = 0; i < command.size() && same; ++i)
            same = words.at(i).text == command.at(i);
        if (same)
            return command.size();
    }
    // "Mark read", "Mark all read", "Mark forums read", "Mark all topics as read".
    if (words.size() >= 2 && words.first().text == QLatin1String("mark")) {
        for (qsizetype i = 1; i < words.size() && i <= MaxObjectWords + 1; ++i) {
            if (words.at(i).text == QLatin1String("read"))
                return AllObjects(words, 1, i) ? i + 1 : 0;
        }
    }
    return 0;
}

bool TextActs(const QString &linkHtml)
{
    const QString text = LowerCased(DisplayCaption(linkHtml));
    const QList<Word> words = WordsOf(text);
    const qsizetype length = CommandLength(words);
    if (length == 0)
        return false;
    const qsizetype rest = words.size() - length;
    if (rest == 0)
        return true;
    // A member's name in brackets: "Logout [ bob ]", "Log out (bob smith)".
    const QStringView after = QStringView(text).mid(words.at(length - 1).end).trimmed();
    if (!after.isEmpty() && QStringView(u"([{").contains(after.front()) && rest <= MaxNameWords)
        return true;
    return rest <= MaxObjectWords && AllObjects(words, length, words.size());
}

} // namespace

bool ActsOnAccount(const QString &address, const QString &linkHtml)
{
    return AddressActs(address) || TextActs(linkHtml);
}

} // namespace quorlin
