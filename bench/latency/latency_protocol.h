// What the channel latency benchmark and its application agree on.
#ifndef QUILLET_BENCH_LATENCY_LATENCY_PROTOCOL_H_
#define QUILLET_BENCH_LATENCY_LATENCY_PROTOCOL_H_

#include <cstddef>

namespace quillet {
namespace bench {

// The host answers every message here with the message's own bytes.
constexpr char kEchoChannel[] = "quillet/bench/echo";
// The application's last message: its round-trip times, one int64 of
// performance-counter ticks each, in sending order (none when an echo did
// not come back whole).
constexpr char kResultsChannel[] = "quillet/bench/results";

// An initializeApp message with a full options record is about this size.
constexpr size_t kMessageBytes = 400;
constexpr int kWarmUpRounds = 1000;
constexpr int kRounds = 20000;

}  // namespace bench
}  // namespace quillet

#endif  // QUILLET_BENCH_LATENCY_LATENCY_PROTOCOL_H_
