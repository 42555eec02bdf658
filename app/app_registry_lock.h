// The app registry lock: one process-wide recursive lock that guards the app
// map, the default app and the library registry of the app core.
//
// Internal to the app core. It is created during static initialisation, so
// it exists before any app or library is registered, and it is deliberately
// never freed: scheduler threads may still read the user agent while the
// process runs its exit handlers.
//
// Lock order: a scheduler request's status lock before this lock, this lock
// before the logging lock (so code holding it may log).
#ifndef QUILLET_APP_APP_REGISTRY_LOCK_H_
#define QUILLET_APP_APP_REGISTRY_LOCK_H_

#include "base/mutex.h"

namespace firebase {

// The process-wide app registry lock (recursive). Any thread may take it,
// always through a MutexLock scope.
Mutex& AppRegistryLock();

}  // namespace firebase

#endif  // QUILLET_APP_APP_REGISTRY_LOCK_H_
