#pragma once

#include <QString>

namespace quorlin {

// Where a file chooser opens for something the user keeps: Documents, or home where there is none.
QString DocumentsFolder();

} // namespace quorlin
