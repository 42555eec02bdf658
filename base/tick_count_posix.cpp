#include <ctime>

#include "base/tick_count.h"

namespace quillet {

uint64_t TickCountMs() {
  // The monotonic clock counts from an unspecified start (system start on
  // Linux) and, like the tick count, ignores changes of the wall clock.
  timespec now;
  clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<uint64_t>(now.tv_sec) * 1000u +
         static_cast<uint64_t>(now.tv_nsec) / 1000000u;
}

}  // namespace quillet
