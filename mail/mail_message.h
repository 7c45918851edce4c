#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>
#include <QUrl>

namespace quorlin {

// Where and as whom the user's mail goes out: smtps://host:465 (TLS from the start) or
// smtp://host:587 (STARTTLS, required). `from` and each of `to` are "name@host" or
// "Name <name@host>". `caFile` names the user's own CA certificates, for a server on a private CA.
struct MailAccount
{
    QUrl server;
    QString user;
    QString from;
    QStringList to;
    QString caFile;
};

struct MailResult
{
    QString caption;
    QString address;
    QString site;
};

// The new results of one watch run.
struct MailNews
{
    QString watch;
    QString query;
    QList<MailResult> results;
};

// The bare address of "name@host" or "Name <name@host>", or an empty string when it is none.
QString MailboxAddress(const QString &mailbox);

// The message for the news, as RFC 5322 text with CRLF line ends: a text and an HTML part.
QByteArray ComposeMail(const MailAccount &account, const MailNews &news, const QDateTime &date);

} // namespace quorlin
