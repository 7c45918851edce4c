/*
 * Prepares the environment of programs that a test starts, and finds the processes that outlive
 * them. HomeEnvironment and Marked each return a changed environment, so one result can be passed
 * to the other before the start. Afterwards LiveProcesses looks once for the mark, and LeftBehind
 * repeats that look until nothing is found or its time is up.
 */
#include "tests/support/started_programs.h"

#include "common/process_stats.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QThread>
#include <QUuid>
#include <QtDebug>

namespace quorlin {

namespace {

const QString MarkName = QStringLiteral("QUORLIN_TEST_PROCESS_MARK");

} // namespace

QProcessEnvironment HomeEnvironment(QProcessEnvironment environment, const QString &home, Desktop desktop)
{
    // With the home "/t", "config" sets XDG_CONFIG_HOME to "/t/config".
    environment.insert(QStringLiteral("HOME"), home);
    for (const char *folder : {"config", "data", "cache"})
        environment.insert(QStringLiteral("XDG_%1_HOME").arg(QString::fromLatin1(folder).toUpper()),
                           home + QLatin1Char('/') + QString::fromLatin1(folder));
    if (desktop == Desktop::None) {
        for (const char *name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM", "XDG_RUNTIME_DIR"})
            environment.remove(QString::fromLatin1(name));
        // A notification has nowhere to go, and must not hold the program.
        environment.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), QStringLiteral("unix:path=/nonexistent"));
    }
    return environment;
}

ProcessMark::ProcessMark()
    : m_entry(MarkName.toUtf8() + '=' + QUuid::createUuid().toByteArray(QUuid::WithoutBraces))
{
}

QProcessEnvironment ProcessMark::Marked(QProcessEnvironment environment) const
{
    // The value is what follows the first equals sign, so the program's environment holds exactly
    // the entry that LiveProcesses compares whole.
    const qsizetype equals = m_entry.indexOf('=');
    environment.insert(MarkName, QString::fromUtf8(m_entry.mid(equals + 1)));
    return environment;
}

QStringList ProcessMark::LiveProcesses() const
{
    QStringList live;
    for (const qint64 pid : ProcessIds()) {
        if (!ProcFile(pid, "environ").split('\0').contains(m_entry))
            continue;
        // A zombie has ended and only waits to be reaped.
        const ProcStat stat = ParseProcStat(ProcFile(pid, "stat"));
        // Without parsed fields there is no state to judge by, so such a process is not counted as
        // alive.
        if (stat.fields.isEmpty() || stat.State() == "Z")
            continue;
        live << QString::number(pid) + QLatin1Char(' ') + stat.name;
    }
    return live;
}

QStringList ProcessMark::LeftBehind(int waitMs) const
{
    // The first look comes before any wait: with nothing alive it returns at once, and a waitMs of
    // 0 means a single look.
    const QDeadlineTimer deadline(waitMs);
    QStringList left = LiveProcesses();
    while (!left.isEmpty() && !deadline.hasExpired()) {
        // Handling events can return at once when none are pending, so the sleep keeps the loop
        // from scanning /proc without pause.
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
        QThread::msleep(50);
        left = LiveProcesses();
    }
    if (!left.isEmpty())
        qWarning() << "left behind:" << left;
    return left;
}

} // namespace quorlin
