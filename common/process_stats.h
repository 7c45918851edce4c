#pragma once

#include <QByteArray>
#include <QtGlobal>

namespace quorlin {

// What Linux tells of a process in /proc, for the pages' bounds, the memory checks, the tests and
// the benchmarks. A pid of 0 or less, or a process that is gone, reads as nothing.

// A file of the process's /proc folder ("stat", "smaps_rollup", ...); empty when it cannot be read.
QByteArray ProcFile(qint64 pid, const char *name);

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
