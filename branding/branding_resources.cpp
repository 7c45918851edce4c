#include "branding/branding_resources.h"

#include <QtGlobal>

// The resource's initialiser is a global function, which Q_INIT_RESOURCE cannot name from inside a
// namespace.
static void InitBrandingResource()
{
    Q_INIT_RESOURCE(branding);
}

namespace quorlin {

void LoadBrandingResources()
{
    InitBrandingResource();
}

} // namespace quorlin
