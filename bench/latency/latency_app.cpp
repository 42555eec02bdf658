// The application of the channel latency benchmark (latency_data/app.so):
// on the application thread it sends the same message on the echo channel
// many times, timing each round trip with the performance counter, then
// hands the timings to the host on the results channel and closes the
// window.
#include <windows.h>

#include <cstdint>
#include <cstring>
#include <vector>

#include "bench/latency/latency_protocol.h"
#include "embedding/app_interface.h"

namespace {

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

}  // namespace

extern "C" __declspec(dllexport) int QuilletAppMain(
    const QuilletEngineApi* engine, int argc, const char* const* argv) {
  (void)argc;
  (void)argv;
  using namespace quillet::bench;
  std::vector<uint8_t> message(kMessageBytes);
  for (size_t i = 0; i < message.size(); ++i) {
    message[i] = static_cast<uint8_t>(i * 31 + 7);
  }

  LARGE_INTEGER start, end;
  std::vector<int64_t> ticks;
  ticks.reserve(kRounds);
  ReplyCheck check{message.size(), false};
  bool all_matched = true;
  for (int round = 0; round < kWarmUpRounds + kRounds; ++round) {
    QueryPerformanceCounter(&start);
    const QuilletSendResult result =
        engine->send_message(engine->engine, kEchoChannel, message.data(),
                             message.size(), CheckReply, &check);
    QueryPerformanceCounter(&end);
    if (result != kQuilletSendReplied) return 1;
    all_matched = all_matched && check.matched;
    if (round >= kWarmUpRounds) ticks.push_back(end.QuadPart - start.QuadPart);
  }
  // An echo that did not come back whole means the timings measured
  // something else: the host then receives no timings.
  if (!all_matched) ticks.clear();
  engine->send_message(engine->engine, kResultsChannel,
                       reinterpret_cast<const uint8_t*>(ticks.data()),
                       ticks.size() * sizeof(int64_t), IgnoreReply, nullptr);
  engine->close_window(engine->engine);
  return 0;
}
