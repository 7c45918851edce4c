#include "search/browser.h"

namespace quorlin {

} // namespace quorlin
