#include "app/app_registry_lock.h"

namespace firebase {

Mutex& AppRegistryLock() {
  // Never freed; see the header.
  static Mutex* const lock = new Mutex(Mutex::Recursive);
  return *lock;
}

namespace {
// Creates the lock during static initialisation rather than on first use.
[[maybe_unused]] Mutex& g_app_registry_lock_init = AppRegistryLock();
}  // namespace

}  // namespace firebase
