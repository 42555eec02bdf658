// Helpers for tests of channel messages: message bytes written as hex text,
// and readable printing of EncodableValue in test failures.
#ifndef QUILLET_EMBEDDING_WRAPPER_TESTING_CODEC_TEST_UTIL_H_
#define QUILLET_EMBEDDING_WRAPPER_TESTING_CODEC_TEST_UTIL_H_

#include <cstdint>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "embedding/wrapper/encodable_value.h"

namespace flutter {

// Lets GoogleTest print values in failure messages, e.g. ["a", null, 5].
// In the value's own namespace, where GoogleTest looks for it.
void PrintTo(const EncodableValue& value, std::ostream* out);

}  // namespace flutter

namespace quillet {
namespace testing {

// The bytes written in `hex` as pairs of hex digits of either case; spaces
// and line ends are skipped. Throws std::invalid_argument on anything else.
std::vector<uint8_t> FromHex(std::string_view hex);
// Lowercase hex digit pairs separated by spaces.
std::string ToHex(const std::vector<uint8_t>& bytes);

std::string DebugString(const flutter::EncodableValue& value);

}  // namespace testing
}  // namespace quillet

#endif  // QUILLET_EMBEDDING_WRAPPER_TESTING_CODEC_TEST_UTIL_H_
