// The application of the channel latency benchmark (latency_data/app.so):
// on the application thread it times, with the performance counter, round
// trips of two kinds in turns of kRoundsPerBlock: the floor (a message
// posted to the host's window, which sets an event this thread waits for)
// and the embedding (the same message sent on the echo channel); first
// isolated, then back to back (latency_protocol.h). The same thread and
// the same main thread make both kinds, each held to a processor of its
// own (HoldThreadTo), so that they meet the same scheduling. It then hands the
// timings to the host on the results channel and closes the window.
#include <windows.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "bench/latency/latency_protocol.h"
#include "embedding/app_interface.h"

namespace {

using namespace quillet::bench;

struct ReplyCheck {
  size_t expected_size = 0;
  bool matched = false;
};

void CheckReply(const uint8_t* reply, size_t reply_size, void* user_data) {
  (void)reply;
  auto* check = static_cast<ReplyCheck*>(user_data);
  check->matched = reply_size == check->expected_size;
}

void IgnoreReply(const uint8_t*, size_t, void*) {}

// A handle from its hexadecimal argument; null when there is none.
void* HandleArgument(int argc, const char* const* argv, int index) {
  if (argc <= index || argv[index] == nullptr) return nullptr;
  return reinterpret_cast<void*>(
      static_cast<uintptr_t>(std::strtoull(argv[index], nullptr, 16)));
}

int64_t Now() {
  LARGE_INTEGER now;
  QueryPerformanceCounter(&now);
  return now.QuadPart;
}

// Lets `ticks` pass, giving the processor to any thread that wants it.
void Pause(int64_t ticks) {
  const int64_t end = Now() + ticks;
  while (Now() < end) SwitchToThread();
}

}  // namespace

extern "C" __declspec(dllexport) int QuilletAppMain(
    const QuilletEngineApi* engine, int argc, const char* const* argv) {
  HWND hop_window = static_cast<HWND>(HandleArgument(argc, argv, 0));
  HANDLE hop_event = HandleArgument(argc, argv, 1);
  std::vector<uint8_t> message(kMessageBytes);
  for (size_t i = 0; i < message.size(); ++i) {
    message[i] = static_cast<uint8_t>(i * 31 + 7);
  }

  ReplyCheck check{message.size(), false};
  bool all_well = hop_window != nullptr && hop_event != nullptr &&
                  HoldThreadTo(kApplicationProcessor);
  // One round of each kind; false when it failed.
  auto hop = [&] {
    return PostMessageW(hop_window, kHopMessage, 0, 0) &&
           WaitForSingleObject(hop_event, INFINITE) == WAIT_OBJECT_0;
  };
  auto send = [&] {
    check.matched = false;
    return engine->send_message(engine->engine, kEchoChannel, message.data(),
                                message.size(), CheckReply,
                                &check) == kQuilletSendReplied &&
           check.matched;
  };

  LARGE_INTEGER frequency;
  QueryPerformanceFrequency(&frequency);
  const int64_t gap = static_cast<int64_t>(
      kGapMicroseconds * static_cast<double>(frequency.QuadPart) / 1e6);

  for (int round = 0; all_well && round < kWarmUpRounds; ++round) {
    all_well = hop() && send();
  }
  std::vector<int64_t> ticks(kTimings);
  for (const Pattern pattern : {kIsolated, kBackToBack}) {
    for (int block = 0; all_well && block < kRounds / kRoundsPerBlock;
         ++block) {
      // Which kind goes first alternates, so that neither always follows
      // the other.
      for (int turn = 0; all_well && turn < kKinds; ++turn) {
        const Kind kind = (turn == 0) == (block % 2 == 0) ? kFloor : kEmbedding;
        int64_t* out = ticks.data() + TimingsAt(pattern, kind) +
                       static_cast<size_t>(block) * kRoundsPerBlock;
        for (int i = 0; all_well && i < kRoundsPerBlock; ++i) {
          if (pattern == kIsolated) Pause(gap);
          const int64_t start = Now();
          all_well = kind == kFloor ? hop() : send();
          out[i] = Now() - start;
        }
      }
    }
  }
  // Timings of something else than what they claim reach the host as none.
  if (!all_well) ticks.clear();
  engine->send_message(engine->engine, kResultsChannel,
                       reinterpret_cast<const uint8_t*>(ticks.data()),
                       ticks.size() * sizeof(int64_t), IgnoreReply, nullptr);
  engine->close_window(engine->engine);
  return all_well ? 0 : 1;
}
