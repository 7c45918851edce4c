/*
 * Each setter stores its flag before emitting changed(), so a woken wait reads the new value.
 */
#include "search/run_control.h"

namespace quorlin {

void RunControl::SetStopRequested(bool on)
{
    m_stop = on;
    Q_EMIT changed();
}

void RunControl::SetNextRequested(bool on)
{
    m_next = on;
    Q_EMIT changed();
}

void RunControl::RequestShutdown()
{
    m_shutdown = true;
    Q_EMIT changed();
}

} // namespace quorlin
