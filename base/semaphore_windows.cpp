#include <windows.h>

#include "base/semaphore.h"

namespace firebase {

Semaphore::Semaphore(int initial_count)
    : handle_(fail_creation_for_testing_
                  ? nullptr
                  : CreateSemaphoreA(nullptr, initial_count, 0x7FFFFFFF,
                                     nullptr)) {}

Semaphore::~Semaphore() { CloseHandle(handle_); }

void Semaphore::Post() {
  // A post beyond the maximum count is refused by the kernel and ignored.
  ReleaseSemaphore(handle_, 1, nullptr);
}

void Semaphore::Wait() { WaitForSingleObject(handle_, INFINITE); }

bool Semaphore::TryWait() {
  return WaitForSingleObject(handle_, 0) == WAIT_OBJECT_0;
}

bool Semaphore::TimedWait(uint32_t timeout_ms) {
  return WaitForSingleObject(handle_, timeout_ms) == WAIT_OBJECT_0;
}

}  // namespace firebase
