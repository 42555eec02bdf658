#include <windows.h>

#include "base/semaphore.h"

namespace firebase {

namespace {

// The owner's pointer is the handle (base/kernel_object.h).
HANDLE Handle(const quillet::UniqueKernelObject& object) {
  return reinterpret_cast<HANDLE>(object.get());
}

}  // namespace

Semaphore::Semaphore(int initial_count)
    : handle_(reinterpret_cast<quillet::internal::KernelObject*>(
          fail_creation_for_testing_ ? nullptr
                                     : CreateSemaphoreA(nullptr, initial_count,
                                                        0x7FFFFFFF, nullptr))) {
}

// The owner closes the handle.
Semaphore::~Semaphore() = default;

void Semaphore::Post() {
  // A post beyond the maximum count is refused by the kernel and ignored.
  ReleaseSemaphore(Handle(handle_), 1, nullptr);
}

void Semaphore::Wait() { WaitForSingleObject(Handle(handle_), INFINITE); }

bool Semaphore::TryWait() {
  return WaitForSingleObject(Handle(handle_), 0) == WAIT_OBJECT_0;
}

bool Semaphore::TimedWait(uint32_t timeout_ms) {
  return WaitForSingleObject(Handle(handle_), timeout_ms) == WAIT_OBJECT_0;
}

}  // namespace firebase
