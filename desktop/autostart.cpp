#include "desktop/autostart.h"

#include "common/linked_file.h"
#include "desktop/app_icon.h"
#include "files/atomic_file.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QStringList>

namespace quorlin {

namespace {

// One argument of an Exec value: quoted when it holds a character the launcher's parser reserves,
// with the characters a quoted argument must escape escaped, and a percent sign never read as a
// field code.
QString ExecArgument(const QString &argument)
{
    static const QString reserved = QStringLiteral(" \t\n\"'\\><~|&;$*?#`()");
    bool quoted = argument.isEmpty();
    for (const QChar c : argument)
        quoted = quoted || reserved.contains(c);
    QString out;
    for (const QChar c : argument) {
        if (c == u'%')
            out += u'%';
        else if (quoted && (c == u'"' || c == u'`' || c == u'$' || c == u'\\'))
            out += u'\\';
        out += c;
    }
    return quoted ? u'"' + out + u'"' : out;
}

// A string value of a desktop entry: the quoting above comes first, this escaping on top of it.
QString EntryString(const QString &text)
{
    QString out;
    for (const QChar c : text) {
        if (c == u'\\')
            out += QStringLiteral("\\\\");
        else if (c == u'\n')
            out += QStringLiteral("\\n");
        else if (c == u'\t')
            out += QStringLiteral("\\t");
        else if (c == u'\r')
            out += QStringLiteral("\\r");
        else
            out += c;
    }
    return out;
}

QString EntryText(const QString &programPath)
{
    const QString exec = ExecArgument(programPath) + u' ' + ExecArgument(QStringLiteral("--tray"));
    return QStringLiteral("[Desktop Entry]\n"
                          "Type=Application\n"
                          "Name=Quorlin\n"
                          "Comment=Watch your forums for keywords from the system tray\n"
                          "Exec=%1\n"
                          "Icon=%2\n"
                          "Terminal=false\n"
                          "X-GNOME-Autostart-enabled=true\n")
        .arg(EntryString(exec), QuorlinDesktopEntryName());
}

} // namespace

QString AutostartEntryPath()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation)
           + QStringLiteral("/autostart/%1.desktop").arg(QuorlinDesktopEntryName());
}

bool StartsAtLogin()
{
    QFile file(AutostartEntryPath());
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return false;
    // A session manager that turns an entry off keeps the file and says so in it.
    bool inEntryGroup = false;
    while (!file.atEnd()) {
        const QString line = QString::fromUtf8(file.readLine()).trimmed();
        if (line.startsWith(u'[')) {
            inEntryGroup = line == QStringLiteral("[Desktop Entry]");
            continue;
        }
        const qsizetype equals = line.indexOf(u'=');
        if (!inEntryGroup || equals < 0)
            continue;
        const QString key = line.left(equals).trimmed();
        const QString value = line.mid(equals + 1).trimmed();
        if (key == QStringLiteral("Hidden") && value == QStringLiteral("true"))
            return false;
        if (key == QStringLiteral("X-GNOME-Autostart-enabled") && value == QStringLiteral("false"))
            return false;
    }
    return true;
}

std::optional<QString> SetStartAtLogin(bool on, const QString &programPath)
{
    const QString path = AutostartEntryPath();
    if (!on) {
        const QFileInfo entry(path);
        if (!entry.exists() && !entry.isSymLink())
            return std::nullopt;
        QFile file(path);
        if (file.remove())
            return std::nullopt;
        return QCoreApplication::translate("Autostart", "Cannot remove the autostart entry '%1': %2")
            .arg(path, file.errorString());
    }

    const QString folder = QFileInfo(path).absolutePath();
    if (!QDir().mkpath(folder))
        return QCoreApplication::translate("Autostart", "Cannot make the autostart folder '%1'").arg(folder);
    // An entry the user keeps as a link to their own files stays a link.
    const auto failure = ReplaceFileAtomically(QFile::encodeName(LinkedFile(path)).toStdString(),
                                               EntryText(programPath).toUtf8().toStdString());
    if (failure)
        return QCoreApplication::translate("Autostart", "Cannot write the autostart entry '%1': %2")
            .arg(path, QString::fromStdString(failure->reason));
    return std::nullopt;
}

} // namespace quorlin
