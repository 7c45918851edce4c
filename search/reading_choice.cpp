/*
 * Chooses, host by host, between the browser and the document reader. During a run, Agreed and
 * Differed collect results in m_run; EndRun turns agreement into proofs, while Differed withdraws
 * a proof at once. The proofs outlast the run, the tallies do not.
 */
#include "search/reading_choice.h"

#include "common/web_address.h"

namespace quorlin {

namespace {

QString SiteOf(const QUrl &page)
{
    return page.host().toLower();
}

} // namespace

void ReadingChoice::BeginRun()
{
    m_run.clear();
    m_changed.clear();
    m_documentSites.clear();
    // Reset here and not in EndRun, so the figures can still be read after a run.
    m_counts = {};
}

QHash<QString, SiteProof> ReadingChoice::EndRun(const QDateTime &now)
{
    for (auto it = m_run.cbegin(); it != m_run.cend(); ++it) {
        SiteProof &proof = m_proofs[it.key()];
        if (it->agreed == 0 && !it->differed)
            continue;
        // Three agreeing pages and no difference prove a site, with checkedPages at 3; five more
        // in a later run make it 8. Two pages prove nothing and are not carried over, as m_run is
        // cleared below.
        if (!proof.IsProved() && !it->differed && it->agreed >= MinimumPages) {
            proof.provedAt = now;
            proof.checkedPages = it->agreed;
        } else if (proof.IsProved()) {
            proof.checkedPages += it->agreed;
        } else if (!it->differed) {
            continue; // too few pages to prove it yet
        }
        m_changed.insert(it.key());
    }
    QHash<QString, SiteProof> changed;
    for (const QString &site : std::as_const(m_changed))
        changed.insert(site, m_proofs.value(site));
    m_run.clear();
    m_changed.clear();
    return changed;
}

bool ReadingChoice::FromDocument(const QUrl &page) const
{
    return m_reader == Reader::Auto && !m_run.value(SiteOf(page)).differed && ProofOf(SiteOf(page)).IsProved();
}

bool ReadingChoice::Sampled(const QUrl &page)
{
    Tally &tally = m_run[SiteOf(page)];
    if (!tally.sampledFirst) {
        tally.sampledFirst = true;
        return true;
    }
    return m_random.bounded(SampleOneIn) == 0;
}

bool ReadingChoice::Compared(const QUrl &page) const
{
    // What is not a web page is read by neither reader: nothing to compare.
    return m_reader == Reader::Auto && IsWebAddress(page) && !ProofOf(SiteOf(page)).IsProved()
           && !m_run.value(SiteOf(page)).differed;
}

void ReadingChoice::Agreed(const QUrl &page)
{
    ++m_run[SiteOf(page)].agreed;
}

void ReadingChoice::Differed(const QUrl &page, const QString &what, const QDateTime &now)
{
    const QString site = SiteOf(page);
    Tally &tally = m_run[site];
    // Stays set until the run's tallies are cleared, so Compared turns false and later agreement
    // in this run cannot prove the site again.
    tally.differed = true;
    ++m_counts.differences;
    SiteProof &proof = m_proofs[site];
    proof.provedAt = {};
    proof.checkedPages = 0;
    proof.differedAt = now;
    proof.difference = page.toString() + QStringLiteral(": ") + what;
    m_changed.insert(site);
}

QSet<QString> ReadingChoice::TakeDocumentSites()
{
    return std::exchange(m_documentSites, {});
}

} // namespace quorlin
