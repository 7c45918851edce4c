#pragma once

#include "engine/listed_result.h"

#include <QObject>
#include <QString>
#include <QStringList>

namespace quorlin {

// What the controller reports of one kind of run: the user's runs or the watches'. A window that
// shows the user's results listens to the user's feed and never sees a watch's rows; the watcher
// listens to the watches'. The signals mean what the controller's of the same name mean.
class RunFeed final : public QObject
{
    Q_OBJECT

public:
    using QObject::QObject;

Q_SIGNALS:
    void statusTextChanged(const QString &text);
    void resultsCleared();
    void resultAdded(const quorlin::ListedResult &result);
    void newResultsMarked(const QStringList &addresses);
    void errorOccurred(const QString &message);
    void finished(const quorlin::RunOutcome &outcome);
    void recorded(const quorlin::RunOutcome &outcome);
};

} // namespace quorlin
