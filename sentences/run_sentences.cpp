/*
 * Builds the sentences shown to the user from static functions that keep no state. Each one looks
 * up its translation first and fills in the values afterwards, so a translator can mostly move the
 * placeholders about. Longer sentences are put together from shorter ones: the reason a page
 * ended, the reason a load failed and the count of new results are each worded once and reused.
 * The switches over enums name their values and have no default, which lets a compiler warn when a
 * new value has no words.
 */
#include "sentences/run_sentences.h"

namespace quorlin {

// The address is appended and not put in a placeholder, so it comes last in every translation.
QString RunSentences::Searching(const QString &address)
{
    return tr("Searching ") + address;
}

// The arrow stays outside the translation: row "a" and address "b" give "Searching a->b".
QString RunSentences::SearchingLink(const QString &row, const QString &address)
{
    return tr("Searching ") + row + QStringLiteral("->") + address;
}

QString RunSentences::Done()
{
    return tr("Done.");
}

QString RunSentences::PageEnded(const QString &address, PageBound bound)
{
    // Both values go in with one arg call, which does not search inserted text for placeholders.
    // With two chained calls, an address holding the escape "%2F" would have its "%2" replaced by
    // the reason.
    return tr("Ended %1: %2").arg(address, PageEndReason(bound));
}

QString RunSentences::PageEndReason(PageBound bound)
{
    switch (bound) {
    case PageBound::Busy:
        return tr("it was still busy when its time ran out");
    case PageBound::DocumentSize:
        return tr("its document was too large to read");
    case PageBound::PageMemory:
        return tr("it took too much memory");
    case PageBound::SharedMemory:
        return tr("the pages together took too much memory and it was the largest");
    case PageBound::ReadTime:
        return tr("it did not answer a read in time");
    // These three have no words of their own and share the empty result below, so a caller can
    // test for emptiness.
    case PageBound::None:
    case PageBound::Grace:
    case PageBound::Cap:
        break;
    }
    return {};
}

QString RunSentences::WatchStatus(const QString &watch, const QString &status)
{
    // One arg call again, since the status can be any text, percent signs included.
    return tr("Watch \u201c%1\u201d: %2").arg(watch, status);
}

QString RunSentences::ShownName(Combinator combinator)
{
    // Any value other than And reads as OR.
    return combinator == Combinator::And ? tr("AND") : tr("OR");
}

QString RunSentences::NewOf(qsizetype fresh, qsizetype listed)
{
    // Chained calls are fine here, as a number never brings in a percent sign: 3 and 10 give "3
    // new of 10".
    return tr("%1 new of %2").arg(fresh).arg(listed);
}

QString RunSentences::RunGoing()
{
    return tr("A search is running; it must end or be stopped before another starts.");
}

QString RunSentences::NoKeyword()
{
    return tr("There is no keyword to search for.");
}

QString RunSentences::NoSite()
{
    return tr("There is no site to search.");
}

QString RunSentences::Closing()
{
    return tr("Quorlin is closing.");
}

QString RunSentences::KeywordsIgnored(const QStringList &ignored)
{
    // Each keyword gets its own quotation marks, so one that holds a comma still reads as one:
    // pear and plum become “pear”, “plum”. The marks and the separator are not translated.
    QStringList quoted;
    for (const QString &keyword : ignored)
        quoted << QStringLiteral("\u201c%1\u201d").arg(keyword);
    return tr("A search looks for one keyword or two; ignored: %1.").arg(quoted.join(QStringLiteral(", ")));
}

QString RunSentences::AndWithOneKeyword(const QString &keyword)
{
    return tr("AND needs two keywords; searching for \u201c%1\u201d alone.").arg(keyword);
}

QString RunSentences::SomeSitesUnloaded(qsizetype unloaded, qsizetype read)
{
    // The failed count comes first and the total second: 2 and 5 give "2 of 5 sites could not be
    // read."
    return tr("%1 of %2 sites could not be read.").arg(unloaded).arg(read);
}

QString RunSentences::FailureReason(LoadFailure failure)
{
    switch (failure) {
    case LoadFailure::Refused:
        return tr("the connection was refused");
    case LoadFailure::NoAnswer:
        return tr("no answer");
    case LoadFailure::NotFound:
        return tr("not found");
    case LoadFailure::NotWeb:
        return tr("not an http or https address");
    case LoadFailure::Bound:
        return tr("ended by a bound of the page");
    // Unlike PageEndReason, this never comes back empty: a failure with no known cause gets the
    // general words below, so the sentences built on it always end in a reason.
    case LoadFailure::None:
    case LoadFailure::Other:
        break;
    }
    return tr("it could not be loaded");
}

QString RunSentences::SiteFailed(const QString &site, LoadFailure failure)
{
    // The site is trimmed for display only; the caller's string is left as it was.
    return tr("Could not read %1: %2").arg(site.trimmed(), FailureReason(failure));
}

QString RunSentences::LinksLeftOut(int count)
{
    return tr("Matching links left out: %1").arg(count);
}

QString RunSentences::LinksLeftOutAt(const QString &site, int count)
{
    return tr("%1: matching links left out as their addresses end in / or .html: %2; tick \u201c(all links)\u201d "
              "for this row in Input URLs to list them.")
        .arg(site.trimmed())
        .arg(count);
}

QString RunSentences::SitesKeepFailing(const QString &watch)
{
    return tr("A site of %1 keeps failing").arg(watch);
}

QString RunSentences::SiteKeepsFailing(const QString &site, int runs, LoadFailure failure)
{
    return tr("%1 could not be read in the last %2 runs (%3).")
        .arg(site.trimmed())
        .arg(runs)
        .arg(FailureReason(failure));
}

QString RunSentences::SiteUnloaded(const QString &address)
{
    return tr("%1 could not be loaded.").arg(address);
}

QString RunSentences::NoSiteLoaded(qsizetype read)
{
    return tr("None of the %1 sites could be loaded.").arg(read);
}

QString RunSentences::NoWatchNamed(const QString &name)
{
    return tr("There is no watch named \"%1\".").arg(name.trimmed());
}

QString RunSentences::NameTaken(const QString &name)
{
    return tr("There is already a watch named \"%1\".").arg(name.trimmed());
}

QString RunSentences::WatchAdded(const QString &name, const QString &interval)
{
    return tr("Added the watch \u201c%1\u201d: it runs every %2 while Quorlin watches, or with 'quorlin watch run'.")
        .arg(name, interval);
}

QString RunSentences::WatchEndLine(const Watch &watch)
{
    switch (watch.lastEnd) {
    case Watch::End::Never:
        return tr("never run");
    case Watch::End::Done:
        // A finished run can still carry an error, which follows the counts. With 3 new, 10 found
        // and the error "2 of 5 sites could not be read." the line is "3 new of 10; 2 of 5 sites
        // could not be read."
        return NewOf(watch.lastNew, watch.lastFound)
               + (watch.lastError.isEmpty() ? QString() : QStringLiteral("; ") + watch.lastError);
    case Watch::End::Stopped:
        return tr("stopped, %1").arg(NewOf(watch.lastNew, watch.lastFound));
    case Watch::End::Failed:
        return tr("failed: %1").arg(watch.lastError);
    }
    return {};
}

QString RunSentences::WatchResult(const Watch &watch)
{
    // News that did not reach a channel is said beside how the search ended, never as its failure.
    const QString delivery =
        watch.lastDelivery.isEmpty() ? QString() : tr("; not delivered: %1").arg(watch.lastDelivery);
    switch (watch.lastEnd) {
    case Watch::End::Never:
        // A dash in place of words for a watch that has not run.
        return QStringLiteral("\u2014");
    case Watch::End::Done:
        // Counts everything found, where WatchEndLine counts what is new. The run's own error
        // comes before the delivery trouble.
        return tr("Done, %1 found").arg(watch.lastFound)
               + (watch.lastError.isEmpty() ? QString() : QStringLiteral("; ") + watch.lastError) + delivery;
    case Watch::End::Stopped:
        return tr("Stopped") + delivery;
    case Watch::End::Failed:
        // Only the error is shown here; the delivery text is not added to a failed run.
        return tr("Failed: %1").arg(watch.lastError);
    }
    return {};
}

QString RunSentences::NewsSummary(int fresh, const QString &watch)
{
    // The name goes in last, so a percent sign in it is not taken for a placeholder.
    return tr("%1 new for %2").arg(fresh).arg(watch);
}

} // namespace quorlin
