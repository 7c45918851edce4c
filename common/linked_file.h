#pragma once

#include <QString>

namespace quorlin {

// The file a path names: the path itself, or through symbolic links the file they lead to, made
// or not yet. A replacement written there leaves the links as they are.
QString LinkedFile(const QString &path);

} // namespace quorlin
