#pragma once

#include <QString>

// The directory of the running executable, lower-cased, ending in a separator.
QString ComputeAppDir(const QString &executableDir);
QString AppDirOfThisProgram();
