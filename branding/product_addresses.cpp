/*
 * Hands out three strings set as macros at build time, each compiled in as a QString literal.
 */
#include "branding/product_addresses.h"

namespace quorlin {

QString ProductHomeURL()
{
    return QStringLiteral(QUORLIN_PRODUCT_HOME_URL);
}

QString AlertsSignupURL()
{
    return QStringLiteral(QUORLIN_ALERTS_SIGNUP_URL);
}

QString ProductVersion()
{
    return QStringLiteral(QUORLIN_VERSION);
}

} // namespace quorlin
