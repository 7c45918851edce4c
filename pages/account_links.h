#pragma once

#include <QString>

namespace quorlin {

// Whether following a link would act as the logged-in member: end the session (log out, sign off),
// change the account (unsubscribe, delete, remove, watch) or mark the forum read. Either the address
// (a path segment or query pair that names the command) or the text (a short command such as
// "Log out [bob]" or "Mark all read", given as the link's inner HTML) is enough. A thread or post that
// is merely about such a thing ("Why I deleted my account", /threads/logout-button-broken.123/) does
// not count. The searches list these links but never load them.
bool ActsOnAccount(const QString &address, const QString &linkHtml);

} // namespace quorlin
