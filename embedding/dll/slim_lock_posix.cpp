#include "embedding/dll/slim_lock.h"

namespace quillet {
namespace embedder {

SlimLock::SlimLock() = default;

void SlimLock::lock() { mutex_.lock(); }

void SlimLock::unlock() { mutex_.unlock(); }

SlimCondition::SlimCondition() = default;

void SlimCondition::SleepOnce(SlimLock& lock, uint32_t timeout_ms) {
  // The caller holds the mutex already; it keeps holding it afterwards.
  std::unique_lock<std::mutex> held(lock.mutex_, std::adopt_lock);
  if (timeout_ms == kNoTimeout) {
    condition_.wait(held);
  } else {
    condition_.wait_for(held, std::chrono::milliseconds(timeout_ms));
  }
  held.release();
}

void SlimCondition::WakeAll() { condition_.notify_all(); }

}  // namespace embedder
}  // namespace quillet
