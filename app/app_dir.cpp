/*
 * Gives a directory one spelling: lower case, forward slashes and a closing slash added only when
 * missing, so C:\App becomes c:/app/ on Windows.
 */
#include "app/app_dir.h"

#include "common/text_rules.h"

#include <QCoreApplication>
#include <QDir>

QString ComputeAppDir(const QString &executableDir)
{
    QString dir = LowerCased(QDir::fromNativeSeparators(executableDir));
    if (!dir.endsWith(QLatin1Char('/')))
        dir += QLatin1Char('/');
    return dir;
}

QString AppDirOfThisProgram()
{
    return ComputeAppDir(QCoreApplication::applicationDirPath());
}
