#pragma once

#include "history/reading_store.h"
#include "reader/document_store.h"
#include "search/reading_choice.h"

#include <QHash>
#include <QObject>

namespace quorlin {

class HistoryThread;

// The document reader's kept reads, in the history's file through the history's thread: the
// validators of every kept read are at hand from the start of a run, the reads themselves are
// asked for when a server answers "not modified".
class KeptDocuments final : public QObject, public DocumentStore
{
    Q_OBJECT

public:
    // The history outlives this.
    explicit KeptDocuments(HistoryThread &history, QObject *parent = nullptr);

    // As a run's begin found them.
    void SetValidators(const QHash<QString, KeptValidators> &validators);

    std::optional<Validators> ValidatorsOf(const QString &address) const override;
    void Load(const QString &address, std::function<void(std::optional<PageContent>)> answer) override;
    void Keep(const QString &address, const Validators &validators, const PageContent &content) override;

private:
    HistoryThread &m_history;
    QHash<QString, KeptValidators> m_validators;
};

// A read as the history keeps it, and back; none when the bytes are not one.
QByteArray KeptReadBytes(const PageContent &content);
std::optional<PageContent> KeptRead(const QByteArray &bytes);

// The sites' standings as the history keeps them, and as the reading choice takes them.
QHash<QString, SiteProof> ProofsOf(const QList<SiteStanding> &standings);
QList<SiteStanding> StandingsOf(const QHash<QString, SiteProof> &proofs);

} // namespace quorlin
