#include "quotearg.h"

#include <cctype>
#include <cerrno>
#include <climits>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <cwchar>
#include <cwctype>

#include "c-strcasecmp.h"
#include "gettext.h"
#include "localcharset.h"
#include "xalloc.h"

static_assert(sizeof(unsigned int) * CHAR_BIT == 32,
              "the extra-bytes set is 8 words of 32 bits");

struct quoting_options {
  enum quoting_style style;
  /// QA_* bits.
  int flags;
  /// Bytes escaped with a backslash beyond the style's own rules: bit B % 32 of word B
  /// / 32.
  unsigned int quote_these_too[(UCHAR_MAX + 1) / 32];
  /// The marks of custom_quoting_style; null otherwise.
  const char *left_quote;
  const char *right_quote;
};

namespace {

// Drop NUL bytes in styles without backslash escapes. Bit 2 (omit the marks where none
// are needed) and bit 4 (split trigraphs) matter only to styles this program never
// renders, so they are accepted and ignored.
constexpr int QA_ELIDE_NULL_BYTES = 0x01;

// The record behind quote and quote_n.
struct quoting_options quote_quoting_options = {
    locale_quoting_style, 0, {0}, nullptr, nullptr};

struct slotvec {
  size_t size;
  char *val;
};

// Slot 0 starts in static storage so that the common short message costs no allocation.
char slot0[256];
struct slotvec slotvec0 = {sizeof slot0, slot0};
struct slotvec *slotvec = &slotvec0;
unsigned int nslots = 1;

struct quoting_options quoting_options_from_style(enum quoting_style style) {
  struct quoting_options o = {literal_quoting_style, 0, {0}, nullptr, nullptr};
  // A custom style needs marks, which a bare style value cannot supply.
  if (style == custom_quoting_style) abort();
  o.style = style;
  return o;
}

// One quotation mark: the catalog's translation of MSGID ("`" opens, "'" closes) if it
// has one, else the typographic marks of UTF-8 or GB18030, else a plain ASCII mark. Not
// cached: the locale or catalog may change between calls.
const char *gettext_quote(const char *msgid, enum quoting_style s) {
  const char *translation = _(msgid);
  if (translation != msgid) return translation;

  const bool opening = msgid[0] == '`';
  const char *locale_code = locale_charset();
  if (c_strcasecmp(locale_code, "UTF-8") == 0) {
    return opening ? "\xe2\x80\x98" : "\xe2\x80\x99";
  }
  if (c_strcasecmp(locale_code, "GB18030") == 0) return opening ? "\xa1\xae" : "\xa1\xaf";
  return s == clocale_quoting_style ? "\"" : "'";
}

// The letter of the backslash escape for the control characters that have one, else 0.
char escape_letter(unsigned char c) {
  switch (c) {
    case '\a': return 'a';
    case '\b': return 'b';
    case '\f': return 'f';
    case '\n': return 'n';
    case '\r': return 'r';
    case '\t': return 't';
    case '\v': return 'v';
    default: return 0;
  }
}

char *quotearg_n_options(int n, const char *arg, size_t argsize,
                         const struct quoting_options *options) {
  // Callers pass errno and a quoted name to one error call; evaluation order must not
  // matter, so whatever the rendering does to errno is undone.
  const int saved_errno = errno;
  if (n < 0) abort();

  const auto index = static_cast<unsigned int>(n);
  struct slotvec *sv = slotvec;
  if (nslots <= index) {
    const size_t new_nslots = static_cast<size_t>(index) + 1;
    if (SIZE_MAX / sizeof *sv < new_nslots) xalloc_die();
    if (sv == &slotvec0) {
      sv = static_cast<struct slotvec *>(xnmalloc(new_nslots, sizeof *sv));
      sv[0] = slotvec0;
    } else {
      sv = static_cast<struct slotvec *>(xrealloc(sv, new_nslots * sizeof *sv));
    }
    memset(sv + nslots, 0, (new_nslots - nslots) * sizeof *sv);
    slotvec = sv;
    nslots = static_cast<unsigned int>(new_nslots);
  }

  size_t size = sv[index].size;
  char *val = sv[index].val;
  const int flags = options->flags | QA_ELIDE_NULL_BYTES;
  const size_t qsize = quotearg_buffer_restyled(
      val, size, arg, argsize, options->style, flags, options->quote_these_too,
      options->left_quote, options->right_quote);
  if (size <= qsize) {
    sv[index].size = size = qsize + 1;
    if (val != slot0) free(val);
    sv[index].val = val = xcharalloc(size);
    quotearg_buffer_restyled(val, size, arg, argsize, options->style, flags,
                             options->quote_these_too, options->left_quote,
                             options->right_quote);
  }

  errno = saved_errno;
  return val;
}

}  // namespace

size_t quotearg_buffer_restyled(char *buffer, size_t buffersize, const char *arg,
                                size_t argsize, enum quoting_style quoting_style,
                                int flags, const unsigned int *quote_these_too,
                                const char *left_quote, const char *right_quote) {
  // Every byte is counted, stored or not, so that a short buffer (or none) still yields
  // the length to allocate.
  size_t len = 0;
  auto store = [&](unsigned char c) {
    if (len < buffersize) buffer[len] = static_cast<char>(c);
    len++;
  };
  auto store_octal = [&](unsigned char c) {
    store('\\');
    store(static_cast<unsigned char>('0' + (c >> 6)));
    store(static_cast<unsigned char>('0' + ((c >> 3) & 7)));
    store(static_cast<unsigned char>('0' + (c & 7)));
  };
  auto byte_at = [arg](size_t i) { return static_cast<unsigned char>(arg[i]); };

  const char *quote_string = nullptr;
  size_t quote_string_len = 0;
  bool backslash_escapes = false;
  const bool unibyte_locale = MB_CUR_MAX == 1;

  switch (quoting_style) {
    case locale_quoting_style:
    case clocale_quoting_style:
      left_quote = gettext_quote("`", quoting_style);
      right_quote = gettext_quote("'", quoting_style);
      for (const char *q = left_quote; *q != '\0'; q++)
        store(static_cast<unsigned char>(*q));
      backslash_escapes = true;
      quote_string = right_quote;
      quote_string_len = strlen(quote_string);
      break;
    case literal_quoting_style: break;
    default:
      // The shell, C, escape and custom styles (and values outside the enumeration) have
      // no caller in this program; refusing them is safer than an unchecked rendering.
      abort();
  }

  for (size_t i = 0; argsize == SIZE_MAX ? arg[i] != '\0' : i < argsize; i++) {
    const unsigned char c = byte_at(i);

    if (!backslash_escapes) {
      if (c == '\0' && (flags & QA_ELIDE_NULL_BYTES) != 0) continue;
      store(c);
      continue;
    }

    // The closing mark inside the string gets a backslash, so the reader can tell where
    // the quoted text really ends.
    bool is_right_quote = false;
    if (quote_string_len != 0) {
      if (argsize == SIZE_MAX && 1 < quote_string_len) argsize = strlen(arg);
      if (quote_string_len <= argsize - i &&
          memcmp(arg + i, quote_string, quote_string_len) == 0) {
        is_right_quote = true;
      }
    }

    if (const char letter = escape_letter(c); letter != 0) {
      store('\\');
      store(static_cast<unsigned char>(letter));
      continue;
    }
    if (c == '\\') {
      store('\\');
      store('\\');
      continue;
    }

    if (c < 0x20 || 0x7f <= c || c == '@') {
      // A byte that may be unprintable or the start of a multibyte character: find the
      // whole character (or invalid sequence) and whether the locale can print it.
      size_t m;
      bool printable;
      if (unibyte_locale) {
        m = 1;
        printable = isprint(c) != 0;
      } else {
        if (argsize == SIZE_MAX) argsize = strlen(arg);
        mbstate_t mbstate;
        memset(&mbstate, 0, sizeof mbstate);
        m = 0;
        printable = true;
        do {
          wchar_t w;
          const size_t bytes = mbrtowc(&w, arg + i + m, argsize - (i + m), &mbstate);
          if (bytes == 0 || bytes == static_cast<size_t>(-1)) {
            // An invalid byte, or a NUL inside a string with an explicit size.
            printable = false;
            if (m == 0) m = 1;
            break;
          }
          if (bytes == static_cast<size_t>(-2)) {
            // A character cut off by the end of the string.
            printable = false;
            while (i + m < argsize && arg[i + m] != '\0') m++;
            break;
          }
          if (!iswprint(static_cast<wint_t>(w))) printable = false;
          m += bytes;
        } while (!mbsinit(&mbstate));
      }

      if (!printable) {
        for (size_t k = 0; k < m; k++) store_octal(byte_at(i + k));
        i += m - 1;
        continue;
      }
      if (1 < m) {
        if (is_right_quote) store('\\');
        for (size_t k = 0; k < m; k++) store(byte_at(i + k));
        i += m - 1;
        continue;
      }
    }

    if ((quote_these_too != nullptr &&
         ((quote_these_too[c / 32] >> (c % 32)) & 1) != 0) ||
        is_right_quote) {
      store('\\');
    }
    store(c);
  }

  if (quote_string != nullptr) {
    for (const char *q = quote_string; *q != '\0'; q++)
      store(static_cast<unsigned char>(*q));
  }
  if (len < buffersize) buffer[len] = '\0';
  return len;
}

unsigned int quotearg_nslots() { return nslots; }

size_t quotearg_slot_size(int n) {
  if (n < 0 || nslots <= static_cast<unsigned int>(n)) return 0;
  return slotvec[n].size;
}

const char *quote_n_mem(int n, const char *arg, size_t argsize) {
  return quotearg_n_options(n, arg, argsize, &quote_quoting_options);
}

const char *quote_n(int n, const char *arg) { return quote_n_mem(n, arg, SIZE_MAX); }

const char *quote(const char *arg) { return quote_n(0, arg); }

char *quotearg_n_style(int n, enum quoting_style s, const char *arg) {
  const struct quoting_options options = quoting_options_from_style(s);
  return quotearg_n_options(n, arg, SIZE_MAX, &options);
}
