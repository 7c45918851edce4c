#include "tests/support/started_programs.h"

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

QByteArray ReadProc(const QString &pid, const char *file)
{
    QFile proc(QStringLiteral("/proc/%1/%2").arg(pid, QLatin1String(file)));
    return proc.open(QIODevice::ReadOnly) ? proc.readAll() : QByteArray();
}

} // namespace

QProcessEnvironment HomeEnvironment(QProcessEnvironment environment, const QString &home, Desktop desktop)
{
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
    const qsizetype equals = m_entry.indexOf('=');
    environment.insert(MarkName, QString::fromUtf8(m_entry.mid(equals + 1)));
    return environment;
}

QStringList ProcessMark::LiveProcesses() const
{
    QStringList live;
    const QStringList pids = QDir(QStringLiteral("/proc")).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    for (const QString &pid : pids) {
        bool number = false;
        pid.toLongLong(&number);
        if (!number || !ReadProc(pid, "environ").split('\0').contains(m_entry))
            continue;
        // "PID (NAME) STATE ...": a zombie has ended and only waits to be reaped.
        const QByteArray stat = ReadProc(pid, "stat");
        const qsizetype close = stat.lastIndexOf(')');
        if (close < 0 || stat.mid(close + 2, 1) == "Z")
            continue;
        live << pid + QLatin1Char(' ')
                    + QString::fromUtf8(stat.mid(stat.indexOf('(') + 1, close - stat.indexOf('(') - 1));
    }
    return live;
}

QStringList ProcessMark::LeftBehind(int waitMs) const
{
    const QDeadlineTimer deadline(waitMs);
    QStringList left = LiveProcesses();
    while (!left.isEmpty() && !deadline.hasExpired()) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
        QThread::msleep(50);
        left = LiveProcesses();
    }
    if (!left.isEmpty())
        qWarning() << "left behind:" << left;
    return left;
}

} // namespace quorlin
