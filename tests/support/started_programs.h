#pragma once

#include <QList>
#include <QProcessEnvironment>
#include <QString>

namespace quorlin {

// Where a program a test starts keeps its files: HOME and the XDG folders (config, data, cache)
// under `home`, nothing of the user's. `desktop`: with the test's own display and session bus;
// without, as from a terminal: no display, and a session bus that is not there.
enum class Desktop { Kept, None };
QProcessEnvironment HomeEnvironment(QProcessEnvironment environment, const QString &home, Desktop desktop);

// A mark a test puts in the environment of a program it starts: every helper process the program
// starts (Chromium's zygotes and renderers) inherits it, so the test can tell whether any of them
// outlived the program, wherever they were reparented.
class ProcessMark final
{
public:
    ProcessMark();

    // The environment with the mark in it.
    QProcessEnvironment Marked(QProcessEnvironment environment) const;

    // The live processes (zombies aside) that carry the mark, with their names: "1234 QtWebEngineProc".
    QStringList LiveProcesses() const;
    // Those still alive once the others have had up to `waitMs` to end, the event loop running
    // meanwhile: Chromium's helpers go soon after the program they belong to. Said as a warning.
    QStringList LeftBehind(int waitMs = 30000) const;

private:
    QByteArray m_entry; // NAME=VALUE as it appears in /proc/PID/environ
};

} // namespace quorlin
