// Internals of firebase::App: each app's own record, and the per-app
// loggers of the app registry, and App::Create with the reason it gave no
// app. Internal to the app core, its tests and benchmarks, and the
// firebase_core plugin.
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

// App::Create, which runs exactly this. When no app comes back and
// `why_not` is given, it receives why, as a sentence ending in a full stop:
// the required values still missing and the configuration file used ("API
// key missing from its options and from google-services.json, the
// configuration file used."), or that no configuration file in the working
// directory completed them. For callers that must say why, such as the
// firebase_core plugin, without looking up or completing anything
// themselves.
App* CreateApp(const AppOptions& options, const char* name,
               std::string* why_not);

// The logger in the registry record of the app named `name` (exact byte
// comparison), or null when no such app is registered. Takes the app
// registry lock.
Logger* FindAppLogger(const char* name);

}  // namespace internal
}  // namespace firebase

#endif  // QUILLET_APP_APP_INTERNAL_H_
