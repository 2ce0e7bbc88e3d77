// Compares xstrtoumax (and xstrtoul) with a straightforward model of the number syntax
// that scales with 128-bit arithmetic, for every suffix set the program passes.
#include <cctype>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "xstrtol.h"

namespace {

using u128 = unsigned __int128;
constexpr uintmax_t kMax = UINTMAX_MAX;
constexpr uintmax_t kSentinel = 0x5eed5eed5eed5eedu;

// Status holds LONGINT_* flags that can be combined, and end is an offset from the start of the
// text. Beside LONGINT_INVALID the other two are zero fillers that check does not compare.
struct Expected {
  int status;
  uintmax_t value;
  size_t end;
};

// A null set is printed as a bare null, so it can be told from the empty set, printed as "".
[[noreturn]] void fail(const char *what, const char *text, const char *set) {
  fprintf(stderr, "%s for \"%s\" with set %s%s%s\n", what, text, set ? "\"" : "",
          set ? set : "null", set ? "\"" : "");
  abort();
}

// strchr also finds the terminating NUL of the set, so without the first test the end of the text
// would count as a suffix.
bool in_set(const char *set, char c) { return c != '\0' && strchr(set, c) != nullptr; }

// VALUE times FACTOR^POWER, saturated; sets *overflow when the true product is too big.
uintmax_t scale(uintmax_t value, unsigned factor, int power, bool *overflow) {
  u128 v = value;
  for (int i = 0; i < power; i++) {
    v *= factor;
    // Testing after each step keeps v below 2^74 before the next test; eight unchecked
    // multiplications by 1024 could wrap even 128 bits. Zero never overflows, whatever the power.
    if (v > kMax) {
      *overflow = true;
      return kMax;
    }
  }
  return static_cast<uintmax_t>(v);
}

// Reads blanks, an optional plus, digits and one suffix. For "  +5k" with k in the set, j is 3,
// end becomes 4, the value 5 * 1024 = 5120 and the final end 5.
Expected model(const char *s, const char *set) {
  size_t i = 0;
  while (isspace(static_cast<unsigned char>(s[i]))) i++;
  if (s[i] == '-') return {LONGINT_INVALID, 0, 0};
  size_t j = s[i] == '+' ? i + 1 : i;

  int status = LONGINT_OK;
  uintmax_t value;
  size_t end;
  if (!isdigit(static_cast<unsigned char>(s[j]))) {
    // A suffix without digits stands for one unit, but only as the very first character: "k" gives
    // 1024, while " k" and "+k" are invalid.
    if (set == nullptr || !in_set(set, s[0])) return {LONGINT_INVALID, 0, 0};
    value = 1;
    end = 0;
  } else {
    u128 v = 0;
    bool too_big = false;
    for (; isdigit(static_cast<unsigned char>(s[j])); j++) {
      v = v * 10 + static_cast<unsigned>(s[j] - '0');
      // Pinning v to the maximum keeps the next step within 128 bits while the loop still consumes
      // the remaining digits, so end lies after the whole number.
      if (v > kMax) {
        too_big = true;
        v = kMax;
      }
    }
    if (too_big) status |= LONGINT_OVERFLOW;
    value = static_cast<uintmax_t>(v);
    end = j;
  }

  // With a null set, text after the digits is no error: "12abc" gives 12 and end 2. An empty set
  // goes on to the next line and flags it.
  if (set == nullptr || s[end] == '\0') return {status, value, end};
  if (!in_set(set, s[end])) return {status | LONGINT_INVALID_SUFFIX_CHAR, value, end};

  unsigned base = 1024;
  size_t length = 1;
  // A '0' in the set allows a second letter: "1k" and "1kiB" give 1024, "1kB" and "1kD" give 1000.
  // The suffixes b, B, c and w ignore base but still consume the extra letters.
  if (strchr(set, '0') != nullptr) {
    if (s[end + 1] == 'i' && s[end + 2] == 'B') {
      length = 3;
    } else if (s[end + 1] == 'B' || s[end + 1] == 'D') {
      base = 1000;
      length = 2;
    }
  }
  bool overflow = false;
  switch (s[end]) {
    case 'b': value = scale(value, 512, 1, &overflow); break;
    case 'B': value = scale(value, 1024, 1, &overflow); break;
    case 'c': break;
    case 'w': value = scale(value, 2, 1, &overflow); break;
    case 'k':
    case 'K': value = scale(value, base, 1, &overflow); break;
    case 'm':
    case 'M': value = scale(value, base, 2, &overflow); break;
    case 'g':
    case 'G': value = scale(value, base, 3, &overflow); break;
    case 't':
    case 'T': value = scale(value, base, 4, &overflow); break;
    case 'P': value = scale(value, base, 5, &overflow); break;
    case 'E': value = scale(value, base, 6, &overflow); break;
    case 'Z': value = scale(value, base, 7, &overflow); break;
    case 'Y': value = scale(value, base, 8, &overflow); break;
    default: return {status | LONGINT_INVALID_SUFFIX_CHAR, value, end};
  }
  if (overflow) status |= LONGINT_OVERFLOW;
  end += length;
  // Text after a valid suffix leaves the scaled value in place: "1kx" gives 1024, end 2 and the
  // suffix flag.
  if (s[end] != '\0') status |= LONGINT_INVALID_SUFFIX_CHAR;
  return {status, value, end};
}

// Tests first what must hold for any text, then compares with the model. The sentinel and the
// pointer to caller reveal whether the converter stored anything.
void check(const char *s, const char *set) {
  char caller[] = "caller";
  char *end = caller;
  uintmax_t value = kSentinel;
  const strtol_error status = xstrtoumax(s, &end, 10, &value, set);

  if (status < LONGINT_OK || status > LONGINT_INVALID) fail("undefined status", s, set);
  if (status == LONGINT_INVALID) {
    if (value != kSentinel) fail("value stored on LONGINT_INVALID", s, set);
  } else if (end < s || end > s + strlen(s)) {
    fail("end position outside the text", s, set);
  }
  if ((status & LONGINT_OVERFLOW) != 0 && value != kMax)
    fail("overflow without saturation", s, set);

  const Expected want = model(s, set);
  if (status != want.status) fail("status differs from the model", s, set);
  // On LONGINT_INVALID the end position is checked only for a negative number, where it must still
  // point at caller.
  if (status != LONGINT_INVALID) {
    if (value != want.value) fail("value differs from the model", s, set);
    if (static_cast<size_t>(end - s) != want.end)
      fail("end differs from the model", s, set);
  } else if (s[strspn(s, " \t\n\v\f\r")] == '-' && end != caller) {
    fail("end position written for a negative number", s, set);
  }

  // The twin must agree on everything.
  unsigned long ul = static_cast<unsigned long>(kSentinel);
  // Both values start from the same sentinel, so they can be compared even when neither converter
  // stores one.
  char *ul_end = caller;
  if (xstrtoul(s, &ul_end, 10, &ul, set) != status || ul != value ||
      (status != LONGINT_INVALID && ul_end != end))
    fail("xstrtoul differs from xstrtoumax", s, set);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  // The converters see C strings: what an argument can hold ends at the first NUL.
  const std::string text(reinterpret_cast<const char *>(data),
                         strnlen(reinterpret_cast<const char *>(data), size));
  // The cast lets the list deduce a single element type, which a plain nullptr among string
  // literals would prevent.
  for (const char *set : {"bkKmMGTPEZY0", "b", "", static_cast<const char *>(nullptr)})
    check(text.c_str(), set);
  return 0;
}
