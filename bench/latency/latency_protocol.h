// What the channel latency benchmark and its application agree on.
#ifndef QUILLET_BENCH_LATENCY_LATENCY_PROTOCOL_H_
#define QUILLET_BENCH_LATENCY_LATENCY_PROTOCOL_H_

#include <windows.h>

#include <cstddef>

namespace quillet {
namespace bench {

// The host answers every message here with the message's own bytes.
constexpr char kEchoChannel[] = "quillet/bench/echo";
// The application's last message: its round-trip times, one int64 of
// performance-counter ticks each, kRounds per pattern and kind, at
// TimingsAt (none when an echo did not come back whole or a hop could not
// be made).
constexpr char kResultsChannel[] = "quillet/bench/results";

// The application's two arguments, in this order, each a handle written in
// hexadecimal: the window that answers a kHopMessage posted to it by
// setting the event, and that event (auto-reset).
constexpr unsigned kHopMessage = 0x8000 + 1;  // WM_APP + 1

// An initializeApp message with a full options record is about this size.
constexpr size_t kMessageBytes = 400;
constexpr int kWarmUpRounds = 1000;
constexpr int kRounds = 10000;
// The floor and the embedding take turns in blocks of this many rounds, so
// that whatever changes while the benchmark runs (where the scheduler puts
// the threads, what else the machine does) falls on both alike.
constexpr int kRoundsPerBlock = 500;
static_assert(kRounds % kRoundsPerBlock == 0, "whole blocks");

// How the rounds follow each other.
enum Pattern {
  // Each message once the host's main thread is back in its wait: the
  // sender first lets kGapMicroseconds pass (yielding the processor). What
  // a user waits for when the interface calls the host.
  kIsolated = 0,
  // Each message as soon as the last reply is in: the host's turnaround,
  // as in a burst of calls that each await the one before.
  kBackToBack = 1,
};
constexpr int kPatterns = 2;
constexpr double kGapMicroseconds = 100;

// Both kinds run with the two threads held to processors of their own: the
// host's main thread to the first processor the process may use, the
// application thread to the second. Left to the scheduler, the two kinds
// meet different placements, which cost more than either mechanism: a
// sender woken through Wine's server (the floor's event) is mostly put on
// the main thread's processor, one woken directly (the mailbox's condition
// variable) on the other, and a hand-off between processors costs several
// microseconds more on a virtual machine. Held apart, both meet the
// placement of a machine whose interface thread and main thread each have
// a core.
enum Placement { kMainThreadProcessor = 0, kApplicationProcessor = 1 };

// The affinity mask of the `index`th processor the process may use; 0 when
// it may use fewer.
inline DWORD_PTR ProcessorMask(Placement index) {
  DWORD_PTR process = 0;
  DWORD_PTR system = 0;
  if (!GetProcessAffinityMask(GetCurrentProcess(), &process, &system)) {
    return 0;
  }
  for (int skipped = 0; process != 0; process &= process - 1, ++skipped) {
    if (skipped == index) return process & (~process + 1);
  }
  return 0;
}

// Holds the calling thread to its processor; false when there is none of
// its own or the scheduler refused.
inline bool HoldThreadTo(Placement index) {
  const DWORD_PTR mask = ProcessorMask(index);
  return mask != 0 && SetThreadAffinityMask(GetCurrentThread(), mask) != 0;
}

enum Kind { kFloor = 0, kEmbedding = 1 };
constexpr int kKinds = 2;

// Where a pattern's and kind's kRounds timings start in the results.
constexpr size_t TimingsAt(Pattern pattern, Kind kind) {
  return (static_cast<size_t>(pattern) * kKinds + kind) * kRounds;
}
constexpr size_t kTimings = static_cast<size_t>(kPatterns) * kKinds * kRounds;

}  // namespace bench
}  // namespace quillet

#endif  // QUILLET_BENCH_LATENCY_LATENCY_PROTOCOL_H_
