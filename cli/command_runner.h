#pragma once

#include "cli/command_line.h"

#include <QCoroTask>

class QTextStream;

namespace quorlin {

class Session;

// Runs a command given in a terminal on the session, with no window: the results or the watches
// go to `out`, what went wrong to `err`. Gives the exit status.
QCoro::Task<int> RunCommand(CommandLine line, Session &session, QTextStream &out, QTextStream &err);

// A terminal's command says on standard error only what went wrong with it, not what Qt and
// Chromium note on the way; QUORLIN_DEBUG lets everything through. Called before the application
// object exists.
void KeepQtQuiet();

// The program started for a command: help and version at once, the rest on the user's session.
// Needs a Qt application object; gives the exit status.
int RunCommandLine(const CommandLine &line);

} // namespace quorlin
