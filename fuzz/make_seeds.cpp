// Writes the seed corpora of the channel, codec and heartbeat fuzz targets
// into <corpus folder>/<target>/: the messages and values the unit and
// end-to-end tests send, encoded by the real codec, and heartbeat files
// written by the real storage. Run by scripts/fuzz.sh --seeds; the output is
// committed, this program only remakes it.
//
// Usage: fuzz_seeds <corpus folder>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "base/log.h"
#include "base/logger.h"
#include "embedding/wrapper/encodable_value.h"
#include "embedding/wrapper/testing/codec_test_util.h"
#include "firebase_core/core_firebase_options.h"
#include "firebase_core/core_initialize_response.h"
#include "firebase_core/pigeon_codec.h"
#include "firebase_core/testing/sample_options.h"
#include "fuzz/channel_selector.h"
#include "heartbeat/heartbeat_storage.h"

namespace {

using firebase_core_windows::CoreFirebaseOptions;
using firebase_core_windows::CoreInitializeResponse;
using flutter::CustomEncodableValue;
using flutter::EncodableList;
using flutter::EncodableMap;
using flutter::EncodableValue;
using quillet::testing::BareOptions;
using quillet::testing::FromHex;
using quillet::testing::FullOptions;
using quillet::testing::kBareOptionsHex;
using quillet::testing::SentOptions;
using Bytes = std::vector<uint8_t>;

// Selector bytes of the channel target, without the configuration file.
using quillet::fuzz::MakeSelector;
using quillet::testing::Channel;
// With the file absent, MakeSelector adds nothing, so each of these bytes is the channel's own
// number, 0 to 5. The seeds that want the file call MakeSelector with true in the table, which
// adds 6; ReadSelector then gets the channel back with % 6 and the file from / 6. Reordering
// testing::Channel changes these bytes, and seeds already committed would then select other
// channels until they are made again.
constexpr uint8_t kInitializeApp = MakeSelector(Channel::kInitializeApp, false);
constexpr uint8_t kInitializeCore =
    MakeSelector(Channel::kInitializeCore, false);
constexpr uint8_t kOptionsFromResource =
    MakeSelector(Channel::kOptionsFromResource, false);
constexpr uint8_t kSetDataCollection =
    MakeSelector(Channel::kSetDataCollection, false);
constexpr uint8_t kSetResourceManagement =
    MakeSelector(Channel::kSetResourceManagement, false);
constexpr uint8_t kDelete = MakeSelector(Channel::kDelete, false);

// EncodeMessage hands back an owning pointer that lives only until the end of the return
// statement, so the bytes are copied out of it into the result rather than referred to.
Bytes Encode(const EncodableValue& value) {
  return *firebase_core_windows::GetCodec().EncodeMessage(value);
}

// Builds input too long to spell out: the unit `times` times over, then the tail once. Repeat("0c
// 01", 2, "00") gives 0c 01 0c 01 00, a list of one element holding a list of one element holding
// null. An empty tail leaves the innermost list without the element it announces.
Bytes Repeat(std::string_view hex, int times, std::string_view tail_hex) {
  Bytes bytes;
  const Bytes unit = FromHex(hex);
  // For the unit 0c 01, `times` is the number of nested lists. With a null as the tail, 127 rounds
  // give 128 values open at once and 128 rounds give 129, counted as ValueBuilder in the codec
  // target counts them. The callers pass plain numbers, which do not follow kMaxNestingDepth if it
  // changes.
  for (int i = 0; i < times; ++i)
    bytes.insert(bytes.end(), unit.begin(), unit.end());
  const Bytes tail = FromHex(tail_hex);
  bytes.insert(bytes.end(), tail.begin(), tail.end());
  return bytes;
}

// Writes one corpus file, replacing a file of the same name. Any failure ends the program with
// status 1, so a run that returns 0 has written every seed in full; files written before a failure
// stay behind.
void WriteSeed(const std::filesystem::path& folder, const std::string& name,
               const Bytes& bytes) {
  // An existing folder is no error here, so this can run for each seed; a folder that cannot be
  // made throws.
  std::filesystem::create_directories(folder);
  const std::filesystem::path path = folder / name;
  // The condition below relies on its order. A null file stops it before any use of the stream,
  // and an empty seed skips fwrite, as an empty vector may have no data pointer. fclose comes last
  // and is checked too, because buffered bytes may reach the disk only then, and a full disk would
  // otherwise go unnoticed.
  std::FILE* file = std::fopen(path.c_str(), "wb");
  if (file == nullptr ||
      (!bytes.empty() &&
       std::fwrite(bytes.data(), 1, bytes.size(), file) != bytes.size()) ||
      std::fclose(file) != 0) {
    std::fprintf(stderr, "cannot write %s\n", path.c_str());
    std::exit(1);
  }
}

// The wrapper makes the record a custom value, which the codec writes under the record's own type
// byte: 129, seen as 81 in the hex seeds.
EncodableValue Options(const CoreFirebaseOptions& options) {
  return CustomEncodableValue(options);
}

// Leaves the optional data collection flag unset. A seed that needs it set builds the record
// itself, as WriteCodecSeeds does with `full`. The type byte is 130, or 82 in hex.
EncodableValue Response(const std::string& name,
                        const CoreFirebaseOptions& options,
                        const EncodableMap& constants = {}) {
  return CustomEncodableValue(CoreInitializeResponse(name, options, constants));
}

// Braces passed here are always the elements of one list: List({}) is an empty list and
// List({List({x})}) a list within a list, with no chance of the inner braces being taken for a
// copy.
EncodableValue List(std::initializer_list<EncodableValue> values) {
  return EncodableValue(EncodableList(values));
}

// Each seed is a selector byte followed by the message for that channel. The table runs from calls
// with well-formed arguments to messages of the wrong shape, broken encodings and texts that are
// not UTF-8.
void WriteChannelSeeds(const std::filesystem::path& folder) {
  const EncodableValue null;
  const EncodableValue bare = Options(BareOptions());
  CoreFirebaseOptions bad_required = BareOptions();
  // C0 80 is an overlong form of NUL, which UTF-8 forbids. It sits in a field the constructor
  // requires, while the next record has its bad text in an optional one.
  bad_required.set_api_key("k\xC0\x80");
  CoreFirebaseOptions bad_optional = BareOptions();
  // ED A0 80 would be the surrogate U+D800, which has the shape of a three-byte sequence but is
  // not allowed in UTF-8.
  bad_optional.set_option_13("\xED\xA0\x80");
  // C3 A9 is one valid character, here cut between two neighbouring fields. Each field alone is
  // invalid, so a check made over the joined texts would miss it.
  CoreFirebaseOptions split = BareOptions();
  split.set_api_key("\xC3");
  split.set_app_id("\xA9");
  // Holds sequences of two, three and four bytes: U+00E9, U+4E2D and U+1F600. The spaces also end
  // the hex escapes, which otherwise take in every hex digit that follows.
  const std::string non_ascii = "caf\xC3\xA9 \xE4\xB8\xAD \xF0\x9F\x98\x80";
  CoreFirebaseOptions non_ascii_options(non_ascii, "i", "s", "p");
  // F4 8F BF BF is U+10FFFF, the last code point, so this is the upper edge of valid text.
  non_ascii_options.set_option_13("\xF4\x8F\xBF\xBF");
  // Goes out under the app name "e2e-channels", which the table also uses with SentOptions, so the
  // corpus holds two requests for one name with separate option records.
  const CoreFirebaseOptions other("AIzaOtherKey", "1:2000:windows:other",
                                  "2000", "other-project");
  const CoreFirebaseOptions empty("", "", "", "");
  // The byte FF occurs nowhere in valid UTF-8, so this name is invalid from its first byte.
  const std::string not_utf8_name = "\xFF";

  // Hex is needed for messages the codec would not write, such as 0c ff ff ff ff ff, a list whose
  // size field claims 4294967295 elements with none following. Texts with a NUL inside are given
  // with their length, as "app\0tail" with 8, since a plain literal would end at the NUL.
  const struct {
    // Becomes the file name, so it must be unique within the table: a second seed of the same name
    // would overwrite the first.
    const char* name;
    uint8_t selector;
    // May be empty; the seed file is then the selector byte alone.
    Bytes message;
  } seeds[] = {
      {"initialize-app", kInitializeApp, Encode(List({"app", bare}))},
      {"initialize-app-sent-options", kInitializeApp,
       Encode(List({"e2e-channels", Options(SentOptions())}))},
      {"initialize-app-all-options", kInitializeApp,
       Encode(List({"full", Options(FullOptions())}))},
      {"initialize-app-other-options", kInitializeApp,
       Encode(List({"e2e-channels", Options(other)}))},
      {"initialize-app-default", kInitializeApp,
       Encode(List({"__FIRAPP_DEFAULT", Options(SentOptions())}))},
      {"initialize-app-without-options", kInitializeApp,
       Encode(List({"rejected", Options(empty)}))},
      {"initialize-app-completed-from-file",
       MakeSelector(Channel::kInitializeApp, true),
       Encode(List({"completed", Options(empty)}))},
      {"initialize-app-non-ascii", kInitializeApp,
       Encode(List({EncodableValue(non_ascii), Options(non_ascii_options)}))},
      {"initialize-app-not-a-list", kInitializeApp, Encode("a")},
      {"initialize-app-empty-message", kInitializeApp, {}},
      {"initialize-app-empty-list", kInitializeApp, Encode(List({}))},
      {"initialize-app-name-only", kInitializeApp, Encode(List({"a"}))},
      {"initialize-app-null-name", kInitializeApp, Encode(List({null, 5}))},
      {"initialize-app-number-name", kInitializeApp, Encode(List({5, null}))},
      {"initialize-app-null-options", kInitializeApp,
       Encode(List({"a", null}))},
      {"initialize-app-number-options", kInitializeApp, Encode(List({"a", 5}))},
      {"initialize-app-response-for-options", kInitializeApp,
       Encode(List({"a", Response("n", BareOptions())}))},
      {"initialize-app-malformed-options", kInitializeApp,
       FromHex("0c 02 07 01 61 81 0c 01 07 00")},
      {"initialize-app-options-claim-too-much", kInitializeApp,
       FromHex("0c 02 07 01 61 81 0c ff ff ff ff ff")},
      {"initialize-app-name-claims-too-much", kInitializeApp,
       FromHex("0c 02 07 ff ff ff ff ff 61")},
      {"initialize-app-nested-too-deeply", kInitializeApp,
       Repeat("0c 01", 200, "")},
      {"initialize-app-name-not-utf8", kInitializeApp,
       FromHex("0c 02 07 02 61 ff 00")},
      {"initialize-app-name-not-utf8-after-nul", kInitializeApp,
       Encode(List({EncodableValue(std::string("a\0\xE4\xB8", 4)), bare}))},
      {"initialize-app-name-with-nul", kInitializeApp,
       Encode(List({EncodableValue(std::string("app\0tail", 8)), bare}))},
      {"initialize-app-required-not-utf8", kInitializeApp,
       Encode(List({"a", Options(bad_required)}))},
      {"initialize-app-optional-not-utf8", kInitializeApp,
       Encode(List({"a", Options(bad_optional)}))},
      {"initialize-app-split-sequence", kInitializeApp,
       Encode(List({"a", Options(split)}))},
      {"initialize-core", kInitializeCore, {}},
      {"initialize-core-null", kInitializeCore, FromHex("00")},
      {"initialize-core-string", kInitializeCore, FromHex("07 01 61")},
      {"initialize-core-empty-list", kInitializeCore, FromHex("0c 00")},
      {"initialize-core-unknown-type", kInitializeCore, FromHex("83")},
      {"options-from-resource", kOptionsFromResource, {}},
      {"options-from-resource-with-file",
       MakeSelector(Channel::kOptionsFromResource, true),
       {}},
      {"set-data-collection", kSetDataCollection, Encode(List({"app", true}))},
      {"set-data-collection-null-name", kSetDataCollection,
       Encode(List({null, true}))},
      {"set-data-collection-null-flag", kSetDataCollection,
       Encode(List({"a", null}))},
      {"set-data-collection-text-flag", kSetDataCollection,
       Encode(List({"a", "yes"}))},
      {"set-data-collection-no-flag", kSetDataCollection, Encode(List({"a"}))},
      {"set-data-collection-name-not-utf8", kSetDataCollection,
       Encode(List({EncodableValue(not_utf8_name), null}))},
      {"set-resource-management", kSetResourceManagement,
       Encode(List({"app", false}))},
      {"set-resource-management-not-a-list", kSetResourceManagement,
       Encode(true)},
      {"set-resource-management-name-not-utf8", kSetResourceManagement,
       Encode(List({EncodableValue(not_utf8_name), true}))},
      {"delete", kDelete, FromHex("0c 01 07 01 61")},
      {"delete-unknown-app", kDelete, Encode(List({"e2e-no-such-app"}))},
      {"delete-empty-list", kDelete, Encode(List({}))},
      {"delete-null-name", kDelete, Encode(List({null}))},
      {"delete-options-for-name", kDelete, Encode(List({bare}))},
      {"delete-name-not-utf8", kDelete, FromHex("0c 01 07 01 80")},
      {"delete-empty-message", kDelete, {}},
  };
  for (const auto& seed : seeds) {
    // Braces make a vector holding this one byte; parentheses would make a vector of that many
    // zeros. The message 00 to a channel thus becomes a file of two bytes, the selector and 00.
    Bytes bytes = {seed.selector};
    bytes.insert(bytes.end(), seed.message.begin(), seed.message.end());
    WriteSeed(folder, seed.name, bytes);
  }
}

// These files carry no selector: the codec target takes the whole input as a message, and then
// takes the same bytes again as the recipe of a value.
void WriteCodecSeeds(const std::filesystem::path& folder) {
  // Kept as a std::string because + cannot join two plain literals, and the table splices this
  // record into larger ones.
  const std::string bare_hex = kBareOptionsHex;
  EncodableMap constants{{"plugin.a", EncodableMap{{"k", 1}, {"flag", true}}},
                         {"plugin.b", EncodableList{1.5, "x"}}};
  CoreInitializeResponse full("app", FullOptions(), constants);
  // The constructor does not take the flag, so it is set afterwards. The seeds built from `full`
  // are the encoded ones in which it has a value.
  full.set_data_collection_enabled(true);

  // Sizes below 254 take one byte; fe announces two more bytes and ff four, low byte first. In
  // "long-sizes", 07 fe 01 00 61 is therefore the text "a" with its size in a longer form than the
  // encoder picks. Doubles are aligned to 8 bytes from the start of the message: in "double" the
  // type byte 06 is followed by 7 bytes of padding, in "double-in-list" by 4. An options record
  // has 14 fields, 0e, so 0f is one too many.
  const struct {
    const char* name;
    Bytes bytes;
  } seeds[] = {
      // Values of every kind, as the standard codec's tests write them.
      {"scalars", FromHex("0c 05 00 01 02 03 fe ff ff ff"
                          " 04 00 00 00 00 00 01 00 00")},
      {"double", FromHex("06 00 00 00 00 00 00 00 00 00 00 00 00 00 f8 3f")},
      {"strings", FromHex("0c 03 07 01 61 07 00 07 02 c3 a9")},
      {"double-in-list",
       FromHex("0c 02 00 06 00 00 00 00 00 00 00 00 00 00 f8 3f")},
      {"typed-lists", Encode(List({EncodableValue(Bytes{1, 2, 255}),
                                   EncodableValue(std::vector<int32_t>{1, -1}),
                                   EncodableValue(std::vector<int64_t>{1}),
                                   EncodableValue(std::vector<double>{0.5}),
                                   EncodableValue(std::vector<float>{1.0f})}))},
      {"empty-typed-list", FromHex("0c 01 0b 00 00 00 00 00")},
      {"map", FromHex("0d 02 03 01 00 00 00 01 07 01 61 00")},
      {"long-sizes", FromHex("0c 02 07 fe 01 00 61 07 ff 01 00 00 00 61")},
      {"truncated-list", FromHex("0c 02 00")},
      {"truncated-string", FromHex("0c 01 07 05 61 62")},
      {"missing-padding", FromHex("0c 01 06 00")},
      {"missing-map-value", FromHex("0d 01 07 01 61")},
      {"string-claims-too-much", FromHex("07 ff ff ff ff ff 61 62")},
      {"list-claims-too-much", FromHex("0c ff ff ff ff ff 01")},
      {"map-claims-too-much", FromHex("0d ff ff ff ff ff 01 02")},
      {"float32-list-claims-too-much", FromHex("0e ff ff ff ff ff 00 00")},
      {"nested-claims", Repeat("0c ff ff ff ff ff", 100, "")},
      {"nested-to-the-limit", Repeat("0c 01", 127, "00")},
      {"nested-past-the-limit", Repeat("0c 01", 128, "00")},
      {"unknown-type", FromHex("0c 02 83 01")},
      // The records, well-formed and not.
      {"options", FromHex(bare_hex)},
      {"options-all-fields", Encode(Options(FullOptions()))},
      {"options-extra-element",
       FromHex("81 0c 0f 07 01 6b 07 01 69 07 01 73 07 01 70"
               " 00 00 00 00 00 00 00 00 00 00 01")},
      {"response", FromHex("82 0c 04 07 01 6e " + bare_hex + " 02 0d 00")},
      {"response-full", Encode(List({CustomEncodableValue(full), "tail"}))},
      {"response-extra-element", FromHex("0c 02 82 0c 05 07 01 6e " + bare_hex +
                                         " 00 0d 00 07 01 78 01")},
      {"options-not-a-list", FromHex("0c 02 81 07 01 61 07 01 78")},
      {"options-too-short",
       FromHex("0c 02 81 0c 03 07 00 07 00 07 00 07 01 78")},
      {"options-required-not-a-string",
       FromHex("81 0c 0e 07 01 6b 03 01 00 00 00 07 01 73 07 01 70"
               " 00 00 00 00 00 00 00 00 00 00")},
      {"response-options-another-record",
       FromHex("82 0c 04 07 01 6e 82 0c 04 07 01 6e " + bare_hex +
               " 00 0d 00 00 0d 00")},
      {"response-options-malformed",
       FromHex("82 0c 04 07 01 6e 81 00 00 0d 00")},
      {"response-constants-not-a-map",
       FromHex("82 0c 04 07 01 6e " + bare_hex + " 00 0c 00")},
      {"options-claim-too-much", FromHex("81 0c ff ff ff ff ff 07 01 6b")},
      {"response-truncated", FromHex("82 0c 04 07 01")},
      {"records-as-map-keys",
       Encode(EncodableMap{{Options(BareOptions()), 1},
                           {Response("n", BareOptions()), 2},
                           {"k", Options(FullOptions())}})},
      // Replies of the channels.
      {"reply-apps", Encode(List({List({CustomEncodableValue(full),
                                        Response("b", SentOptions())})}))},
      {"reply-error",
       Encode(List({"missing-options", "text", EncodableValue()}))},
  };
  for (const auto& seed : seeds) WriteSeed(folder, seed.name, seed.bytes);
}

// The storage writes these files itself, so they follow its format without this program knowing
// it; a change of format only needs the seeds made again.
void WriteHeartbeatSeeds(const std::filesystem::path& folder) {
  using firebase::heartbeat::HeartbeatStorage;
  using firebase::heartbeat::StoredHeartbeats;
  // Declared ahead of the loop so that it outlives every storage that is given it.
  const firebase::Logger logger(&firebase::SystemLogger::Get(),
                                firebase::LogLevel::Verbose);
  const struct {
    // The storage puts this in its file's name: "written-empty" ends up in
    // heartbeats-written-empty. The keys must differ, or one record would replace another.
    const char* key;
    const char* last_logged_date;
    // Every agent listed has at least one date, matching what the heartbeat target demands of any
    // record it reads. The empty agent name in "written-full" is deliberate input, not a gap.
    std::map<std::string, std::vector<std::string>> dates_by_agent;
  } records[] = {
      {"written-empty", "", {}},
      {"written-one-agent",
       "2026-03-09",
       {{"fire-cpp/13.5.0 flutter-fire-core/4.7.0", {"2026-03-09"}}}},
      {"written-full",
       "2026-03-09",
       {{"", {"2026-01-02"}},
        {"a/1", {"2026-03-08", "2026-03-09"}},
        {"b/2 caf\xC3\xA9", {"2026-02-01"}}}},
  };
  for (const auto& record : records) {
    StoredHeartbeats heartbeats;
    heartbeats.last_logged_date = record.last_logged_date;
    heartbeats.dates_by_agent = record.dates_by_agent;
    // The key is fixed when a storage is made, so each record needs a storage of its own.
    HeartbeatStorage storage(record.key, folder.string(), logger);
    if (!storage.Write(heartbeats)) std::exit(1);
  }
}

}  // namespace

int main(int argc, char** argv) {
  // Status 2 means wrong usage, while a seed that cannot be written ends the program with 1.
  if (argc != 2) {
    std::fprintf(stderr, "usage: fuzz_seeds <corpus folder>\n");
    return 2;
  }
  const std::filesystem::path corpus = argv[1];
  // The subfolders carry the names of the fuzz targets. Nothing is cleared first, so the file of a
  // seed that was renamed or dropped from a table stays until it is deleted by hand.
  WriteChannelSeeds(corpus / "channel_messages");
  WriteCodecSeeds(corpus / "codec");
  WriteHeartbeatSeeds(corpus / "heartbeat_reader");
  return 0;
}
