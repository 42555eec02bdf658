/*
 * Pins the wire bytes of the two records, checks that they decode back to equal fields, and feeds
 * the codec lists of the wrong length, kind or size. Encode and Decode go through GetCodec(), and
 * DecodeQuietly also collects what decoding prints to the standard error stream. Record takes a
 * typed record out of a decoded value, and Fields turns an options record into strings so that one
 * comparison covers all of its fields. The last tests exercise the record classes and ErrorOr
 * directly, without encoding anything.
 */
#include "firebase_core/pigeon_codec.h"

#include <string>
#include <vector>

#include "embedding/wrapper/testing/codec_test_util.h"
#include "firebase_core/core_firebase_options.h"
#include "firebase_core/core_initialize_response.h"
#include "firebase_core/flutter_error.h"
#include "firebase_core/testing/sample_options.h"
#include "gmock/gmock.h"
#include "gtest/gtest.h"

namespace firebase_core_windows {
namespace {

using flutter::CustomEncodableValue;
using flutter::EncodableList;
using flutter::EncodableMap;
using flutter::EncodableValue;
using quillet::testing::BareOptions;
using quillet::testing::FromHex;
using quillet::testing::FullOptions;
using quillet::testing::kBareOptionsHex;
using quillet::testing::ToHex;
using ::testing::HasSubstr;
using ::testing::internal::CaptureStderr;
using ::testing::internal::GetCapturedStderr;

std::vector<uint8_t> Encode(const EncodableValue& value) {
  return *GetCodec().EncodeMessage(value);
}

EncodableValue Decode(const std::vector<uint8_t>& bytes) {
  return *GetCodec().DecodeMessage(bytes);
}

EncodableValue DecodeQuietly(const std::vector<uint8_t>& bytes,
                             std::string* errors) {
  // Capturing must start before decoding and end before returning: GoogleTest allows one capture
  // of the stream at a time, so an open one would break the next.
  CaptureStderr();
  EncodableValue value = Decode(bytes);
  *errors = GetCapturedStderr();
  return value;
}

// The reference points into `value`, so a caller that uses it past the current expression must
// keep the value in a variable. A value of another kind throws, which fails the test.
template <typename R>
const R& Record(const EncodableValue& value) {
  return flutter::AnyCast<R>(flutter::Get<CustomEncodableValue>(value));
}

// Every field, with the optional ones as pointers printed as text or
// "absent", so that records compare with one expectation.
std::vector<std::string> Fields(const CoreFirebaseOptions& o) {
  std::vector<std::string> fields = {o.api_key(), o.app_id(),
                                     o.messaging_sender_id(), o.project_id()};
  for (const std::string* field :
       {o.option_4(), o.database_url(), o.storage_bucket(), o.option_7(),
        o.tracking_id(), o.option_9(), o.option_10(), o.option_11(),
        o.option_12(), o.option_13()}) {
    // The "=" keeps present text apart from a missing field: an empty string gives "=", and the
    // text "absent" gives "=absent".
    fields.push_back(field ? "=" + *field : "absent");
  }
  return fields;
}

TEST(PigeonCodec, OptionsWithAbsentFieldsEncodeAsNulls) {
  std::vector<uint8_t> bytes = Encode(CustomEncodableValue(BareOptions()));
  // The expected text goes through FromHex and ToHex so that both sides are formatted alike,
  // whatever spacing the constant uses.
  EXPECT_EQ(ToHex(bytes), ToHex(FromHex(kBareOptionsHex)));
  EXPECT_EQ(Fields(Record<CoreFirebaseOptions>(Decode(bytes))),
            Fields(BareOptions()));
}

// An empty string is a present value, not an absent one.
TEST(PigeonCodec, EmptyOptionalStringStaysPresent) {
  CoreFirebaseOptions options = BareOptions();
  options.set_database_url("");
  std::vector<uint8_t> bytes = Encode(CustomEncodableValue(options));
  // After the four required strings come 00 for element 4, 07 00 for database_url as a string of
  // length zero, and eight nulls: 4 + 1 + 1 + 8 = 14 elements.
  EXPECT_EQ(ToHex(bytes),
            ToHex(FromHex("81 0c 0e 07 01 6b 07 01 69 07 01 73 07 01 70"
                          " 00 07 00 00 00 00 00 00 00 00 00")));
  EncodableValue value = Decode(bytes);
  const CoreFirebaseOptions& decoded = Record<CoreFirebaseOptions>(value);
  ASSERT_NE(decoded.database_url(), nullptr);
  EXPECT_EQ(*decoded.database_url(), "");
  EXPECT_EQ(decoded.storage_bucket(), nullptr);
}

TEST(PigeonCodec, ResponseGoldenBytes) {
  // Expected bytes: 82 is type 130, 0c 04 a list of four, 07 01 6e the name "n", then the options
  // record, 00 for the unset flag and 0d 00 for the empty map.
  CoreInitializeResponse response("n", BareOptions(), EncodableMap{});
  std::string options_hex = kBareOptionsHex;
  std::vector<uint8_t> bytes = Encode(CustomEncodableValue(response));
  EXPECT_EQ(ToHex(bytes),
            ToHex(FromHex("82 0c 04 07 01 6e " + options_hex + " 00 0d 00")));
  EXPECT_EQ(
      Record<CoreInitializeResponse>(Decode(bytes)).data_collection_enabled(),
      nullptr);

  // A flag set to false is not an unset flag: its byte turns from 00 to 02, and decoding must give
  // a pointer to false instead of null.
  response.set_data_collection_enabled(false);
  bytes = Encode(CustomEncodableValue(response));
  EXPECT_EQ(ToHex(bytes),
            ToHex(FromHex("82 0c 04 07 01 6e " + options_hex + " 02 0d 00")));
  // Kept in a variable because `enabled` points into it and is read in later statements.
  EncodableValue decoded = Decode(bytes);
  const bool* enabled =
      Record<CoreInitializeResponse>(decoded).data_collection_enabled();
  ASSERT_NE(enabled, nullptr);
  EXPECT_FALSE(*enabled);
}

TEST(PigeonCodec, FullRecordsRoundTrip) {
  // The constants nest a map and a list that hold an integer, a bool, a double and a string, so
  // the general value writer and reader run inside a record.
  EncodableMap constants{{"plugin.a", EncodableMap{{"k", 1}, {"flag", true}}},
                         {"plugin.b", EncodableList{1.5, "x"}}};
  CoreInitializeResponse response("app", FullOptions(), constants);
  response.set_data_collection_enabled(true);
  // The "tail" after the record shows that reading the record stops exactly at its end; a byte too
  // many or too few would spoil the second element.
  EncodableValue message(EncodableList{CustomEncodableValue(response), "tail"});

  EncodableValue decoded = Decode(Encode(message));
  const auto& list = flutter::Get<EncodableList>(decoded);
  ASSERT_EQ(list.size(), 2u);
  EXPECT_EQ(list[1], EncodableValue("tail"));
  const auto& back = Record<CoreInitializeResponse>(list[0]);
  EXPECT_EQ(back.name(), "app");
  EXPECT_EQ(Fields(back.options()), Fields(FullOptions()));
  ASSERT_NE(back.data_collection_enabled(), nullptr);
  EXPECT_TRUE(*back.data_collection_enabled());
  EXPECT_EQ(back.plugin_constants(), constants);
}

// A record is its type byte followed by its field list as a list value,
// and its list converts back to an equal record whether it is copied from or
// taken apart.
TEST(PigeonCodec, RecordsAreTheirTypeByteAndFieldList) {
  // FullOptions() gives each field a different text, so two swapped fields change the bytes and
  // the comparison below sees it.
  CoreInitializeResponse response("app", FullOptions(),
                                  EncodableMap{{"p", EncodableMap{{"k", 1}}}});
  response.set_data_collection_enabled(true);
  const struct {
    const char* name;
    EncodableValue record;
    EncodableList fields;
    uint8_t type;
  } cases[] = {
      {"options", CustomEncodableValue(FullOptions()),
       FullOptions().ToEncodableList(), 129},
      {"response", CustomEncodableValue(response), response.ToEncodableList(),
       130},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Encoding the plain field list and putting the type byte in front gives the reference for
    // WriteOptions and WriteResponse, which write their fields by hand. A field added or moved in
    // ToEncodableList() alone, or in a writer alone, fails here.
    std::vector<uint8_t> expected = Encode(EncodableValue(c.fields));
    expected.insert(expected.begin(), c.type);
    EXPECT_EQ(ToHex(Encode(c.record)), ToHex(expected));
  }

  const EncodableList options_fields = FullOptions().ToEncodableList();
  EXPECT_EQ(Fields(CoreFirebaseOptions::FromEncodableList(options_fields)),
            Fields(FullOptions()));
  // The named list above is copied from; the temporary here takes the route of RecordFromValue,
  // which passes its list as an rvalue.
  EXPECT_EQ(Fields(CoreFirebaseOptions::FromEncodableList(
                EncodableList(options_fields))),
            Fields(FullOptions()));
  const EncodableList response_fields = response.ToEncodableList();
  for (const CoreInitializeResponse& back :
       {CoreInitializeResponse::FromEncodableList(response_fields),
        CoreInitializeResponse::FromEncodableList(
            EncodableList(response_fields))}) {
    EXPECT_EQ(back.name(), "app");
    EXPECT_EQ(Fields(back.options()), Fields(FullOptions()));
    ASSERT_NE(back.data_collection_enabled(), nullptr);
    EXPECT_TRUE(*back.data_collection_enabled());
    EXPECT_EQ(back.plugin_constants(), response.plugin_constants());
  }
}

// Elements past a record's fields are read and ignored.
TEST(PigeonCodec, ExtraListElementsAreIgnored) {
  std::string options_hex = kBareOptionsHex;
  std::string errors;
  // Fifteen elements: the last one, true, is extra.
  EncodableValue options =
      DecodeQuietly(FromHex("81 0c 0f 07 01 6b 07 01 69 07 01 73 07 01 70"
                            " 00 00 00 00 00 00 00 00 00 00 01"),
                    &errors);
  EXPECT_EQ(Fields(Record<CoreFirebaseOptions>(options)),
            Fields(BareOptions()));
  // Five elements, followed by another value that must still be read.
  EncodableValue list =
      DecodeQuietly(FromHex("0c 02 82 0c 05 07 01 6e " + options_hex +
                            " 00 0d 00 07 01 78 01"),
                    &errors);
  // The record claims five elements, the fifth being 07 01 78, the string "x". If it were left
  // unread, it would show up here as the second element in place of true.
  const auto& elements = flutter::Get<EncodableList>(list);
  ASSERT_EQ(elements.size(), 2u);
  EXPECT_EQ(Record<CoreInitializeResponse>(elements[0]).name(), "n");
  EXPECT_EQ(elements[1], EncodableValue(true));
  EXPECT_EQ(errors, "");
}

TEST(PigeonCodec, UnknownType131IsNullWithALine) {
  std::string errors;
  // 83 is 131, one past the last record type, so the switch in ReadValueOfType falls to the
  // standard reader. That gives null without consuming more bytes, and the 01 after it is still
  // read as true.
  EncodableValue value = DecodeQuietly(FromHex("0c 02 83 01"), &errors);
  EXPECT_EQ(value, EncodableValue(EncodableList{EncodableValue(), true}));
  EXPECT_EQ(errors,
            "Unknown type in StandardCodecSerializer::ReadValueOfType: 131\n");
}

// A type neither TryGet in WriteValue matches, so the value reaches the base class.
struct OtherRecord {};

TEST(PigeonCodec, OtherCustomValuesAreLeftToTheStandardWriter) {
  CaptureStderr();
  std::vector<uint8_t> bytes = Encode(CustomEncodableValue(OtherRecord{}));
  std::string errors = GetCapturedStderr();
  // A null is written in place of the unknown value, so the message still holds one value there.
  EXPECT_EQ(ToHex(bytes), "00");
  EXPECT_EQ(errors,
            "Unhandled custom type in StandardCodecSerializer::WriteValue. "
            "Custom types require codec extensions.\n");
}

// A record list of the wrong shape decodes as an InvalidRecord naming the
// failed check, and reading goes on after it.
TEST(PigeonCodec, MalformedRecordListsDecodeAsInvalidRecords) {
  std::string options_hex = kBareOptionsHex;
  // Two reasons are easily confused. A plain null as the response's options is no custom value at
  // all and gives "bad variant access". The bytes 81 00 are an options record holding null: they
  // first become an InvalidRecord, which is a custom value of the wrong type, so the response
  // fails with "Bad any_cast".
  const struct {
    const char* name;
    std::string hex;
    uint8_t type;
    const char* reason;
  } cases[] = {
      {"options not a list", "81 07 01 61", 129, "bad variant access"},
      {"options list too short", "81 0c 03 07 00 07 00 07 00", 129,
       "invalid vector subscript"},
      {"required option not a string",
       "81 0c 0e 07 01 6b 03 01 00 00 00 07 01 73 07 01 70"
       " 00 00 00 00 00 00 00 00 00 00",
       129, "bad variant access"},
      {"optional option neither null nor string",
       "81 0c 0e 07 01 6b 07 01 69 07 01 73 07 01 70"
       " 00 00 00 00 00 00 00 00 00 01",
       129, "bad variant access"},
      {"response list too short", "82 0c 01 07 01 6e", 130,
       "invalid vector subscript"},
      {"response options not a custom value", "82 0c 04 07 01 6e 00 00 0d 00",
       130, "bad variant access"},
      {"response options another record",
       "82 0c 04 07 01 6e 82 0c 04 07 01 6e " + options_hex +
           " 00 0d 00 00 0d 00",
       130, "Bad any_cast"},
      {"response options malformed", "82 0c 04 07 01 6e 81 00 00 0d 00", 130,
       "Bad any_cast"},
      {"response flag not a bool",
       "82 0c 04 07 01 6e " + options_hex + " 07 00 0d 00", 130,
       "bad variant access"},
      {"response constants not a map",
       "82 0c 04 07 01 6e " + options_hex + " 00 0c 00", 130,
       "bad variant access"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::string errors;
    // Each case becomes the first of two elements; the first one, for example, is sent as 0c 02 81
    // 07 01 61 07 01 78.
    EncodableValue value =
        DecodeQuietly(FromHex("0c 02 " + c.hex + " 07 01 78"), &errors);
    const auto& list = flutter::Get<EncodableList>(value);
    ASSERT_EQ(list.size(), 2u);
    const auto& invalid = Record<InvalidRecord>(list[0]);
    EXPECT_EQ(invalid.type, c.type);
    EXPECT_EQ(invalid.reason, c.reason);
    EXPECT_EQ(list[1], EncodableValue("x"));
    // A substring is matched because one case can print several lines: malformed options inside a
    // response report type 129 first, then 130 for the response around them.
    EXPECT_THAT(errors,
                HasSubstr("Invalid record of type " + std::to_string(c.type) +
                          " in PigeonInternalCodecSerializer::"
                          "ReadValueOfType: " +
                          c.reason + "\n"));
  }
}

// A record whose list is cut short or claims more than the message holds
// is rejected like any other malformed record.
TEST(PigeonCodec, TruncatedAndOverlongRecordsAreRejected) {
  // In order: no list after the type byte; a list claiming 4294967295 elements (ff announces a
  // four-byte length); a first string claiming that many bytes; and a name of length one whose
  // character is missing.
  for (const char* hex : {"81", "81 0c ff ff ff ff ff 07 01 6b",
                          "81 0c 0e 07 ff ff ff ff ff 6b", "82 0c 04 07 01"}) {
    SCOPED_TRACE(hex);
    std::string errors;
    EncodableValue value = DecodeQuietly(FromHex(hex), &errors);
    EXPECT_NE(flutter::Get<CustomEncodableValue>(value).TryGet<InvalidRecord>(),
              nullptr);
    // "Invalid read" is not part of RecordFromValue's own "Invalid record", so the match needs a
    // message about the read itself.
    EXPECT_THAT(errors, HasSubstr("Invalid read"));
  }
}

TEST(PigeonCodec, OneSerializerAndOneCodec) {
  EXPECT_EQ(&PigeonInternalCodecSerializer::GetInstance(),
            &PigeonInternalCodecSerializer::GetInstance());
  // The codec is looked up by its serializer: the same serializer address gives the same codec,
  // and asking without one gives the standard codec, which knows neither record.
  EXPECT_EQ(&GetCodec(), &flutter::StandardMessageCodec::GetInstance(
                             &PigeonInternalCodecSerializer::GetInstance()));
  EXPECT_NE(&GetCodec(), &flutter::StandardMessageCodec::GetInstance());
}

TEST(CoreInitializeResponse, CopyIsDeepAndMoveKeepsTheOptions) {
  CoreInitializeResponse original("n", FullOptions(), EncodableMap{{"a", 1}});
  CoreInitializeResponse copy = original;
  // Different addresses show that the copy owns its options; with a shared object, set_options on
  // the copy would change the original too.
  EXPECT_NE(&copy.options(), &original.options());
  EXPECT_EQ(Fields(copy.options()), Fields(original.options()));
  copy.set_options(BareOptions());
  EXPECT_EQ(Fields(original.options()), Fields(FullOptions()));

  // The address is taken before the move, so finding it again in `moved` proves that the options
  // object was handed over and not copied.
  const CoreFirebaseOptions* held = &original.options();
  CoreInitializeResponse moved = std::move(original);
  EXPECT_EQ(&moved.options(), held);

  // Assignment must replace the bare options set on `copy` above, again with an object of its own.
  copy = moved;
  EXPECT_NE(&copy.options(), &moved.options());
  EXPECT_EQ(Fields(copy.options()), Fields(FullOptions()));
}

TEST(CoreFirebaseOptions, OptionalSettersTakePointerOrText) {
  CoreFirebaseOptions options = BareOptions();
  std::string_view text = "t";
  // The pointer form lets nullptr mean absent: a pointer to text sets the option, and nullptr
  // clears one that was set.
  options.set_tracking_id(&text);
  ASSERT_NE(options.tracking_id(), nullptr);
  EXPECT_EQ(*options.tracking_id(), "t");
  options.set_tracking_id(nullptr);
  EXPECT_EQ(options.tracking_id(), nullptr);
  // Clearing an option does not shorten the list; its slot holds null, so the size stays the field
  // count.
  EXPECT_EQ(options.ToEncodableList().size(), CoreFirebaseOptions::kFieldCount);
}

TEST(ErrorOr, HoldsValueOrError) {
  ErrorOr<EncodableList> value(EncodableList{1});
  EXPECT_FALSE(value.has_error());
  // value() gives access to the held list itself, so it can be moved out.
  EncodableList taken = std::move(value.value());
  EXPECT_EQ(taken.size(), 1u);

  ErrorOr<EncodableList> error(FlutterError("c", "m"));
  EXPECT_TRUE(error.has_error());
  EXPECT_EQ(error.error().code(), "c");
  // An error built from a code and a message alone has null details.
  EXPECT_TRUE(error.error().details().IsNull());
  // Asking for the value while an error is held throws, so callers must check has_error() first.
  EXPECT_THROW(error.value(), flutter::BadVariantAccess);
}

}  // namespace
}  // namespace firebase_core_windows
