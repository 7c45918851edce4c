/*
 * Runs desktop programs, blocking until they end, and turns dunstctl's output into counts and JSON
 * notices. The dunst queries go through Dunstctl to RunTool, whose empty result on failure becomes
 * -1 in DunstDisplayed and an empty list in DunstHistory.
 */
#include "tests/support/desktop_tools.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QProcess>
#include <QtDebug>

namespace quorlin {

std::optional<QByteArray> RunTool(const QString &program, const QStringList &arguments)
{
    QProcess process;
    process.start(program, arguments);
    if (!process.waitForFinished(60000) || process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0) {
        qWarning() << program << arguments << "failed:" << process.errorString() << process.readAllStandardError();
        return std::nullopt;
    }
    return process.readAllStandardOutput();
}

std::optional<QByteArray> Dunstctl(const QStringList &arguments)
{
    return RunTool(QStringLiteral("dunstctl"), arguments);
}

int DunstDisplayed()
{
    const auto out = Dunstctl({QStringLiteral("count"), QStringLiteral("displayed")});
    return out ? out->trimmed().toInt() : -1;
}

QList<QJsonObject> DunstHistory()
{
    QList<QJsonObject> notices;
    const auto out = Dunstctl({QStringLiteral("history")});
    if (!out)
        return notices;
    // dunst lists the newest first.
    const QJsonArray pages = QJsonDocument::fromJson(*out).object().value(QStringLiteral("data")).toArray();
    // The data is a list of lists. Prepending while flattening turns the order round: 3, 2, 1
    // becomes 1, 2, 3.
    for (const QJsonValue &page : pages)
        for (const QJsonValue &notice : page.toArray())
            notices.prepend(notice.toObject());
    return notices;
}

QString DunstField(const QJsonObject &notice, const QString &name)
{
    // A missing field gives an empty string, and a number comes back as its text.
    return notice.value(name).toObject().value(QStringLiteral("data")).toVariant().toString();
}

} // namespace quorlin
