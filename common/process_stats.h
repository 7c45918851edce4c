#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QtGlobal>

namespace quorlin {

// What Linux tells of a process in /proc, for the pages' bounds, the memory checks, the tests and
// the benchmarks. A pid of 0 or less, or a process that is gone, reads as nothing.

// A file of the process's /proc folder ("stat", "smaps_rollup", "task/12/stat", ...); empty when
// it cannot be read.
QByteArray ProcFile(qint64 pid, const char *name);

// A stat file of a process or a thread: its name, and the fields after the name as proc(5) numbers
// them from the state (0: the state, 1: the parent, 11 and 12: user and system ticks). The name
// may hold blanks and parentheses; a text that is no stat gives no fields.
struct ProcStat
{
    QString name;
    QList<QByteArray> fields;

    QByteArray State() const { return fields.value(0); }
    qint64 Parent() const { return fields.value(1).toLongLong(); }
    double Ticks(qsizetype field) const { return fields.value(field).toDouble(); }
};
ProcStat ParseProcStat(const QByteArray &text);

// The ids of every process there is now.
QList<qint64> ProcessIds();
// The processes below `root` (not `root` itself), by every process's parent.
QList<qint64> DescendantsOf(qint64 root);

// The proportional set size in bytes; 0 when it cannot be read. It walks the process's page
// tables: ask it only once ResidentMemory() is over the bound in question.
qint64 ProcessMemory(qint64 pid);

// The resident set size in bytes, never below the proportional set size: a cheap look that rules
// most checks out. 0 when it cannot be read.
qint64 ResidentMemory(qint64 pid);

// Whether the proportional set size is over `bytes`.
bool ProcessMemoryOver(qint64 pid, qint64 bytes);

// How long the process's main thread has waited for a CPU while it had work, in nanoseconds, since
// it started; -1 when the kernel does not say.
qint64 RunQueueWaitNs(qint64 pid);

} // namespace quorlin
