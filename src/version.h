#pragma once

/// The version string shown by --version.
extern const char *const Version;
