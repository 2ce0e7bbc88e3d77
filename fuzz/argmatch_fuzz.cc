// Matches fuzzed arguments against fixed word lists and a list built from the input, and
// compares argmatch with a direct reading of its rules: an exact word wins at once, else
// the first word the argument abbreviates, unless a later one means something else.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "argmatch.h"

namespace {

ptrdiff_t model(std::string_view arg, const std::vector<std::string_view> &words,
                const unsigned char *values) {
  for (size_t i = 0; i < words.size(); i++)
    if (words[i] == arg) return static_cast<ptrdiff_t>(i);
  std::vector<size_t> matches;
  for (size_t i = 0; i < words.size(); i++)
    if (words[i].starts_with(arg)) matches.push_back(i);
  if (matches.empty()) return -1;
  for (size_t k = 1; k < matches.size(); k++)
    if (values == nullptr || values[matches[k]] != values[matches[0]]) return -2;
  return static_cast<ptrdiff_t>(matches[0]);
}

void check(const std::string &arg, const std::vector<std::string_view> &words,
           const unsigned char *values) {
  std::vector<std::string> owned(words.begin(), words.end());
  std::vector<const char *> arglist;
  for (const std::string &w : owned) arglist.push_back(w.c_str());
  arglist.push_back(nullptr);

  const ptrdiff_t got =
      argmatch(arg.c_str(), arglist.data(), reinterpret_cast<const char *>(values), 1);
  const ptrdiff_t want = model(arg, words, values);
  if (got != want) {
    fprintf(stderr, "argmatch(\"%s\") = %td, expected %td; words:", arg.c_str(), got,
            want);
    for (size_t i = 0; i < words.size(); i++)
      fprintf(stderr, " \"%s\"=%d", owned[i].c_str(), values ? values[i] : -1);
    fputc('\n', stderr);
    abort();
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  // Words and arguments are C strings: everything after the first NUL is out of reach.
  const std::string input(reinterpret_cast<const char *>(data),
                          strnlen(reinterpret_cast<const char *>(data), size));
  const size_t nl = input.find('\n');
  const std::string arg = input.substr(0, nl);

  // The --follow words with their 4-byte values, exactly as the option parser passes
  // them.
  {
    const char *const follow_words[] = {"descriptor", "name", nullptr};
    const int follow_values[] = {2, 1};
    const ptrdiff_t got =
        argmatch(arg.c_str(), follow_words, reinterpret_cast<const char *>(follow_values),
                 sizeof follow_values[0]);
    const unsigned char as_bytes[] = {2, 1};
    if (got != model(arg, {"descriptor", "name"}, as_bytes)) {
      fprintf(stderr, "follow word \"%s\" gave %td\n", arg.c_str(), got);
      abort();
    }
  }

  // Synonyms side by side and apart, a word that begins an earlier longer word.
  const std::vector<std::string_view> backup = {"none",     "off", "simple",   "never",
                                                "existing", "nil", "numbered", "t"};
  const unsigned char backup_values[] = {0, 0, 1, 1, 2, 2, 3, 3};
  check(arg, backup, backup_values);
  check(arg, backup, nullptr);
  const std::vector<std::string_view> nested = {"abcd", "ab", "abx", "b", "bb"};
  const unsigned char nested_values[] = {1, 2, 1, 3, 3};
  check(arg, nested, nested_values);
  check(arg, nested, nullptr);

  // A list from the rest of the input, one word a line; a word's value is its length
  // modulo 3, so synonyms and clashes both come up.
  if (nl != std::string::npos) {
    std::vector<std::string_view> words;
    std::vector<unsigned char> values;
    std::string_view rest = std::string_view(input).substr(nl + 1);
    while (words.size() < 16) {
      const size_t end = rest.find('\n');
      words.push_back(rest.substr(0, end));
      values.push_back(static_cast<unsigned char>(words.back().size() % 3));
      if (end == std::string_view::npos) break;
      rest.remove_prefix(end + 1);
    }
    check(arg, words, values.data());
    check(arg, words, nullptr);
  }
  return 0;
}
