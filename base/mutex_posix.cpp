// Locks of the native build. Recursive: a robust, recursive pthread mutex,
// so that a wait on a mutex whose owner thread ended is reported as on
// Windows. Non-recursive: a one-count semaphore made of a pthread mutex, a
// condition variable and a flag, which any thread may release.
#include <pthread.h>

#include <cerrno>
#include <cstdlib>
#include <memory>
#include <new>

#include "base/log.h"
#include "base/mutex.h"
#include "base/posix/kernel_object.h"

namespace firebase {
namespace {

// Each destroys what its Create function below made of it, which may be
// less than all of it when the system refused a part.
struct RecursiveLock final : quillet::internal::KernelObject {
  ~RecursiveLock() override {
    if (mutex_made) pthread_mutex_destroy(&mutex);
  }
  pthread_mutex_t mutex;
  bool mutex_made = false;
};

struct OneCountSemaphore final : quillet::internal::KernelObject {
  ~OneCountSemaphore() override {
    if (released_made) pthread_cond_destroy(&released);
    if (mutex_made) pthread_mutex_destroy(&mutex);
  }
  pthread_mutex_t mutex;
  pthread_cond_t released;
  bool mutex_made = false;
  bool released_made = false;
  bool available = true;  // guarded by `mutex`
};

// Creation failures leave a null owner, which the first Acquire reports.
quillet::UniqueKernelObject CreateRecursiveLock() {
  std::unique_ptr<RecursiveLock> lock(new (std::nothrow) RecursiveLock);
  if (lock == nullptr) return nullptr;
  pthread_mutexattr_t attributes;
  if (pthread_mutexattr_init(&attributes) != 0) return nullptr;
  lock->mutex_made =
      pthread_mutexattr_settype(&attributes, PTHREAD_MUTEX_RECURSIVE) == 0 &&
      pthread_mutexattr_setrobust(&attributes, PTHREAD_MUTEX_ROBUST) == 0 &&
      pthread_mutex_init(&lock->mutex, &attributes) == 0;
  pthread_mutexattr_destroy(&attributes);
  if (!lock->mutex_made) return nullptr;
  return quillet::UniqueKernelObject(lock.release());
}

quillet::UniqueKernelObject CreateOneCountSemaphore() {
  std::unique_ptr<OneCountSemaphore> semaphore(new (std::nothrow)
                                                   OneCountSemaphore);
  if (semaphore == nullptr) return nullptr;
  semaphore->mutex_made = pthread_mutex_init(&semaphore->mutex, nullptr) == 0;
  semaphore->released_made =
      semaphore->mutex_made &&
      pthread_cond_init(&semaphore->released, nullptr) == 0;
  if (!semaphore->released_made) return nullptr;
  return quillet::UniqueKernelObject(semaphore.release());
}

// Zero when the calling thread now holds the lock, like a wait that reports
// WAIT_OBJECT_0; anything else is a failed acquire.
int AcquireOneCount(OneCountSemaphore* semaphore) {
  int result = pthread_mutex_lock(&semaphore->mutex);
  if (result != 0) return result;
  while (!semaphore->available && result == 0) {
    result = pthread_cond_wait(&semaphore->released, &semaphore->mutex);
  }
  if (result == 0) semaphore->available = false;
  pthread_mutex_unlock(&semaphore->mutex);
  return result;
}

}  // namespace

Mutex::Mutex(Mode mode) : mode_(mode) {
  if (fail_creation_for_testing_) return;
  handle_ =
      (mode_ & Recursive) ? CreateRecursiveLock() : CreateOneCountSemaphore();
}

// The owner destroys the lock.
Mutex::~Mutex() = default;

void Mutex::Acquire() {
  int result = EINVAL;
  if (handle_ != nullptr) {
    // EOWNERDEAD (the owner thread ended holding it) counts as a failure,
    // as an abandoned mutex does on Windows; the lock is held all the same.
    result =
        (mode_ & Recursive)
            ? pthread_mutex_lock(
                  &static_cast<RecursiveLock*>(handle_.get())->mutex)
            : AcquireOneCount(static_cast<OneCountSemaphore*>(handle_.get()));
  }
  if (result != 0) {
    // The logging lock is a Mutex too: if it is the one that failed, the
    // report below would come back here, so end the process at once.
    static thread_local bool reporting = false;
    if (reporting) std::abort();
    reporting = true;
    // The same text as the Windows build's, so that one test reads both.
    LogAssert("ret == ((((DWORD )0x00000000L) ) + 0 )");
  }
}

void Mutex::Release() {
  if (handle_ == nullptr) return;
  if (mode_ & Recursive) {
    // Errors (a release by a non-owner, one too many) are ignored on
    // purpose, as on Windows.
    pthread_mutex_unlock(&static_cast<RecursiveLock*>(handle_.get())->mutex);
    return;
  }
  auto* semaphore = static_cast<OneCountSemaphore*>(handle_.get());
  pthread_mutex_lock(&semaphore->mutex);
  // A release beyond the one count changes nothing.
  semaphore->available = true;
  pthread_cond_signal(&semaphore->released);
  pthread_mutex_unlock(&semaphore->mutex);
}

}  // namespace firebase
