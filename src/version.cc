/*
 * Defines the program's version string, taken from the build configuration.
 */
#include "version.h"

#include "config.h"

// The extern declaration in version.h gives this constant external linkage; without that include
// it would be local to this file.
const char *const Version = PACKAGE_VERSION;
