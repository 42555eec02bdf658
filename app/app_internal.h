// Internals of firebase::App: each app's own record, and the per-app
// loggers of the app registry. Internal to the app core and its tests;
// others find what they need in app/create_app.h and app/heartbeat_wait.h.
//
// The app registry (in app.cpp) keeps one record per app name in a map
// guarded by the app registry lock (app/app_registry_lock.h); the map owns
// the records, and each record holds the app's logger. Nothing is ever
// removed: apps, records, loggers and heartbeat controllers live until the
// process ends.
#ifndef QUILLET_APP_APP_INTERNAL_H_
#define QUILLET_APP_APP_INTERNAL_H_

#include <memory>
#include <string>

#include "app/app.h"
#include "app/app_options.h"
#include "app/create_app.h"
#include "base/logger.h"
#include "heartbeat/date_provider.h"
#include "heartbeat/heartbeat_controller.h"

namespace firebase {
namespace internal {

// What an app owns beyond its name and options.
struct AppInternal {
  // The app's heartbeat controller; this is its long-lived owner. Set by
  // App::Create once the app is registered.
  std::shared_ptr<heartbeat::HeartbeatController> heartbeat_controller;
  // The date source the controller refers to.
  heartbeat::DateProviderImpl date_provider;
};

// The logger in the registry record of the app named `name` (exact byte
// comparison), or null when no such app is registered. Takes the app
// registry lock.
Logger* FindAppLogger(const char* name);

}  // namespace internal
}  // namespace firebase

#endif  // QUILLET_APP_APP_INTERNAL_H_
