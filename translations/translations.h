#pragma once

class QCoreApplication;

namespace quorlin {

// Installs the program's own sentences and Qt's (its dialogs' buttons, the command line parser's
// errors) in the user's language, as LANGUAGE, LC_ALL, LC_MESSAGES or LANG ask. English needs none.
void InstallTranslations(QCoreApplication &app);

} // namespace quorlin
