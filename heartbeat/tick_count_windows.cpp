#include <windows.h>

#include "heartbeat/tick_count.h"

namespace firebase {
namespace scheduler {

uint64_t TickCountMs() { return ::GetTickCount64(); }

}  // namespace scheduler
}  // namespace firebase
