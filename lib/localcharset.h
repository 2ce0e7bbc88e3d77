#pragma once

/// The canonical name of the current locale's character set: nl_langinfo(CODESET), mapped
/// through the charset.alias table of $CHARSETALIASDIR (or /usr/local/lib), "ASCII" when
/// empty. The table is read once per process; the result is valid until the locale
/// changes.
const char *locale_charset();
