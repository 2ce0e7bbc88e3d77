#pragma once

/// The name that prefixes every diagnostic; null until set_program_name runs.
extern const char *program_name;

/// Records argv[0] as the program name. A null argv0 ends the process abnormally.
void set_program_name(const char *argv0);
