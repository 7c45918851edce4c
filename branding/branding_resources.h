#pragma once

// Registers the branding artwork (logo, icon); the library is static, so it must be asked to.
void LoadBrandingResources();
