#pragma once

#include <QList>
#include <QProcessEnvironment>
#include <QString>

namespace quorlin {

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

private:
    QByteArray m_entry; // NAME=VALUE as it appears in /proc/PID/environ
};

} // namespace quorlin
