#pragma once

#include <QByteArray>
#include <QJsonObject>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace quorlin {

// A desktop tool's output, or none when it failed, timed out or crashed; a warning says which. A
// slow desktop gets a minute: a tool killed mid-way would act on nothing, silently.
std::optional<QByteArray> RunTool(const QString &program, const QStringList &arguments);

// The dunst that desktop_session.sh starts, through dunstctl.
std::optional<QByteArray> Dunstctl(const QStringList &arguments);
// The notices on screen, or -1 when dunstctl failed.
int DunstDisplayed();
// The notices dunst has shown and closed, oldest first.
QList<QJsonObject> DunstHistory();
// A field of such a notice: {"summary": {"type": "s", "data": "..."}, ...}.
QString DunstField(const QJsonObject &notice, const QString &name);

} // namespace quorlin
