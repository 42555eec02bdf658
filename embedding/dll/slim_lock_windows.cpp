#include <windows.h>

#include "embedding/dll/slim_lock.h"

namespace quillet {
namespace embedder {

SlimLock::SlimLock() { InitializeSRWLock(&lock_); }

void SlimLock::lock() { AcquireSRWLockExclusive(&lock_); }

void SlimLock::unlock() { ReleaseSRWLockExclusive(&lock_); }

SlimCondition::SlimCondition() { InitializeConditionVariable(&condition_); }

void SlimCondition::SleepOnce(SlimLock& lock, uint32_t timeout_ms) {
  // A time-out (FALSE, ERROR_TIMEOUT) is told apart by the caller's clock;
  // the lock is held again either way.
  SleepConditionVariableSRW(&condition_, &lock.lock_,
                            timeout_ms == kNoTimeout ? INFINITE : timeout_ms,
                            0);
}

void SlimCondition::WakeAll() { WakeAllConditionVariable(&condition_); }

}  // namespace embedder
}  // namespace quillet
