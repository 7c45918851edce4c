#pragma once

#include <QDateTime>
#include <QHash>
#include <QRandomGenerator>
#include <QSet>
#include <QString>
#include <QUrl>

namespace quorlin {

// Which reader reads the hidden pages: always the browser, or the document reader wherever it
// gives the same read (the default).
enum class Reader { Browser, Auto };

// What is known of one site (a host) and the document reader.
struct SiteProof
{
    QDateTime provedAt;   // since when its pages are read from their documents; invalid: by the browser
    int checkedPages = 0; // the pages both readers read alike, since it was proved or toward a proof
    QDateTime differedAt; // the last time they differed; invalid: never
    QString difference;   // on which page, and what differed

    bool IsProved() const { return provedAt.isValid(); }
    friend bool operator==(const SiteProof &, const SiteProof &) = default;
};

// What a run read, by which reader: for the run's figures.
struct ReadingCounts
{
    int fromDocuments = 0;       // pages read from their documents
    int inBrowser = 0;           // pages the browser read for the search
    int browserChecks = 0;       // pages read from documents that the browser read again, to check
    int documentComparisons = 0; // pages the browser read whose documents were read too, toward a proof
    int notModified = 0;         // documents answered "not modified", read from the kept read
    int differences = 0;         // checks and comparisons that found the two reads different
    friend bool operator==(const ReadingCounts &, const ReadingCounts &) = default;
};

// A site is proved once, in one run, every page of it that the browser read was also read from its
// document and the two agreed, on at least MinimumPages pages. Its pages are then read from their
// documents; in each later run the browser reads the site's first page and about one in
// SampleOneIn of the others too, chosen at random, and a difference sends the site back to the
// browser at once, until it is proved again.
class ReadingChoice final
{
public:
    static constexpr int MinimumPages = 3;
    static constexpr int SampleOneIn = 8;

    void SetReader(Reader reader) { m_reader = reader; }
    Reader CurrentReader() const { return m_reader; }

    // The sites as kept; a run reads them as they are when it begins.
    void SetProofs(const QHash<QString, SiteProof> &proofs) { m_proofs = proofs; }
    const QHash<QString, SiteProof> &Proofs() const { return m_proofs; }
    SiteProof ProofOf(const QString &host) const { return m_proofs.value(host.toLower()); }

    void BeginRun();
    // The sites whose proof changed in the run: to keep. A site whose every compared page agreed
    // is proved now.
    QHash<QString, SiteProof> EndRun(const QDateTime &now);

    // Whether the page is read from its document: the reader is Auto and its site proved.
    bool FromDocument(const QUrl &page) const;
    // A page read from its document: whether the browser reads it too, to check.
    bool Sampled(const QUrl &page);
    // A page the browser read on a site not proved: whether its document is read too, toward a proof.
    bool Compared(const QUrl &page) const;

    // What a check or a comparison found. A difference on a proved site sends it back to the browser
    // at once.
    void Agreed(const QUrl &page);
    void Differed(const QUrl &page, const QString &what, const QDateTime &now);

    // The sites whose pages were read from their documents since the last call.
    QSet<QString> TakeDocumentSites();
    void NoteReadFromDocument(const QUrl &page) { m_documentSites.insert(page.host().toLower()); }

    // Since the run began.
    const ReadingCounts &Counts() const { return m_counts; }
    ReadingCounts &Counting() { return m_counts; }

private:
    struct Tally
    {
        int agreed = 0;
        bool differed = false;
        bool sampledFirst = false;
    };

    Reader m_reader = Reader::Auto;
    QHash<QString, SiteProof> m_proofs;
    QHash<QString, Tally> m_run;
    QSet<QString> m_changed;
    QSet<QString> m_documentSites;
    ReadingCounts m_counts;
    QRandomGenerator m_random{QRandomGenerator::securelySeeded()};
};

} // namespace quorlin
