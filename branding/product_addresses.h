#pragma once

#include <QString>

namespace quorlin {

// Fixed addresses chosen when the program is built; no brand slot changes them.
QString ProductHomeURL();  // the product's home page, shown on the About dialog
QString AlertsSignupURL(); // the sign-up page for the software alerts

// The version of the project being built, such as "1.0.0": the About dialog and --version say it.
QString ProductVersion();

} // namespace quorlin
