#pragma once

/// The POSIX version the program conforms to: the build default, or _POSIX2_VERSION.
int posix2_version();
