/*
 * Finds the help for a topic and hands it to the desktop to open. OpenHelp tries the topic's HTML
 * page first, then the single help file, and reports an error when neither exists or the opening
 * fails. Both finders return an absolute path or an empty string, and that empty string is what
 * moves OpenHelp on to its next step.
 */
#include "app/help.h"

#include "ui/error_report.h"
#include "ui/system_opener.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QUrl>

namespace quorlin {

QString HelpPageName(HelpTopic topic)
{
    switch (topic) {
    // Welcome shares the return after the switch, so a value outside the enum also gets the index
    // page.
    case HelpTopic::Welcome:
        break;
    case HelpTopic::Keywords:
        return QStringLiteral("keywords.htm");
    case HelpTopic::QuickSearch:
        return QStringLiteral("quick_search.htm");
    case HelpTopic::DeepSearch:
        return QStringLiteral("deep_search.htm");
    case HelpTopic::Results:
        return QStringLiteral("results.htm");
    }
    return QStringLiteral("index.htm");
}

QString FindHelpPage(const QString &directory, HelpTopic topic)
{
    // QDir takes an empty path as the current directory, so without this check help could be
    // picked up from wherever the program was started.
    if (directory.isEmpty())
        return {};
    const QFileInfo page(
        QDir(directory).filePath(QString::fromUtf16(HelpPagesFolder) + QLatin1Char('/') + HelpPageName(topic)));
    return page.isFile() ? page.absoluteFilePath() : QString();
}

QString FindHelpFile(const QString &directory)
{
    if (directory.isEmpty())
        return {};
    const QDir dir(directory);
    const QString wanted = QString::fromUtf16(HelpFileName);
    // The exact name first; another letter case of it is taken only when that is missing.
    const QFileInfo exact(dir.filePath(wanted));
    if (exact.isFile())
        return exact.absoluteFilePath();
    // Sorted by name, so that where several spellings differ only in case, the choice does not
    // hang on the file system's order.
    const QFileInfoList entries = dir.entryInfoList(QDir::Files | QDir::Hidden, QDir::Name);
    for (const QFileInfo &entry : entries) {
        if (entry.fileName().compare(wanted, Qt::CaseInsensitive) == 0)
            return entry.absoluteFilePath();
    }
    return {};
}

// Every desktop has a web browser; a help-file viewer is rare, so the help file is only the
// stand-in for pages that went missing.
void OpenHelp(QWidget *parent, HelpTopic topic, const QString &directory)
{
    QString path = FindHelpPage(directory, topic);
    if (path.isEmpty())
        path = FindHelpFile(directory);
    if (path.isEmpty()) {
        const QString wanted = QDir(directory).filePath(QString::fromUtf16(HelpPagesFolder));
        // Both values go into one arg call: with chained calls, a %2 inside the path would itself
        // be replaced.
        ReportError(parent,
                    QCoreApplication::translate("quorlin::Help", "The help is not installed: there is no %1 and no %2.")
                        .arg(QDir::toNativeSeparators(wanted + QLatin1Char('/') + HelpPageName(topic)),
                             QString::fromUtf16(HelpFileName)));
        return;
    }
    if (!OpenWithSystem(QUrl::fromLocalFile(path)))
        ReportError(parent, QCoreApplication::translate(
                                "quorlin::Help",
                                "No program on this computer opened the help page %1. Open it in a web browser.")
                                .arg(QDir::toNativeSeparators(path)));
}

} // namespace quorlin
