/*
 * Passes an error message to the hook when one is set, and otherwise shows it in a critical
 * message box.
 */
#include "common/error_report.h"

#include <QMessageBox>

namespace {
ErrorReportHook &Hook()
{
    static ErrorReportHook hook;
    return hook;
}
} // namespace

void ReportError(QWidget *parent, const QString &message)
{
    if (Hook()) {
        Hook()(message);
        return;
    }
    QMessageBox::critical(parent, QStringLiteral("Quorlin"), message);
}

void SetErrorReportHook(ErrorReportHook hook)
{
    Hook() = std::move(hook);
}
