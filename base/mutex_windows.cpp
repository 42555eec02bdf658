#include <windows.h>

#include <cstdlib>

#include "base/log.h"
#include "base/mutex.h"

namespace firebase {

Mutex::Mutex(Mode mode) : handle_(nullptr), mode_(mode) {
  if (fail_creation_for_testing_) return;
  if (mode_ & Recursive) {
    handle_ = CreateMutexA(nullptr, FALSE, nullptr);
  } else {
    handle_ = CreateSemaphoreA(nullptr, 1, 1, nullptr);
  }
}

Mutex::~Mutex() {
  if (handle_ != nullptr) CloseHandle(handle_);
}

void Mutex::Acquire() {
  const DWORD ret = WaitForSingleObject(handle_, INFINITE);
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
    ReleaseMutex(handle_);
  } else {
    ReleaseSemaphore(handle_, 1, nullptr);
  }
}

}  // namespace firebase
