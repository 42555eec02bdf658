// The embedding's own locks: an exclusive lock and a condition to sleep on
// under it, for the mailbox between the application thread and the main
// thread and for the messenger, which every channel message passes.
//
// On Windows they are an SRWLOCK taken exclusively and a CONDITION_VARIABLE:
// neither owns a kernel object, an uncontended lock and a wake with nobody
// asleep never leave the process, and a sleep and its wake are one kernel
// wait each. (The standard library's mutex and condition variable of this
// toolchain's thread library make several kernel calls per wait, each a
// round trip to the server under Wine.) The native build (slim_lock_posix.cpp)
// puts the standard library's mutex and condition variable behind the same
// interface, so that ThreadSanitizer sees every lock and wait.
//
// Neither is recursive, and a lock is released by the thread that took it.
// Any thread may use them.
#ifndef QUILLET_EMBEDDING_DLL_SLIM_LOCK_H_
#define QUILLET_EMBEDDING_DLL_SLIM_LOCK_H_

#include <chrono>
#include <cstdint>

#if defined(_WIN32)
#include <windows.h>
#else
#include <condition_variable>
#include <mutex>
#endif

namespace quillet {
namespace embedder {

// Meets the standard's Lockable requirements, so std::lock_guard and
// std::unique_lock take it.
class SlimLock {
 public:
  SlimLock();
  SlimLock(const SlimLock&) = delete;
  SlimLock& operator=(const SlimLock&) = delete;

  void lock();
  void unlock();

 private:
  friend class SlimCondition;
#if defined(_WIN32)
  SRWLOCK lock_;
#else
  std::mutex mutex_;
#endif
};

class SlimCondition {
 public:
  SlimCondition();
  SlimCondition(const SlimCondition&) = delete;
  SlimCondition& operator=(const SlimCondition&) = delete;

  // The caller holds `lock`; it is released while asleep and held again on
  // return. Returns once `done()` holds (checked under the lock first).
  template <typename Predicate>
  void Wait(SlimLock& lock, Predicate done) {
    while (!done()) SleepOnce(lock, kNoTimeout);
  }

  // As Wait, but gives up after `timeout_ms` milliseconds: returns `done()`
  // as it stands then.
  template <typename Predicate>
  bool WaitFor(SlimLock& lock, uint32_t timeout_ms, Predicate done) {
    using std::chrono::milliseconds;
    const auto deadline =
        std::chrono::steady_clock::now() + milliseconds(timeout_ms);
    while (!done()) {
      const int64_t left_ms = std::chrono::ceil<milliseconds>(
                                  deadline - std::chrono::steady_clock::now())
                                  .count();
      if (left_ms <= 0) return done();
      SleepOnce(lock, static_cast<uint32_t>(left_ms));
    }
    return true;
  }

  // Wakes every thread asleep on this condition. The caller may hold the
  // lock or not.
  void WakeAll();

 private:
  static constexpr uint32_t kNoTimeout = 0xFFFFFFFFu;

  // One sleep of at most `timeout_ms` milliseconds (kNoTimeout: without
  // limit); it may end early, for no reason.
  void SleepOnce(SlimLock& lock, uint32_t timeout_ms);

#if defined(_WIN32)
  CONDITION_VARIABLE condition_;
#else
  std::condition_variable condition_;
#endif
};

}  // namespace embedder
}  // namespace quillet

#endif  // QUILLET_EMBEDDING_DLL_SLIM_LOCK_H_
