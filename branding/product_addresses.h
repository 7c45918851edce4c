#pragma once

#include <QString>

namespace quorlin {

// Fixed addresses chosen when the program is built; no brand slot changes them.
QString ProductHomeURL();  // the product's home page, shown on the About dialog
QString AlertsSignupURL(); // the sign-up page for the software alerts

} // namespace quorlin
