// A counting semaphore over a Windows kernel semaphore (maximum count
// 2147483647; natively a count under a pthread mutex and condition variable).
// The scheduler's worker sleeps on one and is woken by a post.
// Any thread may call any operation; the object must outlive every waiter.
#ifndef QUILLET_BASE_SEMAPHORE_H_
#define QUILLET_BASE_SEMAPHORE_H_

#include <atomic>
#include <cstdint>

#include "base/kernel_object.h"

namespace firebase {

class Semaphore {
 public:
  // Creation failures are not detected here (see valid()); every wait then
  // reports false or, for Wait, returns at once.
  explicit Semaphore(int initial_count);
  ~Semaphore();

  Semaphore(const Semaphore&) = delete;
  Semaphore& operator=(const Semaphore&) = delete;

  // Adds one count; posting beyond the maximum is ignored.
  void Post();
  // Takes one count, waiting without time limit.
  void Wait();
  // Takes one count if one is available now; true when it did.
  bool TryWait();
  // Takes one count, waiting at most `timeout_ms` (relative, passed to the
  // kernel unchanged); true when it did, false on time-out or failure.
  bool TimedWait(uint32_t timeout_ms);

  // Whether the system created the semaphore. Without it no wait waits, so
  // a thread that sleeps on it must sleep some other way.
  bool valid() const { return handle_ != nullptr; }

  // For tests: while set, semaphores constructed (on any thread) fail their
  // creation, as on a system out of resources.
  static void FailCreationForTesting(bool fail) {
    fail_creation_for_testing_ = fail;
  }

 private:
  static inline std::atomic<bool> fail_creation_for_testing_{false};

  // The Windows semaphore (natively the POSIX count); closed by its owner
  // when the Semaphore goes. Null when creation failed.
  quillet::UniqueKernelObject handle_;
};

}  // namespace firebase

#endif  // QUILLET_BASE_SEMAPHORE_H_
