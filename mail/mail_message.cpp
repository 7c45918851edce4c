/*
 * Composes the mail for a watch run's news: the headers, then the same results as plain text and
 * as HTML, each in base64 between boundary lines. ComposeMail joins the pieces, and Subject and
 * Summary give their wording to both parts and to the header. Outside values are cleaned by
 * OneLine or a stricter filter on the way in, and each piece is then encoded for the place it goes
 * to. MailboxAddress is also the test for whether an address can be used at all, so its empty
 * result matters to callers.
 */
#include "mail/mail_message.h"

#include <QCoreApplication>
#include <QRegularExpression>
#include <QUuid>

namespace quorlin {

namespace {

// A line break in a value would start a header of the sender's choosing, or a forged line in the
// body; other control characters have no place in a header either.
QString OneLine(const QString &value)
{
    // Each control character becomes one space, so "News\r\nBcc: x" turns into "News  Bcc: x" and
    // stays a single line.
    QString line = value;
    for (QChar &c : line) {
        if (c.unicode() < 0x20 || c.unicode() == 0x7f)
            c = QLatin1Char(' ');
    }
    return line.trimmed();
}

// True for an empty string too; a caller that needs content has to test for it separately.
bool IsPlainAscii(const QString &value)
{
    for (const QChar c : value) {
        if (c.unicode() < 0x20 || c.unicode() > 0x7e)
            return false;
    }
    return true;
}

// RFC 2047 encoded words of at most 75 characters each, split between characters, one per line
// of the folded header. Plain ASCII stays as it is unless it looks like an encoded word itself.
QByteArray EncodedWords(const QString &value)
{
    // Text holding "=?" is encoded even if plain, or a mail reader might decode it. The 900 leaves
    // room for the header's name within the 998 characters a mail line may have.
    if (IsPlainAscii(value) && !value.contains(QLatin1String("=?")) && value.size() <= 900)
        return value.toLatin1();
    // 45 bytes make 60 characters of base64, 72 with the markers.
    constexpr qsizetype ChunkBytes = 45;
    QList<QByteArray> words;
    QByteArray chunk;
    for (qsizetype i = 0; i < value.size();) {
        // A character outside the basic plane takes two QChars; converted one by one, the halves
        // would not give valid UTF-8.
        const qsizetype length = value.at(i).isHighSurrogate() && i + 1 < value.size() ? 2 : 1;
        const QByteArray character = value.mid(i, length).toUtf8();
        i += length;
        // Of 23 times "é", at 2 bytes each, 22 fill a chunk with 44 bytes; the next would make 46,
        // so it starts a second word. A character has at most 4 bytes, so the chunk written here
        // is never empty.
        if (chunk.size() + character.size() > ChunkBytes) {
            words.append("=?UTF-8?B?" + chunk.toBase64() + "?=");
            chunk.clear();
        }
        chunk += character;
    }
    if (!chunk.isEmpty())
        words.append("=?UTF-8?B?" + chunk.toBase64() + "?=");
    // The space after the line break marks a continued header. Readers drop the white space
    // between neighbouring encoded words, so the text joins up again.
    return words.join("\r\n ");
}

// "Name <name@host>" with the name encoded unless it is plain words; a bare address as it is.
QByteArray MailboxHeader(const QString &mailbox)
{
    const QString address = MailboxAddress(mailbox);
    const QString line = OneLine(mailbox);
    // The last '<' opens the address, even if the name holds one as well. At position 0 there is
    // no name before it.
    const qsizetype open = line.lastIndexOf(QLatin1Char('<'));
    QString name = open > 0 ? line.left(open).trimmed() : QString();
    if (name.size() >= 2 && name.startsWith(QLatin1Char('"')) && name.endsWith(QLatin1Char('"')))
        name = name.mid(1, name.size() - 2).trimmed();
    if (name.isEmpty())
        return address.toLatin1();
    static const QRegularExpression plainWords(QStringLiteral("^[A-Za-z0-9 _-]+$"));
    const QByteArray phrase = plainWords.match(name).hasMatch() ? name.toLatin1() : EncodedWords(name);
    return phrase + " <" + address.toLatin1() + '>';
}

// Base64 in mail may have at most 76 characters a line: 100 bytes give 136 characters, in lines of
// 76 and 60. The last line ends in CRLF too, so the boundary that follows starts a line of its
// own.
QByteArray Base64Lines(const QByteArray &data)
{
    const QByteArray encoded = data.toBase64();
    QByteArray lines;
    for (qsizetype i = 0; i < encoded.size(); i += 76)
        lines += encoded.mid(i, 76) + "\r\n";
    return lines;
}

// toHtmlEscaped leaves the single quote alone.
QString HtmlEscaped(const QString &text)
{
    return OneLine(text).toHtmlEscaped().replace(QLatin1Char('\''), QLatin1String("&#39;"));
}

// Decides what becomes a link in the HTML part; an address with another scheme, such as
// javascript: or file:, is shown as text only.
bool IsWebAddress(const QUrl &url)
{
    return url.isValid() && !url.host().isEmpty()
           && (url.scheme() == QLatin1String("http") || url.scheme() == QLatin1String("https"));
}

// Returned unencoded: the header passes it through EncodedWords, the HTML title through
// HtmlEscaped.
QString Subject(const MailNews &news)
{
    return QCoreApplication::translate("MailMessage", "New results for %1: %2")
        .arg(OneLine(news.watch))
        .arg(news.results.size());
}

QString Summary(const MailNews &news)
{
    return QCoreApplication::translate("MailMessage", "New results of the watch \"%1\" for \"%2\": %3.")
        .arg(OneLine(news.watch), OneLine(news.query))
        .arg(news.results.size());
}

QString PlainText(const MailNews &news)
{
    QString text = Summary(news) + QLatin1String("\r\n");
    for (const MailResult &result : news.results) {
        text += QLatin1String("\r\n") + OneLine(result.caption) + QLatin1String("\r\n") + OneLine(result.address)
                + QLatin1String("\r\n");
        if (!OneLine(result.site).isEmpty())
            text += QCoreApplication::translate("MailMessage", "Site: %1").arg(OneLine(result.site))
                    + QLatin1String("\r\n");
    }
    return text;
}

QString Html(const MailNews &news)
{
    QString html = QLatin1String("<!DOCTYPE html>\r\n<html><head><meta charset=\"utf-8\"><title>")
                   + HtmlEscaped(Subject(news)) + QLatin1String("</title></head>\r\n<body>\r\n<p>")
                   + HtmlEscaped(Summary(news)) + QLatin1String("</p>\r\n<ul>\r\n");
    for (const MailResult &result : news.results) {
        const QUrl url(OneLine(result.address));
        // A caption with nothing visible in it would leave a link without text, so the address
        // takes its place.
        const QString caption = HtmlEscaped(OneLine(result.caption).isEmpty() ? result.address : result.caption);
        html += QLatin1String("<li>");
        if (IsWebAddress(url)) {
            // Encoded, the address holds no quote or angle bracket; escaped all the same.
            html += QLatin1String("<a href=\"") + HtmlEscaped(url.toString(QUrl::FullyEncoded)) + QLatin1String("\">")
                    + caption + QLatin1String("</a>");
        } else {
            html += caption + QLatin1String("<br>") + HtmlEscaped(result.address);
        }
        if (!OneLine(result.site).isEmpty())
            html += QLatin1String("<br><small>") + HtmlEscaped(result.site) + QLatin1String("</small>");
        html += QLatin1String("</li>\r\n");
    }
    html += QLatin1String("</ul>\r\n</body></html>\r\n");
    return html;
}

} // namespace

// For "Ann <ann@host>", 14 characters with '<' at 4, this takes 14 - 4 - 2 = 8 characters from
// position 5: "ann@host". A '<' without a '>' at the very end gives an empty result.
QString MailboxAddress(const QString &mailbox)
{
    QString address = OneLine(mailbox);
    const qsizetype open = address.lastIndexOf(QLatin1Char('<'));
    if (open >= 0) {
        if (!address.endsWith(QLatin1Char('>')))
            return {};
        address = address.mid(open + 1, address.size() - open - 2).trimmed();
    }
    // Exactly one '@', with no blanks, brackets, commas or quotes around it, so the result can be
    // put between angle brackets as it is and converted to Latin-1 without loss.
    static const QRegularExpression bare(QStringLiteral("^[^\\s<>()\\[\\],;:\"@\\\\]+@[^\\s<>()\\[\\],;:\"@\\\\]+$"));
    if (!IsPlainAscii(address) || !bare.match(address).hasMatch())
        return {};
    return address;
}

// Expects a sender and recipients that MailboxAddress accepts, as MailDelivery::Send has checked;
// it reports no errors itself.
QByteArray ComposeMail(const MailAccount &account, const MailNews &news, const QDateTime &date)
{
    const QString from = MailboxAddress(account.from);
    QString domain = from.mid(from.indexOf(QLatin1Char('@')) + 1);
    static const QRegularExpression notInDomain(QStringLiteral("[^A-Za-z0-9.-]"));
    domain.remove(notInDomain);
    // A Message-ID needs something after its '@', also when the sender gave no usable domain.
    if (domain.isEmpty())
        domain = QStringLiteral("quorlin.invalid");
    const QByteArray unique = QUuid::createUuid().toByteArray(QUuid::Id128);

    QList<QByteArray> recipients;
    for (const QString &to : account.to)
        recipients.append(MailboxHeader(to));

    // Base64 has no '_' and no '-', so no line of either part can be mistaken for the boundary.
    const QByteArray boundary = "=_quorlin_" + unique;
    QByteArray message;
    message += "Date: " + date.toString(Qt::RFC2822Date).toLatin1() + "\r\n";
    message += "From: " + MailboxHeader(account.from) + "\r\n";
    message += "To: " + recipients.join(",\r\n ") + "\r\n";
    message += "Subject: " + EncodedWords(Subject(news)) + "\r\n";
    message += "Message-ID: <" + unique + '@' + domain.toLatin1() + ">\r\n";
    // Sent by a program, not a person: no out-of-office replies to it.
    message += "Auto-Submitted: auto-generated\r\n";
    message += "MIME-Version: 1.0\r\n";
    // The parts are alternatives in rising order of preference: a reader shows the last one it
    // can, so HTML comes after the text.
    message += "Content-Type: multipart/alternative; boundary=\"" + boundary + "\"\r\n";
    message += "\r\n";
    message += "--" + boundary + "\r\n";
    message += "Content-Type: text/plain; charset=UTF-8\r\n";
    message += "Content-Transfer-Encoding: base64\r\n\r\n";
    message += Base64Lines(PlainText(news).toUtf8());
    message += "--" + boundary + "\r\n";
    message += "Content-Type: text/html; charset=UTF-8\r\n";
    message += "Content-Transfer-Encoding: base64\r\n\r\n";
    message += Base64Lines(Html(news).toUtf8());
    message += "--" + boundary + "--\r\n";
    return message;
}

} // namespace quorlin
