#include <windows.h>

#include "base/tick_count.h"

namespace firebase {

uint64_t TickCountMs() { return ::GetTickCount64(); }

}  // namespace firebase
