#pragma once

#include <QString>

namespace quorlin {

// Where a browser profile keeps its files: the storage folder (cookies, site storage) and the
// cache folder. Empty: off the record, nothing kept.
struct ProfileFolders
{
    QString storage;
    QString cache;
};

} // namespace quorlin
