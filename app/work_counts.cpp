#include "app/work_counts.h"

#include <atomic>

namespace firebase {
namespace internal {
namespace {

// Relaxed: the counts order nothing, and a test reads them after the work
// it counts has returned on its own thread.
std::atomic<uint64_t> g_registry_lookups{0};
std::atomic<uint64_t> g_option_completions{0};

}  // namespace

WorkCounts GetWorkCounts() {
  WorkCounts counts;
  counts.registry_lookups = g_registry_lookups.load(std::memory_order_relaxed);
  counts.option_completions =
      g_option_completions.load(std::memory_order_relaxed);
  return counts;
}

void CountRegistryLookup() {
  g_registry_lookups.fetch_add(1, std::memory_order_relaxed);
}

void CountOptionCompletion() {
  g_option_completions.fetch_add(1, std::memory_order_relaxed);
}

}  // namespace internal
}  // namespace firebase
