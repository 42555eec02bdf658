/*
 * Converts between bytes and hex text for test fixtures, and renders values as readable text for
 * failure messages. Both PrintTo, which GoogleTest calls, and DebugString end in Print, which
 * picks a form by the type the value holds and calls itself for the contents of lists and maps.
 */
#include "embedding/wrapper/testing/codec_test_util.h"

#include <cstdio>
#include <optional>
#include <sstream>
#include <stdexcept>

#include "base/testing/text.h"

namespace quillet {
namespace testing {
namespace {

using flutter::CustomEncodableValue;
using flutter::EncodableList;
using flutter::EncodableMap;
using flutter::EncodableValue;

template <typename T>
void PrintTypedList(const char* name, const std::vector<T>& list,
                    std::ostream* out) {
  *out << name << "[";
  // The unary plus promotes uint8_t elements to int, so a byte of 97 prints as 97 and not as the
  // character a.
  for (size_t i = 0; i < list.size(); ++i) {
    *out << (i ? ", " : "") << +list[i];
  }
  *out << "]";
}

// Suffixes and prefixes keep apart values that differ only in type: 5 is an int32, 5L an int64, 5d
// a double, and i32[5] a typed list where [5] is a plain one. Strings are quoted but not escaped,
// so a quote inside one appears as it is.
void Print(const EncodableValue& value, std::ostream* out) {
  if (value.IsNull()) {
    *out << "null";
  } else if (auto* b = std::get_if<bool>(&value)) {
    *out << (*b ? "true" : "false");
  } else if (auto* i = std::get_if<int32_t>(&value)) {
    *out << *i;
  } else if (auto* l = std::get_if<int64_t>(&value)) {
    *out << *l << "L";
  } else if (auto* d = std::get_if<double>(&value)) {
    *out << *d << "d";
  } else if (auto* s = std::get_if<std::string>(&value)) {
    *out << '"' << *s << '"';
  } else if (auto* list = std::get_if<std::vector<uint8_t>>(&value)) {
    PrintTypedList("u8", *list, out);
  } else if (auto* list = std::get_if<std::vector<int32_t>>(&value)) {
    PrintTypedList("i32", *list, out);
  } else if (auto* list = std::get_if<std::vector<int64_t>>(&value)) {
    PrintTypedList("i64", *list, out);
  } else if (auto* list = std::get_if<std::vector<double>>(&value)) {
    PrintTypedList("f64", *list, out);
  } else if (auto* list = std::get_if<std::vector<float>>(&value)) {
    PrintTypedList("f32", *list, out);
  } else if (auto* list = std::get_if<EncodableList>(&value)) {
    *out << "[";
    for (size_t i = 0; i < list->size(); ++i) {
      *out << (i ? ", " : "");
      Print((*list)[i], out);
    }
    *out << "]";
  } else if (auto* map = std::get_if<EncodableMap>(&value)) {
    *out << "{";
    bool first = true;
    // Entries print in the map's key order, not in the order they were inserted.
    for (const auto& [key, element] : *map) {
      *out << (first ? "" : ", ");
      first = false;
      Print(key, out);
      *out << ": ";
      Print(element, out);
    }
    *out << "}";
  } else if (auto* custom = std::get_if<CustomEncodableValue>(&value)) {
    *out << "custom<" << custom->type().name() << ">";
  }
}

}  // namespace

std::vector<uint8_t> FromHex(std::string_view hex) {
  // Failure is an empty optional, so a result of zero bytes still counts as valid.
  std::optional<std::vector<uint8_t>> bytes =
      ParseHex(hex, HexDigits::kAnyCase, " \n");
  // A fixture written wrong is the test's bug: fail loudly.
  if (!bytes)
    throw std::invalid_argument("not hex digit pairs: " + std::string(hex));
  return *bytes;
}

std::string ToHex(const std::vector<uint8_t>& bytes) {
  std::string hex;
  // Holds the longest piece: a space, two digits and the terminating null.
  char pair[4];
  for (size_t i = 0; i < bytes.size(); ++i) {
    // Only the first byte goes without a leading space: {1, 255} becomes "01 ff".
    std::snprintf(pair, sizeof(pair), i ? " %02x" : "%02x", bytes[i]);
    hex += pair;
  }
  return hex;
}

std::string DebugString(const EncodableValue& value) {
  std::ostringstream out;
  Print(value, &out);
  return out.str();
}

}  // namespace testing
}  // namespace quillet

namespace flutter {

// DebugString formats into a stream of its own, so flags set on `out`, such as hex, don't change
// the numbers.
void PrintTo(const EncodableValue& value, std::ostream* out) {
  *out << quillet::testing::DebugString(value);
}

}  // namespace flutter
