// Channel round trip through the embedding: the application thread sends a
// 400-byte message that a trivial host handler (installed through the
// client wrapper, as the firebase_core channels are) answers with the same
// bytes. The floor is a bare hop of the same shape without the embedding:
// the same application thread posts a message to the main thread's window
// and waits for an event that the window procedure sets. The two take
// turns in blocks of 500 on the same two threads, each held to a processor
// of its own (latency_protocol.h says why), so that scheduling and the
// machine's other work fall on both alike, 10000 rounds each after a
// warm-up, in two patterns: isolated (each message once the main thread is
// back in its wait) and back to back (each as soon as the last reply is
// in). Prints the median, 99th percentile and throughput of each, and the
// scripted application's own cost per message (reading a script, parsing it
// and writing replies, with an engine that answers at once), so that
// end-to-end figures can be told apart.
//
// The target: the isolated round trip's median at most the floor's. That
// is the wait a user sees when the interface calls the host. The floor
// makes the two hops every round trip needs (a posted message to wake the
// main thread, a kernel wait to wake the sender) and nothing else; the
// embedding's mailbox, which sleeps and wakes on SRWLOCK and
// CONDITION_VARIABLE, costs no more than that. Back to back is printed, not
// judged: there the sender's next message meets the main thread still on
// its way back to its wait, and a sender woken sooner (the mailbox's direct
// wake against the floor's, which goes through Wine's server) meets more of
// it; what that costs is Wine's server at work, not the mailbox.
#include <windows.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "base/testing/files.h"
#include "base/win/unique_resource.h"
#include "bench/latency/latency_protocol.h"
#include "bench/support/bench_support.h"
#include "dart_app/channel_script.h"
#include "embedding/windows/engine_project.h"
#include "embedding/windows/flutter_view_controller.h"

namespace {

using quillet::win::UniqueHandle;
using namespace quillet::bench;

constexpr double kTargetRatio = 1.0;
static_assert(kHopMessage == WM_APP + 1, "a message of the application's own");
constexpr wchar_t kWindowClass[] = L"QuilletLatencyBench";

double g_us_per_tick = 0;

struct Figures {
  double median_us = 0;
  double p99_us = 0;
  double per_second = 0;
};

Figures Summarise(const std::vector<int64_t>& ticks) {
  Figures figures;
  if (ticks.empty()) return figures;
  std::vector<double> us;
  us.reserve(ticks.size());
  double total_us = 0;
  for (int64_t t : ticks) {
    us.push_back(static_cast<double>(t) * g_us_per_tick);
    total_us += us.back();
  }
  figures.median_us = quillet::bench::Median(us);
  figures.p99_us = quillet::bench::Quantile(us, 0.99);
  figures.per_second = static_cast<double>(ticks.size()) / (total_us / 1e6);
  return figures;
}

void Print(const char* label, const Figures& figures) {
  std::printf("%-36s median %7.2f us   p99 %8.2f us   %9.0f round trips/s\n",
              label, figures.median_us, figures.p99_us, figures.per_second);
}

// The main thread's window: sets the hop event, and ends the loop when the
// application closes it.
HANDLE g_hop_event = nullptr;

LRESULT CALLBACK WindowProc(HWND window, UINT message, WPARAM wparam,
                            LPARAM lparam) {
  switch (message) {
    case kHopMessage:
      SetEvent(g_hop_event);
      return 0;
    case WM_CLOSE:
      PostQuitMessage(0);
      return 0;
  }
  return DefWindowProcW(window, message, wparam, lparam);
}

void RunMessageLoop() {
  MSG message;
  while (GetMessageW(&message, nullptr, 0, 0) > 0) {
    TranslateMessage(&message);
    DispatchMessageW(&message);
  }
}

std::string HexArgument(const void* handle) {
  return quillet::bench::Format(
      "%llx",
      static_cast<unsigned long long>(reinterpret_cast<uintptr_t>(handle)));
}

// The application in latency_data/app.so times both kinds of round trip on
// its own thread, in turns (latency_app.cpp): the floor's hop to `window`,
// answered by WindowProc above, and the embedding's send, answered by a
// handler installed through the client wrapper. Its timings, laid out as
// TimingsAt says; false when it reported none.
bool Measure(HWND window, std::vector<int64_t>* timings) {
  UniqueHandle event(CreateEventW(nullptr, FALSE, FALSE, nullptr));
  g_hop_event = event.get();
  flutter::EngineProject project(L"latency_data");
  project.dart_entrypoint_arguments = {HexArgument(window),
                                       HexArgument(event.get())};
  flutter::FlutterViewController controller(400, 300, project);
  if (controller.engine() == nullptr || controller.view() == nullptr) {
    return false;
  }
  SetParent(controller.view()->GetNativeWindow(), window);
  flutter::BinaryMessenger* messenger = controller.engine()->messenger();
  messenger->SetMessageHandler(
      kEchoChannel, [](const uint8_t* message, size_t size,
                       flutter::BinaryReply reply) { reply(message, size); });
  messenger->SetMessageHandler(
      kResultsChannel, [timings](const uint8_t* message, size_t size,
                                 flutter::BinaryReply reply) {
        timings->resize(size / sizeof(int64_t));
        if (size > 0)
          std::memcpy(timings->data(), message, timings->size() * 8);
        reply(nullptr, 0);
      });
  RunMessageLoop();  // until the application closes the window
  g_hop_event = nullptr;
  return timings->size() == kTimings;
}

// The figures of one pattern and kind.
Figures SummariseAt(const std::vector<int64_t>& timings, Pattern pattern,
                    Kind kind) {
  const auto first = timings.begin() + TimingsAt(pattern, kind);
  return Summarise(std::vector<int64_t>(first, first + kRounds));
}

// ---- The scripted application's own cost ----

QuilletSendResult AnswerAtOnce(void*, const char*, const uint8_t* message,
                               size_t size, QuilletReplyReceiver receiver,
                               void* user_data) {
  receiver(message, size, user_data);
  return kQuilletSendReplied;
}

// Microseconds per message to read a script of kRounds messages from a
// file, parse it and write the replies file, with no engine in the way.
double MeasureScriptedCost() {
  static const char kHex[] = "0123456789abcdef";
  std::string line = std::string(kEchoChannel) + " ";
  for (size_t i = 0; i < kMessageBytes; ++i) {
    const uint8_t byte = static_cast<uint8_t>(i * 31 + 7);
    line += kHex[byte >> 4];
    line += kHex[byte & 15];
  }
  line += "\n";
  std::string script;
  for (int i = 0; i < kRounds; ++i) script += line;

  const quillet::testing::ScopedTempDir folder;
  const std::filesystem::path script_path = folder.path() / "script.txt";
  const std::filesystem::path replies_path = folder.path() / "replies.txt";
  if (!quillet::testing::WriteFileBytes(script_path, script)) return 0;

  QuilletEngineApi engine{};
  engine.struct_size = sizeof(engine);
  engine.send_message = AnswerAtOnce;

  LARGE_INTEGER start, end;
  QueryPerformanceCounter(&start);
  const std::string text =
      quillet::testing::ReadFileBytes(script_path).value_or(std::string());
  std::vector<quillet::dart_app::ScriptStep> steps;
  std::string error;
  bool ok = quillet::dart_app::ParseChannelScript(text, &steps, &error);
  FILE* replies = _wfopen(replies_path.c_str(), L"wb");
  ok = ok && replies != nullptr &&
       quillet::dart_app::RunChannelScript(&engine, steps, replies);
  if (replies != nullptr) std::fclose(replies);
  QueryPerformanceCounter(&end);
  if (!ok || steps.size() != static_cast<size_t>(kRounds)) return 0;
  return (end.QuadPart - start.QuadPart) * g_us_per_tick / kRounds;
}

}  // namespace

int main() {
  LARGE_INTEGER frequency;
  QueryPerformanceFrequency(&frequency);
  g_us_per_tick = 1e6 / static_cast<double>(frequency.QuadPart);

  // The application thread takes the second processor itself.
  if (ProcessorMask(kApplicationProcessor) == 0 ||
      !HoldThreadTo(kMainThreadProcessor)) {
    std::printf(
        "latency_bench: needs two processors, one for each thread it "
        "times\n");
    return 1;
  }

  WNDCLASSW window_class{};
  window_class.lpfnWndProc = WindowProc;
  window_class.hInstance = GetModuleHandleW(nullptr);
  window_class.lpszClassName = kWindowClass;
  RegisterClassW(&window_class);
  HWND window = CreateWindowExW(0, kWindowClass, L"latency",
                                WS_OVERLAPPEDWINDOW, 0, 0, 400, 300, nullptr,
                                nullptr, window_class.hInstance, nullptr);
  if (window == nullptr) {
    std::printf("latency_bench: could not create the window\n");
    return 1;
  }

  std::printf(
      "channel round trip, %zu-byte message, %d rounds of each after %d "
      "warm-up\n",
      kMessageBytes, kRounds, kWarmUpRounds);
  std::printf(
      "main thread held to processor %lu, application thread to the next "
      "the process may use\n",
      GetCurrentProcessorNumber());
  std::vector<int64_t> timings;
  const bool ok = Measure(window, &timings);
  DestroyWindow(window);
  if (!ok) {
    std::printf("latency_bench: the application did not report its timings\n");
    return 1;
  }
  const Figures floor = SummariseAt(timings, kIsolated, kFloor);
  const Figures embedding = SummariseAt(timings, kIsolated, kEmbedding);
  std::printf("isolated (%.0f us between a reply and the next message)\n",
              kGapMicroseconds);
  Print("  floor (post + event)", floor);
  Print("  embedding (send + echo handler)", embedding);
  const Figures burst_floor = SummariseAt(timings, kBackToBack, kFloor);
  const Figures burst = SummariseAt(timings, kBackToBack, kEmbedding);
  std::printf("back to back (not judged)\n");
  Print("  floor (post + event)", burst_floor);
  Print("  embedding (send + echo handler)", burst);
  std::printf("  embedding / floor: %.2fx\n",
              burst.median_us / burst_floor.median_us);
  const double scripted_us = MeasureScriptedCost();
  std::printf(
      "%-36s %7.2f us per message (script read, parsed, replies written)\n",
      "scripted application's own cost", scripted_us);

  using quillet::bench::Format;
  quillet::bench::Verdict(
      "latency",
      Format("isolated round trip's median at most %.1fx the floor's",
             kTargetRatio),
      embedding.median_us, Format("round trip %.1f us", embedding.median_us),
      floor.median_us, Format("post + event %.1f us", floor.median_us),
      kTargetRatio);
  return 0;
}
