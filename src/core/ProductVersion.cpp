#include "core/ProductVersion.h"

// ORVAX_VERSION is defined for this file alone by the build, so a new
// version recompiles one file.
#ifndef ORVAX_VERSION
#error "ORVAX_VERSION must be defined by the build (project() VERSION)"
#endif

const char* ProductVersion::text() {
    return ORVAX_VERSION;
}
