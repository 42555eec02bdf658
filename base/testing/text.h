// Text helpers for tests: lines of a program's output or of a file, and
// bytes written as hexadecimal digits. Standard C++ only; any thread.
#ifndef QUILLET_BASE_TESTING_TEXT_H_
#define QUILLET_BASE_TESTING_TEXT_H_

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace quillet {
namespace testing {

// The lines of `text`, split at "\n", each without its "\n" and without a
// "\r" at its end (so "\r\n" ends a line as well). Text after the last "\n"
// is a last line of its own; an empty text has no lines, and a text ending in
// "\n" has no empty last line.
std::vector<std::string> SplitLines(std::string_view text);

// Which digits ParseHex takes for 10 to 15.
enum class HexDigits {
  kAnyCase,
  kLowercase,
};

// The bytes written in `hex` as pairs of hexadecimal digits, high digit
// first; characters of `skipped` may stand anywhere and are ignored. Nullopt
// for any other character, a digit of the wrong case, or an odd number of
// digits. Empty text gives no bytes.
std::optional<std::vector<uint8_t>> ParseHex(
    std::string_view hex, HexDigits digits = HexDigits::kAnyCase,
    std::string_view skipped = std::string_view());

}  // namespace testing
}  // namespace quillet

#endif  // QUILLET_BASE_TESTING_TEXT_H_
