// One generated input through every strategy: a regular file, a pipe and a regular file
// presumed to be a pipe must each write what a plain computation of the wanted part
// says, report no error and end at the same read position.
//
// Input layout: byte 0 chooses the mode (bit 0 lines, bit 1 from the start, bits 2-3
// how the count is read), byte 1 the pipe's write size, bytes 2-9 the count, the rest
// is the content.
#include <sanitizer/common_interface_defs.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>

#include "strategy_check.h"

namespace {

constexpr size_t header_size = 10;
// Large enough to overflow a pipe's buffer, small enough to keep runs quick.
constexpr size_t max_content = 200000;

uintmax_t units_of(std::string_view content, strategy_check::Mode mode) {
  if (!mode.lines) return content.size();
  uintmax_t n = 0;
  for (const char c : content) n += c == '\n';
  if (!mode.from_start && !content.empty() && content.back() != '\n') n++;
  return n;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  if (size < header_size) return 0;
  static strategy_check::Temp_dir dir;
  static const std::string path = dir.file("input");
  static strategy_check::Output_capture capture;
  static const bool reports_redirected = [] {
    // Standard error is captured during each run; sanitizer reports must still be seen.
    __sanitizer_set_report_fd(reinterpret_cast<void *>(static_cast<intptr_t>(dup(2))));
    return true;
  }();
  (void)reports_redirected;

  const strategy_check::Mode mode{(data[0] & 1) != 0, (data[0] & 2) != 0};
  const size_t chunk =
      strategy_check::chunk_sizes[data[1] % std::size(strategy_check::chunk_sizes)];
  uint64_t raw;
  memcpy(&raw, data + 2, sizeof raw);
  const std::string_view content(reinterpret_cast<const char *>(data) + header_size,
                                 std::min(size - header_size, max_content));

  uintmax_t count;
  switch ((data[0] >> 2) & 3) {
    case 0: count = raw & 0xff; break;
    case 1: count = raw & 0xffff; break;
    // Around the number of lines or bytes, where the edge cases are.
    case 2: {
      const uintmax_t units = units_of(content, mode);
      const int delta = static_cast<int8_t>(raw & 0xff);
      const auto magnitude = static_cast<uintmax_t>(delta < 0 ? -delta : delta);
      if (delta >= 0)
        count = units + magnitude;
      else
        count = units < magnitude ? 0 : units - magnitude;
      break;
    }
    default: count = raw; break;
  }
  // Skipping bytes of a regular file is one seek, and a seek far past the largest file
  // the file system allows is a fatal error: keep such counts within reach.
  if (!mode.lines && mode.from_start && count <= static_cast<uintmax_t>(INTMAX_MAX))
    count &= (uintmax_t{1} << 40) - 1;

  strategy_check::write_file(path, content);
  const std::string difference =
      strategy_check::compare_strategies(capture, path, content, count, mode, chunk);
  if (!difference.empty()) {
    fprintf(stderr, "%s\n", difference.c_str());
    abort();
  }
  return 0;
}
