/*
 * Accepts the flag and changes nothing, whatever its value.
 */
#include "search/offline_mode.h"

#include <QtGlobal>

void SetOfflineMode(bool offline)
{
    Q_UNUSED(offline);
}
