#pragma once

#include <QtGlobal>

namespace quorlin {

// What one hidden page may cost a search: the time it may hold a run and the memory it may take.
// Any page may be hostile, so every bound is hard; ordinary pages stay far inside them. The times
// are the page's own (see PageClock): a machine too busy to run the page lengthens them in wall
// time, so a slow machine reads a page as whole as a quiet one.
struct PageLimits
{
    // Once the main document has been parsed, its frames, scripts and stylesheets get this long to
    // finish before the page is read as it stands.
    int documentGraceMs = 5'000;
    // After this, counted from the navigation, the page is read as it stands, or as empty when its
    // document never arrived.
    int navigationLimitMs = 60'000;
    // A read that a busy page has not answered by then answers empty.
    int readLimitMs = 15'000;
    // How often a loading page is looked at for the bounds above.
    int checkIntervalMs = 250;
    // A main document with more markup than this (in characters) is abandoned and reads as empty.
    // A document of links this long is still parsed and read within the bounds above (see
    // hostile_bench); one of 19 million characters was not read in 60 s.
    qint64 maxDocumentCharacters = 12'000'000;
    // A renderer whose proportional set size grows past this is ended with its page, which reads
    // as empty. Ordinary pages take 30-150 MB; a 9 MB page of 200,000 links takes about 1 GB, and
    // is a page a search must still read.
    qint64 rendererMemoryBytes = qint64(1536) * 1024 * 1024;
    // The hidden pages' renderers together: past it, the largest is ended. Several pages that
    // each stay under their own bound took a machine's whole memory otherwise.
    qint64 pagesMemoryBytes = qint64(2048) * 1024 * 1024;
};

// Chromium's in-memory HTTP cache keeps responses for the pages that follow; bounded so that a
// huge response does not stay in memory after its page.
inline constexpr qint64 HiddenBrowserCacheBytes = qint64(32) * 1024 * 1024;
// The disk cache of a profile kept across runs.
inline constexpr qint64 KeptProfileCacheBytes = qint64(100) * 1024 * 1024;

} // namespace quorlin
