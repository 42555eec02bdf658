/*
 * Compares SplitLines and ParseHex with tables of inputs and exact results. Each loop traces the
 * name of its case, so that a failure tells which row broke.
 */
#include "base/testing/text.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace quillet {
namespace testing {
namespace {

TEST(SplitLines, EndsLinesAtLfOrCrLfWithoutAnEmptyLastLine) {
  const struct {
    const char* name;
    // A std::string, because the NUL row gives its length of 4 explicitly; a plain literal would
    // end at the NUL.
    std::string text;
    std::vector<std::string> lines;
  } cases[] = {
      {"empty", "", {}},
      {"one line without an end", "a", {"a"}},
      {"one line", "a\n", {"a"}},
      {"CR LF and LF", "a\r\nb\nc", {"a", "b", "c"}},
      {"empty lines stay", "\n\r\na\n\n", {"", "", "a", ""}},
      {"a CR inside a line stays", "a\rb\r\n", {"a\rb"}},
      {"a NUL is text", std::string("a\0b\n", 4), {std::string("a\0b", 3)}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Whole vectors are compared, so a lost or extra empty line fails: "\n\r\na\n\n" has to give
    // four lines.
    EXPECT_EQ(SplitLines(c.text), c.lines);
  }
}

TEST(ParseHex, ReadsDigitPairsAndRefusesEverythingElse) {
  using Bytes = std::vector<uint8_t>;
  const struct {
    const char* name;
    const char* hex;
    HexDigits digits;
    const char* skipped;
    // Bytes{} and nullopt are different results: the first is accepted text without digits, the
    // second a refusal.
    std::optional<Bytes> bytes;
  } cases[] = {
      {"empty", "", HexDigits::kAnyCase, "", Bytes{}},
      {"either case", "00a0FfC3", HexDigits::kAnyCase, "",
       Bytes{0x00, 0xa0, 0xff, 0xc3}},
      {"lowercase", "0aff", HexDigits::kLowercase, "", Bytes{0x0a, 0xff}},
      {"upper case where lowercase is asked", "0aFf", HexDigits::kLowercase, "",
       std::nullopt},
      {"skipped characters anywhere", " 0 c\n01 ", HexDigits::kAnyCase, " \n",
       Bytes{0x0c, 0x01}},
      {"a space that is not skipped", "0c 01", HexDigits::kAnyCase, "",
       std::nullopt},
      {"odd count", "0c0", HexDigits::kAnyCase, "", std::nullopt},
      {"not a digit", "0g", HexDigits::kAnyCase, "", std::nullopt},
      {"sign", "-1", HexDigits::kAnyCase, "", std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Skipped characters may even split a pair: " 0 c\n01 " reads as 0c01 and gives 0x0c, 0x01.
    EXPECT_EQ(ParseHex(c.hex, c.digits, c.skipped), c.bytes);
  }
}

}  // namespace
}  // namespace testing
}  // namespace quillet
