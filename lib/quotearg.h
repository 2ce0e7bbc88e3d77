#pragma once

#include <cstddef>

enum quoting_style {
  literal_quoting_style,
  shell_quoting_style,
  shell_always_quoting_style,
  c_quoting_style,
  c_maybe_quoting_style,
  escape_quoting_style,
  locale_quoting_style,
  clocale_quoting_style,
  custom_quoting_style
};

/// ARG between the locale's quotation marks, with unsafe bytes escaped; the result lives
/// in slot 0 until the next call that uses that slot.
const char *quote(const char *arg);
/// As quote, in slot N.
const char *quote_n(int n, const char *arg);
/// As quote_n, for the first ARGSIZE bytes of ARG (SIZE_MAX: up to its NUL).
const char *quote_n_mem(int n, const char *arg, size_t argsize);
/// ARG rendered in style S into slot N.
char *quotearg_n_style(int n, enum quoting_style s, const char *arg);
