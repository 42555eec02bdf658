#include "embedding/wrapper/encodable_value.h"

#include <any>
#include <cstdint>
#include <limits>
#include <stdexcept>
#include <string>
#include <variant>
#include <vector>

#include "embedding/wrapper/testing/codec_test_util.h"
#include "gtest/gtest.h"

namespace flutter {
namespace {

// The field lets two records of one type differ in content, which shows that comparison looks at
// the type alone.
struct RecordA {
  int field = 0;
};
struct RecordB {};

// Channel handlers put these texts into error replies, so they must not
// depend on the standard library's wording.
TEST(EncodableValue, AccessorsThrowWithFixedTexts) {
  EncodableValue text("abc");
  try {
    // The FAIL after each call is reached only when the accessor returns instead of throwing. The
    // catch clauses name the standard base classes, so handlers that know only those also get the
    // fixed text.
    Get<bool>(text);
    FAIL() << "no exception";
  } catch (const std::bad_variant_access& e) {
    EXPECT_STREQ(e.what(), "bad variant access");
  }
  try {
    AnyCast<RecordB>(CustomEncodableValue(RecordA{}));
    FAIL() << "no exception";
  } catch (const std::bad_any_cast& e) {
    EXPECT_STREQ(e.what(), "Bad any_cast");
  }
  try {
    // The list has one element, so index 1 is the first index out of range.
    ElementAt(EncodableList{EncodableValue()}, 1);
    FAIL() << "no exception";
  } catch (const std::out_of_range& e) {
    EXPECT_STREQ(e.what(), "invalid vector subscript");
  }
  try {
    text.LongValue();
    FAIL() << "no exception";
  } catch (const std::bad_variant_access& e) {
    EXPECT_STREQ(e.what(), "bad variant access");
  }
}

TEST(EncodableValue, AccessorsReturnHeldValues) {
  EncodableValue text("abc");
  EXPECT_EQ(Get<std::string>(text), "abc");
  Get<std::string>(text) += "d";
  EXPECT_EQ(Get<std::string>(text), "abcd");

  CustomEncodableValue custom(RecordA{7});
  EXPECT_EQ(AnyCast<RecordA>(custom).field, 7);
  EXPECT_EQ(custom.TryGet<RecordB>(), nullptr);

  EncodableList list{EncodableValue(1), EncodableValue(2)};
  // Comparing addresses proves that a reference into the list comes back, not a copy of the
  // element.
  EXPECT_EQ(&ElementAt(list, 1), &list[1]);

  EXPECT_EQ(EncodableValue(int32_t{-5}).LongValue(), -5);
  // A value of 1 << 40 does not fit in 32 bits, so a result narrowed on the way would fail here.
  EXPECT_EQ(EncodableValue(int64_t{1} << 40).LongValue(), int64_t{1} << 40);
}

TEST(EncodableValue, StringLiteralIsAString) {
  EncodableValue value("x");
  EXPECT_TRUE(std::holds_alternative<std::string>(value));
  value = "y";
  EXPECT_EQ(Get<std::string>(value), "y");
}

TEST(EncodableValue, MapOrdersByAlternativeThenByValue) {
  EncodableMap map;
  map[EncodableValue("b")] = EncodableValue(1);
  map[EncodableValue("a")] = EncodableValue(2);
  map[EncodableValue(7)] = EncodableValue(3);
  map[EncodableValue()] = EncodableValue(4);
  std::vector<std::string> keys;
  for (const auto& [key, value] : map)
    keys.push_back(quillet::testing::DebugString(key));
  // The keys went in as "b", "a", 7, null. Null is the variant's first alternative, int32 comes
  // before string, and only the two strings are ordered by content.
  EXPECT_EQ(keys, (std::vector<std::string>{"null", "7", "\"a\"", "\"b\""}));
}

// Custom values order by their record type, so a copied map with custom keys
// still finds every key.
TEST(EncodableValue, CustomValuesCompareByRecordType) {
  CustomEncodableValue a1(RecordA{1}), a2(RecordA{2}), b(RecordB{});
  EXPECT_EQ(a1, a2);
  EXPECT_NE(a1, b);
  // Which record type comes first is up to std::type_info::before, so the test asks only that
  // exactly one direction holds.
  EXPECT_NE(a1 < b, b < a1);

  EncodableMap map{{EncodableValue(a1), EncodableValue(1)},
                   {EncodableValue(b), EncodableValue(2)},
                   {EncodableValue("k"), EncodableValue(3)}};
  EncodableMap copy = map;
  EXPECT_EQ(copy.size(), 3u);
  EXPECT_EQ(copy.at(EncodableValue(b)), EncodableValue(2));
  // The stored key holds field 1 and the lookup key field 2; the entry is found because both hold
  // a RecordA.
  EXPECT_EQ(copy.at(EncodableValue(a2)), EncodableValue(1));
}

// Maps need a strict weak order: no value before itself, and both "before"
// and "neither before the other" transitive, for every kind of value, NaN
// (any payload) and values nesting it included.
TEST(EncodableValue, OrderIsAStrictWeakOrder) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double inf = std::numeric_limits<double>::infinity();
  const float nan_f = std::numeric_limits<float>::quiet_NaN();
  const std::vector<EncodableValue> values = {
      EncodableValue(),
      false,
      true,
      0,
      -1,
      int64_t{0},
      0.0,
      -0.0,
      1.5,
      -inf,
      inf,
      nan,
      -nan,
      "",
      "a",
      "\xff",
      std::vector<uint8_t>{1},
      std::vector<double>{1, 3},
      std::vector<double>{nan, 4},
      std::vector<double>{0, 5},
      std::vector<double>{nan},
      std::vector<float>{nan_f, 1},
      std::vector<float>{0, 2},
      EncodableList{},
      EncodableList{nan, 1},
      EncodableList{0.0, 2},
      EncodableList{1.0},
      EncodableList{EncodableValue(EncodableList{nan})},
      EncodableMap{{nan, 1}},
      EncodableMap{{1.0, 1}},
      EncodableMap{{1.0, 2}},
      CustomEncodableValue(RecordA{}),
      CustomEncodableValue(RecordB{}),
  };
  auto equivalent = [](const EncodableValue& a, const EncodableValue& b) {
    return !(a < b) && !(b < a);
  };
  for (size_t i = 0; i < values.size(); ++i) {
    const EncodableValue& a = values[i];
    EXPECT_FALSE(a < a) << quillet::testing::DebugString(a);
    for (const EncodableValue& b : values) {
      for (const EncodableValue& c : values) {
        if (a < b && b < c) {
          EXPECT_TRUE(a < c) << quillet::testing::DebugString(a) << " < "
                             << quillet::testing::DebugString(c);
        }
        if (equivalent(a, b) && equivalent(b, c)) {
          EXPECT_TRUE(equivalent(a, c))
              << quillet::testing::DebugString(a) << " ~ "
              << quillet::testing::DebugString(c);
        }
      }
    }
  }
  EXPECT_TRUE(EncodableValue(inf) < EncodableValue(nan));
  EXPECT_TRUE(equivalent(nan, -nan));
  EXPECT_TRUE(equivalent(0.0, -0.0));
}

}  // namespace
}  // namespace flutter
