#pragma once

// Puts the system's internet connection state online where the platform keeps one. On Linux
// there is no such state, so nothing needs doing.
void SetOfflineMode(bool offline);
