#include "app/f1_routing.h"

#include <QKeyEvent>
#include <QWidget>

namespace quorlin {

namespace {

// The widget that a key press in watched's window is delivered to first.
const QWidget *KeyAddressee(const QWidget *watched)
{
    if (const QWidget *grabber = QWidget::keyboardGrabber())
        return grabber;
    const QWidget *window = watched->window();
    if (const QWidget *focus = window->focusWidget())
        return focus;
    return window;
}

} // namespace

F1Routing::F1Routing(KeyDownHandler handler, QObject *parent)
    : QObject(parent)
    , m_handler(std::move(handler))
{
}

void F1Routing::Route(QObject *target)
{
    m_targets.append(target);
    target->installEventFilter(this);
}

bool F1Routing::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::KeyPress && m_targets.contains(watched)) {
        const auto *widget = qobject_cast<const QWidget *>(watched);
        if (!widget || KeyAddressee(widget) == widget)
            m_handler(*static_cast<const QKeyEvent *>(event), watched);
    }
    // The handler only looks: the key goes on to the object as before.
    return QObject::eventFilter(watched, event);
}

} // namespace quorlin
