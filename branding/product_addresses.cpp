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

} // namespace quorlin
