#include "app/quorlin_app.h"
#include "branding/product_addresses.h"
#include "cli/command_runner.h"
#include "common/termination_signals.h"
#include "search/webengine_setup.h"
#include "translations/translations.h"

#include <QApplication>

#include <cstdio>

using namespace quorlin;

namespace {

bool HasDisplay()
{
    return qEnvironmentVariableIsSet("DISPLAY") || qEnvironmentVariableIsSet("WAYLAND_DISPLAY")
           || qEnvironmentVariableIsSet("QT_QPA_PLATFORM");
}

QStringList Arguments(int argc, char *argv[])
{
    QStringList arguments;
    for (int i = 0; i < argc; ++i)
        arguments << QString::fromLocal8Bit(argv[i]);
    return arguments;
}

void NameTheApplication()
{
    QCoreApplication::setApplicationName(QStringLiteral("Quorlin"));
    QCoreApplication::setApplicationVersion(ProductVersion());
}

int Run(int argc, char *argv[])
{
    const QStringList arguments = Arguments(argc, argv);
    // Read once to choose the application object; once more, as the user's language says it,
    // when that object has the translations.
    const CommandLine first = ParseCommandLine(arguments);
    if (first.command == CommandLine::Command::Help || first.command == CommandLine::Command::Version
        || first.command == CommandLine::Command::Error) {
        QCoreApplication app(argc, argv);
        NameTheApplication();
        InstallTranslations(app);
        return RunCommandLine(ParseCommandLine(arguments));
    }
    const CommandLine &line = first;
    if (line.IsForTerminal()) {
        // A terminal's command shows no window and needs no display: the hidden pages render offscreen.
        qputenv("QT_QPA_PLATFORM", "offscreen");
        KeepQtQuiet();
        // Chromium's own notes would mix with the command's errors.
        qputenv("QTWEBENGINE_CHROMIUM_FLAGS", qgetenv("QTWEBENGINE_CHROMIUM_FLAGS") + " --log-level=3");
        PrepareWebEngine();
        QApplication app(argc, argv);
        NameTheApplication();
        InstallTranslations(app);
        return RunCommandLine(line);
    }
#if defined(Q_OS_UNIX) && !defined(Q_OS_MACOS)
    if (!HasDisplay()) {
        std::fputs("Quorlin is a desktop program and needs a graphical display, but neither DISPLAY nor "
                   "WAYLAND_DISPLAY is set. From a terminal, see 'quorlin --help'.\n",
                   stderr);
        return 1;
    }
#endif
    PrepareWebEngine();
    QApplication app(argc, argv);
    NameTheApplication();
    InstallTranslations(app);
    return RunQuorlin(app, line.tray);
}

} // namespace

int main(int argc, char *argv[])
{
    const int status = Run(argc, argv);
    // Ended cleanly after SIGTERM, SIGINT or SIGHUP, with everything written: now by the signal.
    TerminationSignals::EndAsSignalled();
    return status;
}
