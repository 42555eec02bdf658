/*
 * Reads the 64-bit tick count, which does not share the 32-bit counter's wrap after about 49.7
 * days.
 */
#include <windows.h>

#include "base/tick_count.h"

namespace quillet {

uint64_t TickCountMs() { return ::GetTickCount64(); }

}  // namespace quillet
