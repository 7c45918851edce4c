/*
 * Gives each mark a random value, puts it in the environment of a program to be started, and later
 * scans Linux's /proc for processes that carry the same entry.
 */
#include "tests/support/marked_processes.h"

#include <QDir>
#include <QFile>
#include <QUuid>

namespace quorlin {

namespace {

const QString MarkName = QStringLiteral("QUORLIN_TEST_PROCESS_MARK");

QByteArray ReadProc(const QString &pid, const char *file)
{
    QFile proc(QStringLiteral("/proc/%1/%2").arg(pid, QLatin1String(file)));
    // A process that has ended meanwhile, or whose file may not be read, gives empty bytes, which
    // LiveProcesses passes over.
    return proc.open(QIODevice::ReadOnly) ? proc.readAll() : QByteArray();
}

} // namespace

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
        // The name may hold parentheses itself, so the last one ends it: "7 (a) b) S" gives the
        // name "a) b" and the state S.
        const qsizetype close = stat.lastIndexOf(')');
        if (close < 0 || stat.mid(close + 2, 1) == "Z")
            continue;
        live << pid + QLatin1Char(' ')
                    + QString::fromUtf8(stat.mid(stat.indexOf('(') + 1, close - stat.indexOf('(') - 1));
    }
    return live;
}

} // namespace quorlin
