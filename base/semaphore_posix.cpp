// The counting semaphore of the native build: a count under a pthread mutex
// and a condition variable on the monotonic clock, so that a timed wait is
// not moved by changes of the wall clock.
#include <pthread.h>

#include <cstdint>
#include <ctime>
#include <memory>
#include <new>

#include "base/posix/kernel_object.h"
#include "base/semaphore.h"

namespace firebase {
namespace {

constexpr int kMaxCount = 0x7FFFFFFF;

// Destroys what Create below made of it, which may be less than all of it
// when the system refused a part.
struct CountingSemaphore final : quillet::internal::KernelObject {
  ~CountingSemaphore() override {
    if (mutex_made) pthread_mutex_destroy(&mutex);
    if (posted_made) pthread_cond_destroy(&posted);
  }
  pthread_mutex_t mutex;
  pthread_cond_t posted;
  bool mutex_made = false;
  bool posted_made = false;
  int count = 0;  // guarded by `mutex`
};

timespec DeadlineAfter(uint32_t timeout_ms) {
  timespec deadline;
  clock_gettime(CLOCK_MONOTONIC, &deadline);
  deadline.tv_sec += timeout_ms / 1000;
  deadline.tv_nsec += static_cast<long>(timeout_ms % 1000) * 1000000L;
  if (deadline.tv_nsec >= 1000000000L) {
    deadline.tv_sec += 1;
    deadline.tv_nsec -= 1000000000L;
  }
  return deadline;
}

quillet::UniqueKernelObject Create(int initial_count) {
  std::unique_ptr<CountingSemaphore> semaphore(new (std::nothrow)
                                                   CountingSemaphore);
  if (semaphore == nullptr) return nullptr;
  semaphore->count = initial_count;
  pthread_condattr_t attributes;
  if (pthread_condattr_init(&attributes) != 0) return nullptr;
  semaphore->posted_made =
      pthread_condattr_setclock(&attributes, CLOCK_MONOTONIC) == 0 &&
      pthread_cond_init(&semaphore->posted, &attributes) == 0;
  pthread_condattr_destroy(&attributes);
  if (!semaphore->posted_made) return nullptr;
  semaphore->mutex_made = pthread_mutex_init(&semaphore->mutex, nullptr) == 0;
  if (!semaphore->mutex_made) return nullptr;
  return quillet::UniqueKernelObject(semaphore.release());
}

// Takes one count, waiting until `deadline` (monotonic clock; null: no
// limit). True when it did.
bool Take(const quillet::UniqueKernelObject& handle, const timespec* deadline) {
  auto* semaphore = static_cast<CountingSemaphore*>(handle.get());
  if (semaphore == nullptr) return false;
  if (pthread_mutex_lock(&semaphore->mutex) != 0) return false;
  int result = 0;
  while (semaphore->count == 0 && result == 0) {
    result = deadline == nullptr
                 ? pthread_cond_wait(&semaphore->posted, &semaphore->mutex)
                 : pthread_cond_timedwait(&semaphore->posted, &semaphore->mutex,
                                          deadline);
  }
  // A count that arrived with the time-out is still taken.
  const bool taken = semaphore->count > 0;
  if (taken) --semaphore->count;
  pthread_mutex_unlock(&semaphore->mutex);
  return taken;
}

}  // namespace

Semaphore::Semaphore(int initial_count)
    : handle_(fail_creation_for_testing_ ? nullptr : Create(initial_count)) {}

// The owner destroys the count.
Semaphore::~Semaphore() = default;

void Semaphore::Post() {
  auto* semaphore = static_cast<CountingSemaphore*>(handle_.get());
  if (semaphore == nullptr) return;
  pthread_mutex_lock(&semaphore->mutex);
  // A post beyond the maximum count is ignored, as the kernel refuses it on
  // Windows.
  if (semaphore->count < kMaxCount) {
    ++semaphore->count;
    pthread_cond_signal(&semaphore->posted);
  }
  pthread_mutex_unlock(&semaphore->mutex);
}

void Semaphore::Wait() { Take(handle_, nullptr); }

bool Semaphore::TryWait() {
  const timespec now = DeadlineAfter(0);
  return Take(handle_, &now);
}

bool Semaphore::TimedWait(uint32_t timeout_ms) {
  const timespec deadline = DeadlineAfter(timeout_ms);
  return Take(handle_, &deadline);
}

}  // namespace firebase
