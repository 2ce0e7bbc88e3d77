// Renders fuzzed names in the C and the C.UTF-8 locale and checks what every caller
// relies on: the length is the same whether or not it fits, a short buffer is never
// overrun and holds the start of the result, the slot functions agree with the
// renderer, and no control byte reaches the terminal.
//
// Input: byte 0 picks the locale (bit 0: C or C.UTF-8) and the style (bit 1: locale or
// clocale), byte 1 the size of the short buffer, the rest up to the first NUL is the
// name.

// The renderer is compiled into this target so that libFuzzer sees its branches; the
// copy in the library archive is then never linked in.
#include <clocale>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "quotearg.cc"

namespace {

void check(bool ok, const char *what) {
  if (!ok) {
    fprintf(stderr, "quotearg_fuzz: %s\n", what);
    abort();
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  if (size < 2) return 0;
  const char *locale = (data[0] & 1) != 0 ? "C.UTF-8" : "C";
  if (setlocale(LC_ALL, locale) == nullptr) abort();
  const quoting_style style =
      (data[0] & 2) != 0 ? clocale_quoting_style : locale_quoting_style;
  const std::string name(reinterpret_cast<const char *>(data + 2),
                         strnlen(reinterpret_cast<const char *>(data + 2), size - 2));

  const size_t len = quotearg_buffer_restyled(nullptr, 0, name.c_str(), SIZE_MAX, style,
                                              0, nullptr, nullptr, nullptr);

  // Exactly sized heap blocks: AddressSanitizer reports any byte stored past the end.
  char *full = static_cast<char *>(malloc(len + 1));
  check(full != nullptr, "out of memory");
  check(quotearg_buffer_restyled(full, len + 1, name.c_str(), SIZE_MAX, style, 0, nullptr,
                                 nullptr, nullptr) == len,
        "length differs when the result fits");
  check(full[len] == '\0' && strlen(full) == len, "result not terminated at its length");
  for (size_t i = 0; i < len; i++) {
    const auto c = static_cast<unsigned char>(full[i]);
    check(0x20 <= c && c != 0x7f, "control byte in the result");
  }

  const size_t short_size = data[1] % (len + 1);
  char *part = static_cast<char *>(malloc(short_size == 0 ? 1 : short_size));
  check(part != nullptr, "out of memory");
  check(
      quotearg_buffer_restyled(short_size == 0 ? nullptr : part, short_size, name.c_str(),
                               SIZE_MAX, style, 0, nullptr, nullptr, nullptr) == len,
      "length differs when the result does not fit");
  check(memcmp(part, full, short_size) == 0, "short buffer is not a prefix");

  check(strcmp(quotearg_n_style(static_cast<int>(data[1] % 4), style, name.c_str()),
               full) == 0,
        "slot result differs from the renderer");

  free(part);
  free(full);
  return 0;
}
