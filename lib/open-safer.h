#pragma once

/// A duplicate of FD on descriptor 3 or above, or -1.
int dup_safer(int fd);
/// FD itself, or, when it is 0, 1 or 2, a duplicate of 3 or above (FD is closed).
int fd_safer(int fd);
/// open whose descriptor is never 0, 1 or 2. The mode argument is read only with O_CREAT.
int open_safer(const char *file, int flags, ...);
