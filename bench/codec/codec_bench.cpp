// The firebase_core channels' codec on their busiest messages: an
// initializeApp message (name and all fourteen option fields) and its reply
// (a response with five plugin-constant maps of ten entries each).
//
// The host decodes messages and encodes replies; those two directions are
// what the verdicts judge, against two floors measured in the same run:
// - a walk of the same bytes that checks their whole structure (every type
//   byte, size, alignment and nesting level the decoder checks) and builds
//   nothing: the least any reader of these bytes does;
// - nlohmann::json's CBOR doing the same (CBOR bytes to a JSON tree, a JSON
//   tree to CBOR bytes) on the same data: a widely used peer.
// It also prints the other two directions (encoding messages, decoding
// replies), a plain copy of the bytes and the heap allocations per call.
//
// On Wine it times each operation (best of several rounds). Built natively
// and started with --instructions it counts each operation's instructions
// under valgrind's callgrind instead, which counts the same for the same
// binary and input whatever else the machine does.
//
// Usage: codec_bench                  times everything (on Wine)
//        codec_bench --instructions   counts instructions (natively; runs
//                                     itself under valgrind once per
//                                     operation)
//        codec_bench --run OP N       runs operation OP N times (for the
//                                     above)
#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <new>
#include <string>
#include <vector>

#include "bench/support/bench_support.h"
#include "embedding/wrapper/encodable_value.h"
#include "firebase_core/core_firebase_options.h"
#include "firebase_core/core_initialize_response.h"
#include "firebase_core/pigeon_codec.h"
#include "nlohmann/json.hpp"

namespace {
// Heap allocations made by this process so far (operator new below).
size_t g_allocations = 0;
}  // namespace

// Counts every allocation of the process; the benchmark is single-threaded.
void* operator new(size_t size) {
  ++g_allocations;
  if (void* block = std::malloc(size == 0 ? 1 : size)) return block;
  throw std::bad_alloc();
}
// GCC pairs the new expressions it inlines these into with free and warns;
// the pairing is this file's own, and right.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
#endif
void operator delete(void* block) noexcept { std::free(block); }
void operator delete(void* block, size_t) noexcept { std::free(block); }
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic pop
#endif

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

// ---- The walk: the structure of standard codec bytes, building nothing ----

// Checks one value of the channels' codec (the standard codec and the
// records' types 129 and 130, each followed by its field list) as the decoder
// reads it: known types, sizes within the bytes, alignment, nesting at most
// 128 deep. Returns false on any fault.
class Walk {
 public:
  Walk(const uint8_t* bytes, size_t size) : bytes_(bytes), size_(size) {}

  bool Value(int depth) {
    if (depth > 128 || position_ >= size_) return false;
    const uint8_t type = bytes_[position_++];
    switch (type) {
      case 0:
      case 1:
      case 2:
        return true;
      case 3:
        return Skip(4);
      case 4:
        return Skip(8);
      case 6:
        return Align(8) && Skip(8);
      case 7:
      case 8:
        return Elements(1);
      case 9:
        return Elements(4);
      case 10:
      case 11:
        return Elements(8);
      case 14:
        return Elements(4);
      case 12:
      case 13: {
        size_t count = 0;
        if (!Size(&count)) return false;
        const size_t per_entry = type == 13 ? 2 : 1;
        for (size_t i = 0; i < count * per_entry; ++i) {
          if (!Value(depth + 1)) return false;
        }
        return true;
      }
      case 129:
      case 130:
        return Value(depth + 1);
      default:
        return false;
    }
  }

 private:
  bool Skip(size_t count) {
    if (count > size_ - position_) return false;
    position_ += count;
    return true;
  }
  bool Align(size_t alignment) {
    const size_t remainder = position_ % alignment;
    return remainder == 0 || Skip(alignment - remainder);
  }
  bool Size(size_t* size) {
    if (position_ >= size_) return false;
    const uint8_t first = bytes_[position_++];
    if (first < 254) {
      *size = first;
      return true;
    }
    const size_t width = first == 254 ? 2 : 4;
    if (width > size_ - position_) return false;
    *size = 0;
    for (size_t i = 0; i < width; ++i) {
      *size |= static_cast<size_t>(bytes_[position_ + i]) << (8 * i);
    }
    position_ += width;
    return true;
  }
  // A string or typed list: its size, padding to the element width, then
  // the elements.
  bool Elements(size_t width) {
    size_t count = 0;
    if (!Size(&count)) return false;
    if (width > 1 && !Align(width)) return false;
    if (count > (size_ - position_) / width) return false;
    position_ += count * width;
    return true;
  }

  const uint8_t* bytes_;
  size_t size_;
  size_t position_ = 0;
};

bool WalkBytes(const std::vector<uint8_t>& bytes) {
  Walk walk(bytes.data(), bytes.size());
  return walk.Value(0);
}

// ---- The operations ----

enum class Op {
  kOursDecodeMessage,
  kOursEncodeReply,
  kOursEncodeMessage,
  kOursDecodeReply,
  kWalkMessage,
  kWalkReply,
  kCopyReply,
  kCborDecodeMessage,
  kCborEncodeReply,
  kCborEncodeMessage,
  kCborDecodeReply,
  kCount,
};

const char* const kOpNames[] = {
    "ours-decode-message", "ours-encode-reply",   "ours-encode-message",
    "ours-decode-reply",   "walk-message",        "walk-reply",
    "copy-reply",          "cbor-decode-message", "cbor-encode-reply",
    "cbor-encode-message", "cbor-decode-reply",
};

// The values and their bytes, made once.
struct Data {
  EncodableValue message = OurRequest();
  EncodableValue reply = OurReply();
  json json_message = JsonRequest();
  json json_reply = JsonReply();
  std::vector<uint8_t> message_bytes = *GetCodec().EncodeMessage(message);
  std::vector<uint8_t> reply_bytes = *GetCodec().EncodeMessage(reply);
  std::vector<uint8_t> cbor_message = json::to_cbor(json_message);
  std::vector<uint8_t> cbor_reply = json::to_cbor(json_reply);
};

void RunOnce(const Data& data, Op op) {
  const auto& codec = GetCodec();
  switch (op) {
    case Op::kOursDecodeMessage:
      g_sink = g_sink + codec.DecodeMessage(data.message_bytes)->index();
      return;
    case Op::kOursEncodeReply:
      g_sink = g_sink + codec.EncodeMessage(data.reply)->size();
      return;
    case Op::kOursEncodeMessage:
      g_sink = g_sink + codec.EncodeMessage(data.message)->size();
      return;
    case Op::kOursDecodeReply:
      g_sink = g_sink + codec.DecodeMessage(data.reply_bytes)->index();
      return;
    case Op::kWalkMessage:
      g_sink = g_sink + WalkBytes(data.message_bytes);
      return;
    case Op::kWalkReply:
      g_sink = g_sink + WalkBytes(data.reply_bytes);
      return;
    case Op::kCopyReply: {
      std::vector<uint8_t> copy = data.reply_bytes;
      g_sink = g_sink + copy.size();
      return;
    }
    case Op::kCborDecodeMessage:
      g_sink = g_sink + json::from_cbor(data.cbor_message).size();
      return;
    case Op::kCborEncodeReply:
      g_sink = g_sink + json::to_cbor(data.json_reply).size();
      return;
    case Op::kCborEncodeMessage:
      g_sink = g_sink + json::to_cbor(data.json_message).size();
      return;
    case Op::kCborDecodeReply:
      g_sink = g_sink + json::from_cbor(data.cbor_reply).size();
      return;
    case Op::kCount:
      return;
  }
}

}  // namespace

namespace quillet {
namespace bench {

// What callgrind counts (--toggle-collect): `count` runs of `op` and nothing
// of the set-up.
__attribute__((noinline)) void RunMeasured(const Data& data, Op op, int count) {
  for (int i = 0; i < count; ++i) RunOnce(data, op);
}

}  // namespace bench
}  // namespace quillet

namespace {

// Best of several rounds, in nanoseconds per call.
double NanosecondsPerOperation(const Data& data, Op op) {
  constexpr int kRounds = 7;
  constexpr int kIterations = 20000;
  double best = 1e300;
  for (int round = 0; round < kRounds; ++round) {
    const quillet::bench::Stopwatch watch;
    quillet::bench::RunMeasured(data, op, kIterations);
    best = std::min(best, watch.ElapsedUs() * 1000.0 / kIterations);
  }
  return best;
}

double AllocationsPerOperation(const Data& data, Op op) {
  constexpr int kIterations = 100;
  const size_t before = g_allocations;
  quillet::bench::RunMeasured(data, op, kIterations);
  return static_cast<double>(g_allocations - before) / kIterations;
}

// Both sides must carry the data they are measured with.
bool RoundTripsHold(const Data& data) {
  const auto& codec = GetCodec();
  return codec.DecodeMessage(data.message_bytes)->index() ==
             data.message.index() &&
         codec.DecodeMessage(data.reply_bytes)->index() == data.reply.index() &&
         WalkBytes(data.message_bytes) && WalkBytes(data.reply_bytes) &&
         json::from_cbor(data.cbor_message) == data.json_message &&
         json::from_cbor(data.cbor_reply) == data.json_reply;
}

// The limits. The host's two directions at most a quarter of CBOR's; and at
// most kWalkLimit times the walk of the same bytes: decoding must make the
// message's strings (12 of its 15 outgrow a string's own buffer), its lists
// and the options record, each an allocation and a copy the walk does not
// make, and encoding must fill a buffer and copy every byte into it. The
// time limit leaves about a quarter of room over today's figure (about 7x),
// as times are noisy, so that a regression shows.
constexpr double kPeerLimit = 0.25;
constexpr double kWalkLimit = 9.0;
// In instructions the allocator weighs less than in time (natively it is
// glibc's, on Wine the system heap's), and so does the gap to the walk:
// 3.47x today. The count is the same for the same binary and input, so the
// limit leaves a tenth of room: two more allocations per value read (4.01x)
// fail it.
constexpr double kWalkInstructionLimit = 3.8;

struct Verdicts {
  double host;
  double peer;
  double walk;
};

// The peer's limit is a limit on time, which is what a user waits for: in
// instructions the two libraries spend their time differently (CBOR's
// allocations weigh more in time than in instructions), so there its
// ratio is a figure, not a verdict.
void PrintVerdicts(const char* unit, const Verdicts& v, double walk_limit,
                   bool judge_peer) {
  std::printf(
      "host directions (decode the message, encode the reply): ours %.0f %s, "
      "walk %.0f %s, cbor %.0f %s\n",
      v.host, unit, v.walk, unit, v.peer, unit);
  using quillet::bench::Format;
  const std::string ours = Format("%.0f %s", v.host, unit);
  const std::string suffix = Format(" (%s)", unit);
  if (judge_peer) {
    quillet::bench::Verdict(
        "codec vs CBOR" + suffix,
        Format("ours at most %.2fx CBOR's in %s", kPeerLimit, unit), v.host,
        ours, v.peer, Format("CBOR %.0f %s", v.peer, unit), kPeerLimit);
  } else {
    std::printf("ours / CBOR in %s: %.2fx\n", unit, v.host / v.peer);
  }
  quillet::bench::Verdict(
      "codec vs walk" + suffix,
      Format("ours at most %.1fx the walk in %s", walk_limit, unit), v.host,
      ours, v.walk, Format("walk %.0f %s", v.walk, unit), walk_limit);
}

int TimeEverything(const Data& data) {
  double ns[static_cast<int>(Op::kCount)];
  double allocations[static_cast<int>(Op::kCount)];
  for (int i = 0; i < static_cast<int>(Op::kCount); ++i) {
    ns[i] = NanosecondsPerOperation(data, static_cast<Op>(i));
    allocations[i] = AllocationsPerOperation(data, static_cast<Op>(i));
  }
  auto at = [&](Op op) { return ns[static_cast<int>(op)]; };
  std::printf(
      "bytes: initializeApp message %zu (cbor %zu), reply %zu (cbor %zu)\n",
      data.message_bytes.size(), data.cbor_message.size(),
      data.reply_bytes.size(), data.cbor_reply.size());
  std::printf("%-22s %10s %14s\n", "operation", "ns", "allocations");
  for (int i = 0; i < static_cast<int>(Op::kCount); ++i) {
    std::printf("%-22s %10.0f %14.1f\n", kOpNames[i], ns[i], allocations[i]);
  }
  std::printf("all four directions, ours / cbor: message %.2f, reply %.2f\n",
              (at(Op::kOursEncodeMessage) + at(Op::kOursDecodeMessage)) /
                  (at(Op::kCborEncodeMessage) + at(Op::kCborDecodeMessage)),
              (at(Op::kOursEncodeReply) + at(Op::kOursDecodeReply)) /
                  (at(Op::kCborEncodeReply) + at(Op::kCborDecodeReply)));
  PrintVerdicts("ns",
                {at(Op::kOursDecodeMessage) + at(Op::kOursEncodeReply),
                 at(Op::kCborDecodeMessage) + at(Op::kCborEncodeReply),
                 at(Op::kWalkMessage) + at(Op::kWalkReply)},
                kWalkLimit, /*judge_peer=*/true);
  return 0;
}

// Instructions per run of `op`: this program run under callgrind, counting
// only inside RunMeasured. Zero when valgrind failed.
double InstructionsPerOperation(const char* self, Op op) {
  constexpr int kCount = 2000;
  const std::string out = "/tmp/quillet-codec-callgrind-" +
                          std::to_string(static_cast<int>(op)) + ".out";
  const std::string command =
      std::string(
          "valgrind --tool=callgrind --collect-atstart=no "
          "'--toggle-collect=*RunMeasured*' --callgrind-out-file=") +
      out + " " + self + " --run " + kOpNames[static_cast<int>(op)] + " " +
      std::to_string(kCount) + " >/dev/null 2>&1";
  if (std::system(command.c_str()) != 0) return 0;
  std::ifstream file(out);
  std::string line;
  double total = 0;
  while (std::getline(file, line)) {
    if (line.rfind("summary: ", 0) == 0) total = std::atof(line.c_str() + 9);
  }
  std::remove(out.c_str());
  return total / kCount;
}

int CountInstructions(const char* self) {
  double ir[static_cast<int>(Op::kCount)];
  std::printf("%-22s %14s\n", "operation", "instructions");
  for (int i = 0; i < static_cast<int>(Op::kCount); ++i) {
    ir[i] = InstructionsPerOperation(self, static_cast<Op>(i));
    if (ir[i] <= 0) {
      std::printf("callgrind failed for %s\n", kOpNames[i]);
      return 1;
    }
    std::printf("%-22s %14.0f\n", kOpNames[i], ir[i]);
  }
  auto at = [&](Op op) { return ir[static_cast<int>(op)]; };
  PrintVerdicts("instructions",
                {at(Op::kOursDecodeMessage) + at(Op::kOursEncodeReply),
                 at(Op::kCborDecodeMessage) + at(Op::kCborEncodeReply),
                 at(Op::kWalkMessage) + at(Op::kWalkReply)},
                kWalkInstructionLimit, /*judge_peer=*/false);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  const Data data;
  if (!RoundTripsHold(data)) {
    std::printf("a round trip failed\n");
    return 1;
  }
  if (argc == 4 && std::strcmp(argv[1], "--run") == 0) {
    for (int i = 0; i < static_cast<int>(Op::kCount); ++i) {
      if (std::strcmp(argv[2], kOpNames[i]) == 0) {
        quillet::bench::RunMeasured(data, static_cast<Op>(i),
                                    std::atoi(argv[3]));
        return 0;
      }
    }
    return 2;
  }
  if (argc == 2 && std::strcmp(argv[1], "--instructions") == 0) {
    return CountInstructions(argv[0]);
  }
  return TimeEverything(data);
}
