#include "ui/error_report.h"

#include <QMessageBox>

namespace quorlin {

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
    // Opened, not run: the program never waits in a loop of its own for the user to read it.
    auto *box = new QMessageBox(QMessageBox::Critical, QStringLiteral("Quorlin"), message, QMessageBox::Ok, parent);
    box->setObjectName(QStringLiteral("errorMessage"));
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->open();
}

void SetErrorReportHook(ErrorReportHook hook)
{
    Hook() = std::move(hook);
}

} // namespace quorlin
