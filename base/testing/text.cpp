/*
 * Cuts text into lines and turns hexadecimal digits into bytes for tests. Both functions make one
 * forward pass over a view and return owned copies, so the results outlive the input.
 */
#include "base/testing/text.h"

namespace quillet {
namespace testing {
namespace {

// The value of hexadecimal digit `c`, or -1.
int HexDigitValue(char c, HexDigits digits) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (digits == HexDigits::kAnyCase && c >= 'A' && c <= 'F') {
    return c - 'A' + 10;
  }
  return -1;
}

}  // namespace

std::vector<std::string> SplitLines(std::string_view text) {
  std::vector<std::string> lines;
  while (!text.empty()) {
    const size_t end = text.find('\n');
    std::string_view line = text.substr(0, end);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    lines.emplace_back(line);
    // Without a "\n" the whole rest goes, which ends the loop; otherwise the "\n" goes too, so
    // "a\n" leaves nothing and gives one line.
    text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
  }
  return lines;
}

std::optional<std::vector<uint8_t>> ParseHex(std::string_view hex,
                                             HexDigits digits,
                                             std::string_view skipped) {
  std::vector<uint8_t> bytes;
  // The high digit waiting for its partner, or -1: "0c" stores 0, then gives 0 * 16 + 12 = 12.
  int high = -1;
  for (char c : hex) {
    // Tested before the digit value, so a digit listed in `skipped` is ignored as well.
    if (skipped.find(c) != std::string_view::npos) continue;
    const int value = HexDigitValue(c, digits);
    if (value < 0) return std::nullopt;
    if (high < 0) {
      high = value;
    } else {
      bytes.push_back(static_cast<uint8_t>(high * 16 + value));
      high = -1;
    }
  }
  if (high >= 0) return std::nullopt;
  return bytes;
}

}  // namespace testing
}  // namespace quillet
