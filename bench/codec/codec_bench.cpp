// Encode plus decode of the firebase_core channels' busiest messages: an
// initializeApp message (name and all fourteen option fields) and its reply
// (a response with five plugin-constant maps of ten entries each). The same
// data goes through nlohmann::json's CBOR, and the encoded bytes through a
// plain copy, in the same run. Prints nanoseconds per operation and the
// ratios; the goal is our encode plus decode at most 0.7 times CBOR's.
#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "embedding/wrapper/encodable_value.h"
#include "firebase_core/core_firebase_options.h"
#include "firebase_core/core_initialize_response.h"
#include "firebase_core/pigeon_codec.h"
#include "nlohmann/json.hpp"

namespace {

using firebase_core_windows::CoreFirebaseOptions;
using firebase_core_windows::CoreInitializeResponse;
using firebase_core_windows::GetCodec;
using flutter::CustomEncodableValue;
using flutter::EncodableList;
using flutter::EncodableMap;
using flutter::EncodableValue;
using nlohmann::json;

// Keeps results alive so that the compiler cannot drop the work.
volatile size_t g_sink = 0;

// The order is the contract here: FullOptions passes entry n to the option field at position n,
// and JsonOptions writes the entries in the same order, so both codecs encode identical text. The
// array length is tied to kFieldCount, and a missing entry would become a null pointer that
// neither side can turn into a string.
const char* const kOptionTexts[CoreFirebaseOptions::kFieldCount] = {
    "AIzaSyA1b2C3d4E5f6G7h8I9j0KlMnOpQrStUv",
    "1:123456789012:windows:0a1b2c3d4e5f6a7b8c9d0e",
    "123456789012",
    "quillet-demo-project",
    "quillet-demo-project.firebaseapp.com",
    "https://quillet-demo-project-default-rtdb.firebaseio.com",
    "quillet-demo-project.appspot.com",
    "G-ABCDEFGHIJ",
    "UA-12345678-1",
    "1:123456789012:android:0a1b2c3d4e5f6a7b",
    "https://quillet-demo-project.web.app",
    "123456789012-abcdefghijklmnopqrstuvwxyz012345.apps.googleusercontent.com",
    "123456789012-zyxwvutsrqponmlkjihgfedcba543210.apps.googleusercontent.com",
    "com.example.quillet",
};

// The first four texts go through the constructor and the other ten through setters, so no field
// is left unset and the message has its largest shape.
CoreFirebaseOptions FullOptions() {
  const char* const* t = kOptionTexts;
  CoreFirebaseOptions options(t[0], t[1], t[2], t[3]);
  options.set_option_4(t[4]);
  options.set_database_url(t[5]);
  options.set_storage_bucket(t[6]);
  options.set_option_7(t[7]);
  options.set_tracking_id(t[8]);
  options.set_option_9(t[9]);
  options.set_option_10(t[10]);
  options.set_option_11(t[11]);
  options.set_option_12(t[12]);
  options.set_option_13(t[13]);
  return options;
}

// Entry j of plugin i: strings, integers and flags, as plugin constants are.
EncodableValue ConstantValue(int i, int j) {
  // For j from 0 to 9 this gives four strings (0, 3, 6, 9), three integers (1, 4, 7) and three
  // flags (2, 5, 8).
  switch (j % 3) {
    case 0:
      return EncodableValue("value-" + std::to_string(i) + "-" +
                            std::to_string(j));
    case 1:
      // Plugin 2, entry 4 gives 204. With fewer than 100 entries per plugin, no two integers in a
      // reply are equal.
      return EncodableValue(int32_t{i * 100 + j});
    default:
      // Entries 2 and 8 are true, entry 5 is false.
      return EncodableValue(j % 2 == 0);
  }
}

// OurReply and JsonReply both take their keys from here and from ConstantKey, so key lengths weigh
// equally on the two codecs.
std::string PluginName(int i) {
  return "plugins.flutter.io/firebase_plugin_" + std::to_string(i);
}

std::string ConstantKey(int j) { return "constant_key_" + std::to_string(j); }

EncodableValue OurRequest() {
  return EncodableList{"quillet-app", CustomEncodableValue(FullOptions())};
}

EncodableValue OurReply() {
  EncodableMap constants;
  for (int i = 0; i < 5; ++i) {
    EncodableMap plugin;
    for (int j = 0; j < 10; ++j) plugin[ConstantKey(j)] = ConstantValue(i, j);
    constants[PluginName(i)] = plugin;
  }
  CoreInitializeResponse response("quillet-app", FullOptions(), constants);
  // The constructor call does not cover this flag. It corresponds to the `true` in third place in
  // JsonReply's record.
  response.set_data_collection_enabled(true);
  // The reply is a list holding one response record, which JsonReply mirrors with an array inside
  // an array.
  return EncodableList{CustomEncodableValue(response)};
}

// The same data as JSON: records as arrays of their fields, in field order.
json JsonOptions() {
  json options = json::array();
  for (const char* text : kOptionTexts) options.push_back(text);
  return options;
}

json JsonRequest() { return json::array({"quillet-app", JsonOptions()}); }

json JsonReply() {
  json constants = json::object();
  for (int i = 0; i < 5; ++i) {
    json plugin = json::object();
    for (int j = 0; j < 10; ++j) {
      // Unpacking ConstantValue, rather than repeating its rule, keeps the two replies in step
      // when the rule changes. A new kind of value needs its own branch here, because
      // std::get<bool> throws on anything but a flag.
      EncodableValue value = ConstantValue(i, j);
      if (auto* text = std::get_if<std::string>(&value)) {
        plugin[ConstantKey(j)] = *text;
      } else if (auto* number = std::get_if<int32_t>(&value)) {
        plugin[ConstantKey(j)] = *number;
      } else {
        plugin[ConstantKey(j)] = std::get<bool>(value);
      }
    }
    constants[PluginName(i)] = plugin;
  }
  return json::array(
      {json::array({"quillet-app", JsonOptions(), true, constants})});
}

// Best of several rounds, in nanoseconds per call of `operation`.
template <typename Operation>
double NanosecondsPerOperation(Operation operation) {
  // The clock is read only around a whole round, so its cost and resolution are spread over 20,000
  // calls.
  constexpr int kRounds = 7;
  constexpr int kIterations = 20000;
  double best = 1e300;
  for (int round = 0; round < kRounds; ++round) {
    auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < kIterations; ++i) operation();
    std::chrono::duration<double, std::nano> elapsed =
        std::chrono::steady_clock::now() - start;
    // Interruptions only add time, so the fastest round is the closest to the real cost. A round
    // of 30,000,000 ns counts as 1,500 ns per call.
    best = std::min(best, elapsed.count() / kIterations);
  }
  return best;
}

// Times are nanoseconds per call and size is in bytes. Nothing has a default value, so whoever
// fills a Figures must set all four fields.
struct Figures {
  double encode;
  double decode;
  double copy;
  size_t size;
};

Figures MeasureOurs(const EncodableValue& value) {
  const auto& codec = GetCodec();
  // Encoded once outside the timed loops; decoding and copying then work on these same bytes.
  std::vector<uint8_t> bytes = *codec.EncodeMessage(value);
  Figures figures;
  figures.size = bytes.size();
  // The encoded buffer is a temporary that dies within the call, so the time includes freeing it
  // as well as building it. Adding its size to the volatile g_sink makes the result count as used.
  figures.encode = NanosecondsPerOperation(
      [&] { g_sink = g_sink + codec.EncodeMessage(value)->size(); });
  figures.decode = NanosecondsPerOperation(
      [&] { g_sink = g_sink + codec.DecodeMessage(bytes)->index(); });
  // A floor for comparison: one allocation, one copy of the bytes and one release, with no
  // encoding work.
  figures.copy = NanosecondsPerOperation([&] {
    std::vector<uint8_t> copy = bytes;
    g_sink = g_sink + copy.size();
  });
  return figures;
}

Figures MeasureCbor(const json& value) {
  std::vector<uint8_t> bytes = json::to_cbor(value);
  Figures figures;
  figures.size = bytes.size();
  figures.encode = NanosecondsPerOperation(
      [&] { g_sink = g_sink + json::to_cbor(value).size(); });
  figures.decode = NanosecondsPerOperation(
      [&] { g_sink = g_sink + json::from_cbor(bytes).size(); });
  // The copy reference is taken for our bytes only, and Report does not read this field.
  figures.copy = 0;
  return figures;
}

// Returns whether the goal was met.
bool Report(const char* name, const EncodableValue& ours_value,
            const json& cbor_value) {
  // Both sides must carry the data they are measured with.
  if (GetCodec()
              .DecodeMessage(*GetCodec().EncodeMessage(ours_value))
              ->index() != ours_value.index() ||
      json::from_cbor(json::to_cbor(cbor_value)) != cbor_value) {
    std::printf("%s: round trip failed\n", name);
    // Returning before any timing counts as a missed goal, so main ends with exit code 1.
    return false;
  }
  Figures ours = MeasureOurs(ours_value);
  Figures cbor = MeasureCbor(cbor_value);
  double ours_total = ours.encode + ours.decode;
  double cbor_total = cbor.encode + cbor.decode;
  // The goal applies to the sum, so a slow encode can be offset by a fast decode. With 600 + 800
  // ns against 2,000 ns for CBOR the ratio is 0.70, which still meets it.
  double ratio = ours_total / cbor_total;
  std::printf("%s\n", name);
  std::printf(
      "  ours:  %4zu bytes  encode %8.0f ns  decode %8.0f ns  both %8.0f ns\n",
      ours.size, ours.encode, ours.decode, ours_total);
  std::printf(
      "  cbor:  %4zu bytes  encode %8.0f ns  decode %8.0f ns  both %8.0f ns\n",
      cbor.size, cbor.encode, cbor.decode, cbor_total);
  std::printf("  copy of our bytes: %.0f ns\n", ours.copy);
  std::printf("  ours / cbor: %.2f (goal <= 0.70: %s)   ours / copy: %.1f\n",
              ratio, ratio <= 0.7 ? "met" : "missed", ours_total / ours.copy);
  // The unrounded ratio decides: 0.704 is printed as 0.70 but is a miss.
  return ratio <= 0.7;
}

}  // namespace

int main() {
  bool met = Report("initializeApp message", OurRequest(), JsonRequest());
  // Report stands to the left of && so that the reply is measured and printed even when the first
  // message missed the goal.
  met = Report("initializeApp reply", OurReply(), JsonReply()) && met;
  std::printf("verdict: encode plus decode at most 0.70x CBOR's for both: %s\n",
              met ? "met" : "NOT met");
  // The exit code carries the verdict, so a script can act on it without reading the output.
  return met ? 0 : 1;
}
