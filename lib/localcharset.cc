#include "localcharset.h"

#include <fcntl.h>
#include <langinfo.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

// The alias table: pairs of NUL-terminated strings (alias, canonical name) in file order,
// ended by an empty string. Null until first use; loaded once and kept for the process.
const char *charset_aliases;

// Reads the table from DIR/charset.alias. Every failure yields the empty table: a
// missing or damaged alias file must never stop a diagnostic from being written, so
// nothing here is reported. malloc rather than xmalloc for the same reason.
const char *read_charset_aliases() {
  const char *dir = getenv("CHARSETALIASDIR");
  if (dir == nullptr || dir[0] == '\0') dir = "/usr/local/lib";

  static constexpr char base[] = "charset.alias";
  const size_t dir_len = strlen(dir);
  const bool add_slash = dir_len != 0 && dir[dir_len - 1] != '/';
  auto *file_name = static_cast<char *>(malloc(dir_len + add_slash + sizeof base));
  if (file_name == nullptr) return "";
  memcpy(file_name, dir, dir_len);
  if (add_slash) file_name[dir_len] = '/';
  memcpy(file_name + dir_len + add_slash, base, sizeof base);

  const int fd = open(file_name, O_RDONLY);
  free(file_name);
  if (fd < 0) return "";
  FILE *fp = fdopen(fd, "r");
  if (fp == nullptr) {
    close(fd);
    return "";
  }

  char *res_ptr = nullptr;
  size_t res_size = 0;
  for (;;) {
    int c = getc(fp);
    if (c == EOF) break;
    if (c == '\n' || c == ' ' || c == '\t') continue;
    if (c == '#') {
      do c = getc(fp);
      while (c != EOF && c != '\n');
      if (c == EOF) break;
      continue;
    }
    ungetc(c, fp);
    char buf1[50 + 1];
    char buf2[50 + 1];
    if (fscanf(fp, "%50s %50s", buf1, buf2) < 2) break;
    const size_t l1 = strlen(buf1);
    const size_t l2 = strlen(buf2);
    const size_t new_size = res_size + l1 + 1 + l2 + 1;
    // One byte more than the pairs for the terminating empty string.
    auto *grown = static_cast<char *>(realloc(res_ptr, new_size + 1));
    if (grown == nullptr) {
      free(res_ptr);
      res_ptr = nullptr;
      res_size = 0;
      break;
    }
    res_ptr = grown;
    memcpy(res_ptr + res_size, buf1, l1 + 1);
    memcpy(res_ptr + res_size + l1 + 1, buf2, l2 + 1);
    res_size = new_size;
  }
  fclose(fp);

  if (res_size == 0) {
    free(res_ptr);
    return "";
  }
  res_ptr[res_size] = '\0';
  return res_ptr;
}

const char *get_charset_aliases() {
  if (charset_aliases == nullptr) charset_aliases = read_charset_aliases();
  return charset_aliases;
}

}  // namespace

const char *locale_charset() {
  const char *codeset = nl_langinfo(CODESET);
  if (codeset == nullptr) codeset = "";

  for (const char *alias = get_charset_aliases(); *alias != '\0';) {
    const char *canonical = alias + strlen(alias) + 1;
    if (strcmp(codeset, alias) == 0 || (alias[0] == '*' && alias[1] == '\0')) {
      codeset = canonical;
      break;
    }
    alias = canonical + strlen(canonical) + 1;
  }

  // Some systems answer with an empty name in the C locale.
  if (codeset[0] == '\0') codeset = "ASCII";
  return codeset;
}
