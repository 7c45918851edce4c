#pragma once

#include <QString>

#include <functional>

class QWidget;

namespace quorlin {

// The program's one error report: a message box captioned "Quorlin" with the error's text, modal to
// its window and returning at once.
void ReportError(QWidget *parent, const QString &message);

// Tests answer the report themselves; an empty function restores the message box.
using ErrorReportHook = std::function<void(const QString &message)>;
void SetErrorReportHook(ErrorReportHook hook);

} // namespace quorlin
