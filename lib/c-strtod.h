#pragma once

/// strtod in the "C" numeric locale, whatever the current locale is.
double c_strtod(const char *nptr, char **endptr);
