#include <windows.h>

#include <cstdlib>

#include "base/log.h"
#include "base/mutex.h"

namespace firebase {

namespace {

// The owner's pointer is the handle (base/kernel_object.h).
quillet::UniqueKernelObject Own(HANDLE handle) {
  return quillet::UniqueKernelObject(
      reinterpret_cast<quillet::internal::KernelObject*>(handle));
}
HANDLE Handle(const quillet::UniqueKernelObject& object) {
  return reinterpret_cast<HANDLE>(object.get());
}

}  // namespace

Mutex::Mutex(Mode mode) : mode_(mode) {
  if (fail_creation_for_testing_) return;
  if (mode_ & Recursive) {
    handle_ = Own(CreateMutexA(nullptr, FALSE, nullptr));
  } else {
    handle_ = Own(CreateSemaphoreA(nullptr, 1, 1, nullptr));
  }
}

// The owner closes the handle.
Mutex::~Mutex() = default;

void Mutex::Acquire() {
  const DWORD ret = WaitForSingleObject(Handle(handle_), INFINITE);
  if (ret != WAIT_OBJECT_0) {
    // The logging lock is a Mutex too: if it is the one that failed, the
    // report below would come back here, so end the process at once.
    static thread_local bool reporting = false;
    if (reporting) std::abort();
    reporting = true;
    LogAssert("ret == ((((DWORD )0x00000000L) ) + 0 )");
  }
}

void Mutex::Release() {
  // The result is ignored on purpose: a release that the kernel refuses
  // changes nothing.
  if (mode_ & Recursive) {
    ReleaseMutex(Handle(handle_));
  } else {
    ReleaseSemaphore(Handle(handle_), 1, nullptr);
  }
}

}  // namespace firebase
