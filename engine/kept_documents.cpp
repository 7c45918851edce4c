/*
 * Keeps page reads for later runs, with their validators in memory for an immediate answer and
 * their contents packed into compressed bytes that pass through the history thread. Keep updates
 * both places; Load fetches the bytes and unpacks them. The free functions at the end convert site
 * standings between the history's list, with times in milliseconds, and a hash by host.
 */
#include "engine/kept_documents.h"

#include "history/history_thread.h"

#include <QDataStream>
#include <QIODevice>

namespace quorlin {

namespace {

// The layout of a kept read; another layout reads as none.
constexpr quint32 KeptReadFormat = 1;

QDateTime FromMs(qint64 ms)
{
    // Zero stands for "no time": it becomes an invalid QDateTime, which ToMs turns back into 0. A
    // negative value also comes back as 0.
    return ms > 0 ? QDateTime::fromMSecsSinceEpoch(ms, Qt::UTC) : QDateTime();
}

qint64 ToMs(const QDateTime &time)
{
    return time.isValid() ? time.toMSecsSinceEpoch() : 0;
}

} // namespace

KeptDocuments::KeptDocuments(HistoryThread &history, QObject *parent)
    : QObject(parent)
    , m_history(history)
{
}

void KeptDocuments::SetValidators(const QHash<QString, KeptValidators> &validators)
{
    // Replaces the whole map, so an entry Keep added earlier is lost unless the new map has it
    // too.
    m_validators = validators;
}

std::optional<Validators> KeptDocuments::ValidatorsOf(const QString &address) const
{
    const auto kept = m_validators.constFind(address);
    if (kept == m_validators.cend())
        return std::nullopt;
    return Validators{kept->etag, kept->lastModified};
}

void KeptDocuments::Load(const QString &address, std::function<void(std::optional<PageContent>)> answer)
{
    m_history.LoadRead(address, this, [answer = std::move(answer)](std::optional<QByteArray> bytes) {
        // A read that is missing and one that cannot be unpacked give the caller the same answer,
        // none.
        answer(bytes ? KeptRead(*bytes) : std::nullopt);
    });
}

void KeptDocuments::Keep(const QString &address, const Validators &validators, const PageContent &content)
{
    const KeptValidators kept{validators.etag, validators.lastModified};
    m_validators.insert(address, kept);
    m_history.KeepRead(address, kept, KeptReadBytes(content));
}

QByteArray KeptReadBytes(const PageContent &content)
{
    QByteArray bytes;
    QDataStream out(&bytes, QIODevice::WriteOnly);
    // KeptRead must set the same stream version and take the fields in this same order; a change
    // to either needs a new KeptReadFormat.
    out.setVersion(QDataStream::Qt_6_4);
    out << KeptReadFormat << quint32(content.links.size());
    for (const PageLink &link : content.links)
        out << link.href << link.innerHtml;
    out << content.bodyText << content.unloaded << qint32(content.bound);
    return qCompress(bytes);
}

std::optional<PageContent> KeptRead(const QByteArray &bytes)
{
    const QByteArray plain = qUncompress(bytes);
    QDataStream in(plain);
    in.setVersion(QDataStream::Qt_6_4);
    quint32 format = 0;
    quint32 count = 0;
    in >> format >> count;
    // Bytes that qUncompress rejects come out empty, so reading the header runs past the end and
    // fails here.
    if (in.status() != QDataStream::Ok || format != KeptReadFormat)
        return std::nullopt;
    PageContent content;
    // The status check keeps a damaged count from running on: with a count of 1000 but data that
    // ends after three links, the fourth pass fails and the loop stops. The partial content is
    // then dropped below.
    for (quint32 i = 0; i < count && in.status() == QDataStream::Ok; ++i) {
        PageLink link;
        in >> link.href >> link.innerHtml;
        content.links.append(link);
    }
    qint32 bound = 0;
    in >> content.bodyText >> content.unloaded >> bound;
    if (in.status() != QDataStream::Ok)
        return std::nullopt;
    content.bound = PageBound(bound);
    return content;
}

QHash<QString, SiteProof> ProofsOf(const QList<SiteStanding> &standings)
{
    QHash<QString, SiteProof> proofs;
    // If a host appears twice, the later standing wins.
    for (const SiteStanding &standing : standings)
        proofs.insert(standing.host, {FromMs(standing.provedAt), standing.checkedPages, FromMs(standing.differedAt),
                                      standing.difference});
    return proofs;
}

QList<SiteStanding> StandingsOf(const QHash<QString, SiteProof> &proofs)
{
    QList<SiteStanding> standings;
    // A QHash has no fixed order, so the list need not match the order ProofsOf was given.
    for (auto it = proofs.cbegin(); it != proofs.cend(); ++it)
        standings.append({it.key(), ToMs(it->provedAt), it->checkedPages, ToMs(it->differedAt), it->difference});
    return standings;
}

} // namespace quorlin
