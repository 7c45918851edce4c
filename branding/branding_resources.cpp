#include "branding/branding_resources.h"

#include <QtGlobal>

void LoadBrandingResources()
{
    Q_INIT_RESOURCE(branding);
}
