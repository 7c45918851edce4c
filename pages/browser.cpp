/*
 * Turns the bound that ended a page into a clause for a longer sentence, empty when no bound ended
 * it.
 */
#include "pages/browser.h"

namespace quorlin {

QString PageEndText(PageBound bound)
{
    switch (bound) {
    case PageBound::Busy:
        return QStringLiteral("it was still busy when its time ran out");
    case PageBound::DocumentSize:
        return QStringLiteral("its document was too large to read");
    case PageBound::PageMemory:
        return QStringLiteral("it took too much memory");
    case PageBound::SharedMemory:
        return QStringLiteral("the pages together took too much memory and it was the largest");
    case PageBound::ReadTime:
        return QStringLiteral("it did not answer a read in time");
    // The bounds for which EndsPage is false; with no default label, a compiler can warn when a
    // new one is missing here.
    case PageBound::None:
    case PageBound::Grace:
    case PageBound::Cap:
        break;
    }
    return {};
}

} // namespace quorlin
