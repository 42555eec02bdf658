// The clock the scheduler reads: milliseconds since system start, from the
// system tick count (natively the monotonic clock). It does not follow
// changes of the wall clock.
#ifndef QUILLET_BASE_TICK_COUNT_H_
#define QUILLET_BASE_TICK_COUNT_H_

#include <cstdint>

namespace quillet {

// GetTickCount64: milliseconds since system start. Any thread.
uint64_t TickCountMs();

}  // namespace quillet

#endif  // QUILLET_BASE_TICK_COUNT_H_
