#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "embedding/wrapper/byte_buffer_streams.h"
#include "embedding/wrapper/encodable_value.h"
#include "embedding/wrapper/standard_codec_serializer.h"
#include "embedding/wrapper/standard_message_codec.h"
#include "embedding/wrapper/testing/codec_test_util.h"
#include "gmock/gmock.h"
#include "gtest/gtest.h"

namespace flutter {
namespace {

using ::quillet::testing::FromHex;
using ::quillet::testing::ToHex;
using ::testing::HasSubstr;
using ::testing::internal::CaptureStderr;
using ::testing::internal::GetCapturedStderr;

constexpr char kInvalidRead[] = "Invalid read in StandardCodecByteStreamReader";

const StandardMessageCodec& Codec() {
  return StandardMessageCodec::GetInstance();
}

std::vector<uint8_t> Encode(const EncodableValue& value) {
  return *Codec().EncodeMessage(value);
}

EncodableValue Decode(const std::vector<uint8_t>& bytes) {
  return *Codec().DecodeMessage(bytes);
}

// Decodes with the standard error stream captured into `errors`.
EncodableValue DecodeQuietly(const std::vector<uint8_t>& bytes,
                             std::string* errors) {
  CaptureStderr();
  EncodableValue value = Decode(bytes);
  *errors = GetCapturedStderr();
  return value;
}

struct GoldenCase {
  const char* name;
  EncodableValue value;
  const char* hex;
};

// Each value encodes to exactly these bytes and decodes back from them.
TEST(StandardCodec, GoldenBytes) {
  const GoldenCase cases[] = {
      {"null", EncodableValue(), "00"},
      {"true", EncodableValue(true), "01"},
      {"false", EncodableValue(false), "02"},
      {"int32", EncodableValue(int32_t{-2}), "03 fe ff ff ff"},
      {"int64", EncodableValue(int64_t{1} << 40), "04 00 00 00 00 00 01 00 00"},
      {"double padded from the message start", EncodableValue(1.5),
       "06 00 00 00 00 00 00 00  00 00 00 00 00 00 f8 3f"},
      {"string", EncodableValue("a"), "07 01 61"},
      {"empty string", EncodableValue(""), "07 00"},
      {"utf-8 string", EncodableValue("\xc3\xa9"), "07 02 c3 a9"},
      {"list", EncodableValue(EncodableList{"a", EncodableValue(), true}),
       "0c 03 07 01 61 00 01"},
      {"double inside a list",
       EncodableValue(EncodableList{EncodableValue(), 1.5}),
       "0c 02 00 06 00 00 00 00  00 00 00 00 00 00 f8 3f"},
      {"uint8 list", EncodableValue(std::vector<uint8_t>{1, 2, 255}),
       "08 03 01 02 ff"},
      {"int32 list", EncodableValue(std::vector<int32_t>{1, -1}),
       "09 02 00 00 01 00 00 00 ff ff ff ff"},
      {"int64 list", EncodableValue(std::vector<int64_t>{1}),
       "0a 01 00 00 00 00 00 00  01 00 00 00 00 00 00 00"},
      {"float32 list", EncodableValue(std::vector<float>{1.0f}),
       "0e 01 00 00 00 00 80 3f"},
      {"float64 list nested in a list",
       EncodableValue(
           EncodableList{"x", EncodableValue(std::vector<double>{0.5})}),
       "0c 02 07 01 78 0b 01 00  00 00 00 00 00 00 e0 3f"},
      {"empty typed list is still padded",
       EncodableValue(EncodableList{EncodableValue(std::vector<double>{})}),
       "0c 01 0b 00 00 00 00 00"},
      {"map in key order",
       EncodableValue(EncodableMap{{"a", EncodableValue()}, {1, true}}),
       "0d 02 03 01 00 00 00 01 07 01 61 00"},
      {"empty map", EncodableValue(EncodableMap{}), "0d 00"},
  };
  for (const GoldenCase& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<uint8_t> bytes = FromHex(c.hex);
    EXPECT_EQ(ToHex(Encode(c.value)), ToHex(bytes));
    // The encoder reserves what the codec's last message took: the same
    // value again fits one buffer, never grown.
    EXPECT_EQ(Codec().EncodeMessage(c.value)->capacity(), bytes.size());
    std::string errors;
    EXPECT_EQ(DecodeQuietly(bytes, &errors), c.value);
    EXPECT_EQ(errors, "");
  }
}

// Sizes up to 253 take one byte, up to 65535 three, above that five.
TEST(StandardCodec, SizeForms) {
  const struct {
    size_t size;
    const char* header;
  } cases[] = {
      {253, "07 fd"},
      {254, "07 fe fe 00"},
      {65535, "07 fe ff ff"},
      {65536, "07 ff 00 00 01 00"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.size);
    EncodableValue value(std::string(c.size, 'x'));
    std::vector<uint8_t> bytes = Encode(value);
    std::vector<uint8_t> header = FromHex(c.header);
    ASSERT_EQ(bytes.size(), header.size() + c.size);
    EXPECT_EQ(ToHex(std::vector<uint8_t>(bytes.begin(),
                                         bytes.begin() + header.size())),
              ToHex(header));
    EXPECT_EQ(Decode(bytes), value);
  }
  // A reader takes the longer forms for small sizes too.
  EXPECT_EQ(Decode(FromHex("07 fe 01 00 61")), EncodableValue("a"));
  EXPECT_EQ(Decode(FromHex("07 ff 01 00 00 00 61")), EncodableValue("a"));
}

TEST(StandardCodec, IntegersOfBothWidthsReadAsLong) {
  EXPECT_EQ(Decode(FromHex("03 05 00 00 00")).LongValue(), 5);
  EXPECT_EQ(Decode(FromHex("04 05 00 00 00 00 00 00 00")).LongValue(), 5);
}

TEST(StandardCodec, EmptyMessageIsNullAndTrailingBytesAreIgnored) {
  EXPECT_TRUE(Decode({}).IsNull());
  EXPECT_EQ(Decode(FromHex("01 07 01 61")), EncodableValue(true));
}

TEST(StandardCodec, UnknownTypeDecodesAsNullWithALine) {
  for (const char* hex : {"05", "83"}) {
    SCOPED_TRACE(hex);
    std::string errors;
    EXPECT_TRUE(DecodeQuietly(FromHex(hex), &errors).IsNull());
    EXPECT_EQ(errors, std::string("Unknown type in StandardCodecSerializer::"
                                  "ReadValueOfType: ") +
                          std::to_string(FromHex(hex)[0]) + "\n");
  }
}

struct SomeRecord {};

TEST(StandardCodec, CustomValueWithoutExtensionIsWrittenAsNull) {
  CaptureStderr();
  std::vector<uint8_t> bytes = Encode(EncodableValue(
      EncodableList{EncodableValue(CustomEncodableValue(SomeRecord{})), 1}));
  std::string errors = GetCapturedStderr();
  EXPECT_EQ(ToHex(bytes), "0c 02 00 03 01 00 00 00");
  EXPECT_EQ(errors,
            "Unhandled custom type in StandardCodecSerializer::WriteValue. "
            "Custom types require codec extensions.\n");
}

// A truncated message decodes as far as it goes: the value cut off reads
// as null (or empty), with the invalid-read line.
TEST(StandardCodec, TruncatedMessagesDecodeAsFarAsTheyGo) {
  const struct {
    const char* name;
    const char* hex;
    EncodableValue expected;
  } cases[] = {
      {"missing list element", "0c 02 00",
       EncodableList{EncodableValue(), EncodableValue()}},
      {"short int32", "03 01 00", EncodableValue(int32_t{0})},
      {"short string", "0c 01 07 05 61 62", EncodableList{""}},
      {"missing size", "07", EncodableValue("")},
      {"missing padding", "0c 01 06 00", EncodableList{0.0}},
      {"missing map value", "0d 01 07 01 61",
       EncodableMap{{"a", EncodableValue()}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::string errors;
    EXPECT_EQ(DecodeQuietly(FromHex(c.hex), &errors), c.expected);
    EXPECT_THAT(errors, HasSubstr(kInvalidRead));
  }
}

// A size that claims more than the message holds never makes the decoder
// allocate or loop by the claim: the claimed value comes out empty, and a
// list or map takes no elements after the first read past the end.
TEST(StandardCodec, OverlongSizeClaimsAreBoundedByTheMessage) {
  const struct {
    const char* name;
    const char* hex;
    EncodableValue expected;
  } cases[] = {
      {"string", "07 ff ff ff ff ff 61 62", EncodableValue("")},
      {"uint8 list", "08 ff ff ff ff ff 01",
       EncodableValue(std::vector<uint8_t>{})},
      {"int32 list", "09 ff ff ff ff ff 00 00 01 00 00 00",
       EncodableValue(std::vector<int32_t>{})},
      {"int64 list", "0a ff ff ff ff ff 00 00",
       EncodableValue(std::vector<int64_t>{})},
      {"float64 list", "0b ff ff ff ff ff 00 00",
       EncodableValue(std::vector<double>{})},
      {"float32 list", "0e ff ff ff ff ff 00 00",
       EncodableValue(std::vector<float>{})},
      // Claims the message holds in bytes but not in elements: two elements
      // where one is left.
      {"int32 list, two claimed, one there", "09 02 00 00 01 00 00 00",
       EncodableValue(std::vector<int32_t>{})},
      {"int64 list, two claimed, one there",
       "0a 02 00 00 00 00 00 00 01 00 00 00 00 00 00 00",
       EncodableValue(std::vector<int64_t>{})},
      {"float64 list, two claimed, one there",
       "0b 02 00 00 00 00 00 00 00 00 00 00 00 00 f0 3f",
       EncodableValue(std::vector<double>{})},
      {"float32 list, two claimed, one there", "0e 02 00 00 00 00 80 3f",
       EncodableValue(std::vector<float>{})},
      {"list", "0c ff ff ff ff ff 01", EncodableList{true, EncodableValue()}},
      {"map", "0d ff ff ff ff ff 01 02",
       EncodableMap{{true, false}, {EncodableValue(), EncodableValue()}}},
      {"string in a list, then more", "0c 02 07 fe ff ff 61 01",
       EncodableList{""}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::string errors;
    EXPECT_EQ(DecodeQuietly(FromHex(c.hex), &errors), c.expected);
    EXPECT_THAT(errors, HasSubstr(kInvalidRead));
  }
}

// Every level claims four billion elements: once the bytes run out, no
// level reads on.
TEST(StandardCodec, NestedOverlongClaimsStopTogether) {
  std::vector<uint8_t> bytes;
  for (int level = 0; level < 100; ++level) {
    for (uint8_t byte : FromHex("0c ff ff ff ff ff")) bytes.push_back(byte);
  }
  std::string errors;
  EncodableValue value = DecodeQuietly(bytes, &errors);
  int depth = 0;
  for (const EncodableValue* v = &value;
       auto* list = std::get_if<EncodableList>(v); v = &list->front()) {
    ASSERT_EQ(list->size(), 1u);
    ++depth;
  }
  EXPECT_EQ(depth, 100);
  EXPECT_EQ(errors, std::string(kInvalidRead) + "\n");
}

// Found while profiling the codec fuzz target: every list reserved room for
// as many elements as bytes were left, so lists nested in one another, each
// claiming four billion elements around one long string, reserved the
// message's length over again at every level (here some 100 MB for a 20 kB
// message; on Windows that much is committed at once). What lists reserve
// ahead of reading is now bounded by the message's length in all.
TEST(StandardCodec, NestedOverlongClaimsReserveNoMoreThanTheMessage) {
  std::vector<uint8_t> bytes;
  for (int level = 0; level < 100; ++level) {
    for (uint8_t byte : FromHex("0c ff ff ff ff ff")) bytes.push_back(byte);
  }
  for (uint8_t byte : FromHex("07 fe 20 4e")) bytes.push_back(byte);
  bytes.resize(bytes.size() + 20000, 'a');
  // Read without copying the value, which would shed what it reserved.
  ByteBufferStreamReader reader(bytes.data(), bytes.size());
  CaptureStderr();
  const EncodableValue value =
      StandardCodecSerializer::GetInstance().ReadValue(&reader);
  GetCapturedStderr();
  size_t reserved = 0;
  const EncodableValue* v = &value;
  while (auto* list = std::get_if<EncodableList>(v)) {
    reserved += list->capacity();
    ASSERT_FALSE(list->empty());
    v = &list->front();
  }
  EXPECT_EQ(std::get<std::string>(*v).size(), 20000u);
  // The message's length, and the ordinary growth of lists that took
  // elements beyond what they reserved.
  EXPECT_LE(reserved, 2 * bytes.size());
}

std::vector<uint8_t> NestedLists(size_t depth) {
  std::vector<uint8_t> bytes;
  for (size_t i = 0; i < depth; ++i) {
    bytes.push_back(0x0c);
    bytes.push_back(0x01);
  }
  bytes.push_back(0x00);
  return bytes;
}

// `depth` lists, each holding the next, the innermost empty.
std::vector<uint8_t> NestedEmptyLists(size_t depth) {
  std::vector<uint8_t> bytes = NestedLists(depth - 1);
  bytes.back() = 0x0c;  // the innermost null becomes an empty list
  bytes.push_back(0x00);
  return bytes;
}

size_t ListDepth(const EncodableValue& value) {
  size_t depth = 0;
  for (const EncodableValue* v = &value;
       auto* list = std::get_if<EncodableList>(v); v = &list->front()) {
    ++depth;
    if (list->empty()) break;
  }
  return depth;
}

TEST(StandardCodec, NestingIsLimited) {
  const size_t limit = StandardCodecSerializer::kMaxNestingDepth;
  std::string errors;
  // The deepest value that decodes: limit - 1 lists around a null.
  EncodableValue value = DecodeQuietly(NestedLists(limit - 1), &errors);
  EXPECT_EQ(ListDepth(value), limit - 1);
  EXPECT_EQ(errors, "");

  // Deeper messages are cut at the limit, without running out of stack:
  // the list at the limit comes back empty.
  for (size_t depth : {limit, size_t{1000}, size_t{200000}}) {
    SCOPED_TRACE(depth);
    value = DecodeQuietly(NestedLists(depth), &errors);
    EXPECT_EQ(ListDepth(value), limit);
    EXPECT_EQ(Encode(value), NestedEmptyLists(limit));
    EXPECT_EQ(errors,
              "Values nested too deeply in StandardCodecSerializer::"
              "ReadValue\n");
  }
}

// Found by the codec fuzz target (maps nested as keys past the limit): the
// list or map at the limit kept a null read one level too deep, so the
// decoded value's own encoding was cut there when read again, losing what
// was written after it (here the entry whose key, read first, sorts after
// the deep one). A value cut at the limit now encodes to a message that
// decodes to it again, without a word on the standard error stream.
TEST(StandardCodec, ValueCutAtTheLimitDecodesAgainToItself) {
  const size_t limit = StandardCodecSerializer::kMaxNestingDepth;
  // {{}: true, <lists to one past the limit>: null}
  std::vector<uint8_t> entry_after_deep_key = FromHex("0d 02 0d 00 01");
  const std::vector<uint8_t> deep_key = NestedLists(limit - 1);
  entry_after_deep_key.insert(entry_after_deep_key.end(), deep_key.begin(),
                              deep_key.end());
  entry_after_deep_key.push_back(0x00);
  // A map at the limit, nested in lists.
  std::vector<uint8_t> map_at_limit = NestedLists(limit - 1);
  map_at_limit.pop_back();
  for (uint8_t byte : FromHex("0d 01 01 02")) map_at_limit.push_back(byte);

  const struct {
    const char* name;
    std::vector<uint8_t> bytes;
    size_t entries;  // of the outer map, when it is one
  } cases[] = {
      {"lists one past the limit", NestedLists(limit), 0},
      {"a key one past the limit", entry_after_deep_key, 2},
      {"a map at the limit", map_at_limit, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::string errors;
    const EncodableValue value = DecodeQuietly(c.bytes, &errors);
    EXPECT_THAT(errors, HasSubstr("nested too deeply"));
    if (c.entries > 0) {
      EXPECT_EQ(std::get<EncodableMap>(value).size(), c.entries);
    }
    const EncodableValue again = DecodeQuietly(Encode(value), &errors);
    EXPECT_EQ(errors, "");
    EXPECT_EQ(again, value);
  }
}

// Found by the codec fuzz target: a map whose keys are lists nested to the
// limit. Comparing two such keys took time that doubled with every level
// (38 s for keys 26 levels deep, on a native sanitizer build); it now
// takes one pass over them.
TEST(StandardCodec, MapKeysNestedToTheLimitDecode) {
  // The map, the lists of a key and the value at their bottom.
  const size_t depth = StandardCodecSerializer::kMaxNestingDepth - 2;
  const std::vector<uint8_t> key = NestedLists(depth);  // around null
  std::vector<uint8_t> other_key = key;
  other_key.back() = 0x01;  // around true
  const struct {
    const char* name;
    const std::vector<uint8_t>& second_key;
    size_t entries;
  } cases[] = {
      {"the same key twice", key, 1},
      {"keys that differ at the bottom", other_key, 2},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<uint8_t> bytes = FromHex("0d 02");
    bytes.insert(bytes.end(), key.begin(), key.end());
    bytes.push_back(0x01);
    bytes.insert(bytes.end(), c.second_key.begin(), c.second_key.end());
    bytes.push_back(0x02);
    std::string errors;
    const EncodableValue value = DecodeQuietly(bytes, &errors);
    EXPECT_EQ(errors, "");
    const auto& map = std::get<EncodableMap>(value);
    EXPECT_EQ(map.size(), c.entries);
    EXPECT_EQ(map.at(Decode(c.second_key)), EncodableValue(false));
    EXPECT_EQ(Decode(Encode(value)), value);
  }
}

// Found by the codec fuzz target: float64 lists holding NaN as map keys.
// NaN compared neither less nor greater than any number, so these keys
// ordered in a cycle ([0, 5] < [1, 3] < [NaN, 4] < [0, 5]), the map's
// behaviour was undefined, and the decoded map encoded differently each
// time. NaN now orders after every number.
TEST(StandardCodec, MapKeysHoldingNaNKeepOneOrder) {
  // {[1, 3]: true, [NaN, 4]: true, [0, 5]: true}
  const std::vector<uint8_t> bytes = FromHex(
      "0d 03 0b 02 00 00 00 00  00 00 00 00 00 00 f0 3f"
      "00 00 00 00 00 00 08 40  01 0b 02 00 00 00 00 00"
      "00 00 00 00 00 00 f8 7f  00 00 00 00 00 00 10 40"
      "01 0b 02 00 00 00 00 00  00 00 00 00 00 00 00 00"
      "00 00 00 00 00 00 14 40  01");
  const EncodableValue value = Decode(bytes);
  const auto& map = std::get<EncodableMap>(value);
  std::vector<std::vector<double>> keys;
  for (const auto& [key, element] : map) {
    keys.push_back(std::get<std::vector<double>>(key));
  }
  ASSERT_EQ(keys.size(), 3u);
  EXPECT_EQ(keys[0], (std::vector<double>{0, 5}));
  EXPECT_EQ(keys[1], (std::vector<double>{1, 3}));
  EXPECT_TRUE(std::isnan(keys[2][0]));
  EXPECT_EQ(keys[2][1], 4);
  const std::vector<uint8_t> encoded = Encode(value);
  EXPECT_EQ(ToHex(Encode(Decode(encoded))), ToHex(encoded));
}

// Damaged and cut-off messages must decode to something, never crash or
// hang.
TEST(StandardCodec, DamagedMessagesDecodeSafely) {
  EncodableValue value(EncodableList{
      "name",
      EncodableMap{{"k", std::vector<double>{1.0, 2.0}},
                   {1, EncodableList{int64_t{5}, std::vector<int32_t>{3}}}},
      std::vector<float>{0.5f}, std::vector<uint8_t>{1, 2}});
  std::vector<uint8_t> golden = Encode(value);
  CaptureStderr();
  for (size_t cut = 0; cut < golden.size(); ++cut) {
    Decode(std::vector<uint8_t>(golden.begin(), golden.begin() + cut));
  }
  for (size_t i = 0; i < golden.size(); ++i) {
    for (uint8_t damage : {0x00, 0x0c, 0x0d, 0x7f, 0xfe, 0xff}) {
      std::vector<uint8_t> bytes = golden;
      bytes[i] = damage;
      Decode(bytes);
    }
  }
  GetCapturedStderr();
  EXPECT_EQ(Decode(golden), value);
}

// Alignment counts from the start of the whole message, whatever the
// writer or reader is asked to align to.
TEST(ByteBufferStreams, AlignmentCountsFromTheMessageStart) {
  std::vector<uint8_t> buffer;
  ByteBufferStreamWriter writer(&buffer);
  writer.WriteByte(1);
  writer.WriteAlignment(4);
  writer.WriteInt32(2);
  writer.WriteAlignment(8);
  writer.WriteAlignment(8);
  writer.WriteByte(3);
  EXPECT_EQ(ToHex(buffer), "01 00 00 00 02 00 00 00 03");

  ByteBufferStreamReader reader(buffer.data(), buffer.size());
  EXPECT_EQ(reader.ReadByte(), 1);
  reader.ReadAlignment(4);
  EXPECT_EQ(reader.ReadInt32(), 2);
  reader.ReadAlignment(8);
  EXPECT_EQ(reader.ReadByte(), 3);
  EXPECT_FALSE(reader.exhausted());
  CaptureStderr();
  EXPECT_EQ(reader.ReadByte(), 0);
  EXPECT_EQ(GetCapturedStderr(), std::string(kInvalidRead) + "\n");
  EXPECT_TRUE(reader.exhausted());
}

}  // namespace
}  // namespace flutter
