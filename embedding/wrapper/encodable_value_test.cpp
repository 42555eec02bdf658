#include "embedding/wrapper/encodable_value.h"

#include <any>
#include <stdexcept>
#include <string>
#include <variant>

#include "embedding/wrapper/testing/codec_test_util.h"
#include "gtest/gtest.h"

namespace flutter {
namespace {

struct RecordA {
  int field = 0;
};
struct RecordB {};

// Channel handlers put these texts into error replies, so they must not
// depend on the standard library's wording.
TEST(EncodableValue, AccessorsThrowWithFixedTexts) {
  EncodableValue text("abc");
  try {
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
  EXPECT_EQ(&ElementAt(list, 1), &list[1]);

  EXPECT_EQ(EncodableValue(int32_t{-5}).LongValue(), -5);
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
    keys.push_back(testing::DebugString(key));
  EXPECT_EQ(keys, (std::vector<std::string>{"null", "7", "\"a\"", "\"b\""}));
}

// Custom values order by their record type, so a copied map with custom keys
// still finds every key.
TEST(EncodableValue, CustomValuesCompareByRecordType) {
  CustomEncodableValue a1(RecordA{1}), a2(RecordA{2}), b(RecordB{});
  EXPECT_EQ(a1, a2);
  EXPECT_NE(a1, b);
  EXPECT_NE(a1 < b, b < a1);

  EncodableMap map{{EncodableValue(a1), EncodableValue(1)},
                   {EncodableValue(b), EncodableValue(2)},
                   {EncodableValue("k"), EncodableValue(3)}};
  EncodableMap copy = map;
  EXPECT_EQ(copy.size(), 3u);
  EXPECT_EQ(copy.at(EncodableValue(b)), EncodableValue(2));
  EXPECT_EQ(copy.at(EncodableValue(a2)), EncodableValue(1));
}

}  // namespace
}  // namespace flutter
