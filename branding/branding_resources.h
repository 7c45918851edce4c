#pragma once

namespace quorlin {

// Registers the branding artwork (the logo); the library is static, so it must be asked to.
void LoadBrandingResources();

} // namespace quorlin
