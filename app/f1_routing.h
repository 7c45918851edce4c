#pragma once

#include <QList>
#include <QObject>
#include <QPointer>

#include <functional>

class QKeyEvent;

namespace quorlin {

// Gives several objects one shared key-down handler. Each object answers only the keys sent to it:
// a key that a control ignores travels on to its parents, and a parent that also carries the
// handler must not answer it a second time (or at all, when the control is not one of the set).
class F1Routing final : public QObject
{
    Q_OBJECT

public:
    // Given the key and the object it was sent to.
    using KeyDownHandler = std::function<void(const QKeyEvent &key, QObject *target)>;

    F1Routing(KeyDownHandler handler, QObject *parent);

    void Route(QObject *target);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    KeyDownHandler m_handler;
    QList<QPointer<QObject>> m_targets;
};

} // namespace quorlin
