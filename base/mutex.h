// Locks of the app core and the heartbeat subsystem.
//
// Mutex is either recursive (a Windows mutex, owned by the acquiring thread,
// which may acquire it again and must release it as often) or non-recursive
// (a Windows semaphore with one count, owned by no thread: any thread may
// release it, and a second acquire on the same thread blocks). Every
// operation is one kernel call; the only check is that a wait really
// acquired the lock, and a failed wait is an assertion that ends the process.
// The native build (mutex_posix.cpp) keeps these semantics with a robust
// recursive pthread mutex and a one-count semaphore of its own.
//
// Take locks through MutexLock scopes. Any thread may use either class.
#ifndef QUILLET_BASE_MUTEX_H_
#define QUILLET_BASE_MUTEX_H_

#include <atomic>

#include "base/kernel_object.h"

namespace firebase {

class Mutex {
 public:
  enum Mode {
    NonRecursive = 0,
    Recursive = 1,
  };

  // Creates the kernel object; a creation failure is not detected here but
  // at the first Acquire, which then ends the process.
  explicit Mutex(Mode mode);
  ~Mutex();

  Mutex(const Mutex&) = delete;
  Mutex& operator=(const Mutex&) = delete;

  // Waits without time limit. A wait that does not report the object as
  // acquired (an abandoned or invalid mutex) is logged at assert level.
  void Acquire();
  // Kernel errors (a release by a non-owner, one too many) are ignored.
  void Release();

  // For tests: while set, mutexes constructed (on any thread) fail their
  // creation, as on a system out of resources, and so every wait on them.
  static void FailCreationForTesting(bool fail) {
    fail_creation_for_testing_ = fail;
  }

 private:
  static inline std::atomic<bool> fail_creation_for_testing_{false};

  // The Windows mutex or one-count semaphore (natively the POSIX lock);
  // closed by its owner when the Mutex goes. Null when creation failed.
  quillet::UniqueKernelObject handle_;
  int mode_;  // Mode flags; bit 0 set means recursive.
};

// Holds a Mutex for the scope of the guard.
class MutexLock {
 public:
  explicit MutexLock(Mutex& mutex) : mutex_(mutex) { mutex_.Acquire(); }
  ~MutexLock() { mutex_.Release(); }

  MutexLock(const MutexLock&) = delete;
  MutexLock& operator=(const MutexLock&) = delete;

 private:
  Mutex& mutex_;
};

}  // namespace firebase

#endif  // QUILLET_BASE_MUTEX_H_
