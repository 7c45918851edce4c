/*
 * Reads process figures from Linux's /proc on demand and keeps nothing between calls. File
 * contents come through ProcFile, which gives empty bytes on failure; the parsers turn those into
 * empty fields, 0 or -1. The process tree is rebuilt from the parent field of each stat on every
 * call.
 */
#include "common/process_stats.h"

#include <QDir>
#include <QFile>
#include <QHash>
#include <QString>

#include <unistd.h>

namespace quorlin {

QByteArray ProcFile(qint64 pid, const char *name)
{
    if (pid <= 0)
        return {};
    QFile file(QStringLiteral("/proc/%1/%2").arg(pid).arg(QLatin1String(name)));
    // A /proc file has no size: atEnd() is true before anything is read.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

ProcStat ParseProcStat(const QByteArray &text)
{
    const qsizetype open = text.indexOf('(');
    // The last ')' ends the name, since the name may hold one itself: "7 (a) b) S 1" gives the
    // name "a) b" and the fields "S" and "1".
    const qsizetype close = text.lastIndexOf(')');
    if (open < 0 || close < open)
        return {};
    return {QString::fromUtf8(text.mid(open + 1, close - open - 1)), text.mid(close + 2).trimmed().split(' ')};
}

QList<qint64> ProcessIds()
{
    QList<qint64> ids;
    for (const QString &entry : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        bool number = false;
        const qint64 pid = entry.toLongLong(&number);
        if (number)
            ids << pid;
    }
    return ids;
}

QList<qint64> DescendantsOf(qint64 root)
{
    QHash<qint64, qint64> parents;
    // A process may end between the listing and this read; its empty stat leaves it out.
    for (const qint64 pid : ProcessIds())
        if (const ProcStat stat = ParseProcStat(ProcFile(pid, "stat")); !stat.fields.isEmpty())
            parents.insert(pid, stat.Parent());
    QList<qint64> found{root};
    // The list is also the queue: children appended here are later searched for their own, so the
    // size is read anew each round.
    for (qsizetype i = 0; i < found.size(); ++i)
        for (auto it = parents.cbegin(); it != parents.cend(); ++it)
            if (it.value() == found.at(i))
                found.append(it.key());
    found.removeFirst();
    return found;
}

qint64 ProcessMemory(qint64 pid)
{
    for (const QByteArray &line : ProcFile(pid, "smaps_rollup").split('\n')) {
        // The value is in kB: "Pss: 300 kB" gives 307200. The colon keeps out longer names such as
        // "Pss_Anon:".
        if (line.startsWith("Pss:"))
            return line.mid(4).trimmed().split(' ').value(0).toLongLong() * 1024;
    }
    return 0;
}

qint64 ResidentMemory(qint64 pid)
{
    return ProcFile(pid, "statm").split(' ').value(1).toLongLong() * sysconf(_SC_PAGESIZE);
}

bool ProcessMemoryOver(qint64 pid, qint64 bytes)
{
    return ResidentMemory(pid) > bytes && ProcessMemory(pid) > bytes;
}

qint64 RunQueueWaitNs(qint64 pid)
{
    // "time on a CPU, time waiting on a run queue, time slices", in nanoseconds.
    const QList<QByteArray> fields = ProcFile(pid, "schedstat").trimmed().split(' ');
    bool read = false;
    // A wait of 0 is a valid reading, so failure needs its own value, -1.
    const qint64 waited = fields.size() >= 2 ? fields.at(1).toLongLong(&read) : -1;
    return read ? waited : -1;
}

} // namespace quorlin
