// The scheduler's clock: milliseconds since system start, from the system
// tick count (natively the monotonic clock). It does not follow changes of
// the wall clock.
#ifndef QUILLET_HEARTBEAT_TICK_COUNT_H_
#define QUILLET_HEARTBEAT_TICK_COUNT_H_

#include <cstdint>

namespace firebase {
namespace scheduler {

// GetTickCount64: milliseconds since system start. Any thread.
uint64_t TickCountMs();

}  // namespace scheduler
}  // namespace firebase

#endif  // QUILLET_HEARTBEAT_TICK_COUNT_H_
