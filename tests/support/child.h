#pragma once

#include <QObject>
#include <QString>

#include <cstdio>
#include <cstdlib>

namespace quorlin {

// A named child of a window; a missing one ends the test at once, naming it, rather than letting
// it crash on a null pointer later.
template <typename T = QObject>
T *Child(const QObject &window, const QString &name)
{
    T *child = window.findChild<T *>(name);
    if (!child) {
        std::fprintf(stderr, "no child %s\n", qPrintable(name));
        std::abort();
    }
    return child;
}

template <typename T = QObject>
T *Child(const QObject &window, const char *name)
{
    return Child<T>(window, QString::fromLatin1(name));
}

} // namespace quorlin
