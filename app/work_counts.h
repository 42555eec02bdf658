// Counts of the app core's own work: how often the app registry was
// searched (each search a round trip on the app registry lock) and how often
// options were completed from the configuration files. Internal to the app
// core and its callers' tests; any thread.
//
// The product carries them because nothing else can tell, from outside the
// app core, that a caller (the firebase_core plugin) adds no search or
// completion of its own to App::Create: both leave no other trace when they
// find nothing. Each count is one relaxed atomic increment on a path that
// takes a kernel lock anyway.
#ifndef QUILLET_APP_WORK_COUNTS_H_
#define QUILLET_APP_WORK_COUNTS_H_

#include <cstdint>

namespace firebase {
namespace internal {

struct WorkCounts {
  uint64_t registry_lookups = 0;
  uint64_t option_completions = 0;
};

// The counts since the process started.
WorkCounts GetWorkCounts();

void CountRegistryLookup();
void CountOptionCompletion();

}  // namespace internal
}  // namespace firebase

#endif  // QUILLET_APP_WORK_COUNTS_H_
