// firebase::App: the entry points of the Firebase app core for the other
// subsystems.
//
// An App is a named instance of the app core, created from an AppOptions
// record. The app registry keeps every app by name, for the whole process:
// nothing removes or destroys an app. The app named "__FIRAPP_DEFAULT" is
// the default app; no name is ever substituted for it. Creating an app gives
// it a logger of its own and starts its daily usage heartbeat, which runs on
// the app's own scheduler thread: App::Create never waits for it.
//
// Besides the apps, the app core keeps a process-wide registry of the
// libraries that make up this Firebase client, each with a version; the
// user agent formed from it ("name/version" pairs in name order, separated
// by blanks) is what the daily heartbeat records.
//
// Every static operation here may be called from any thread. They take the
// app registry lock (app/app_registry_lock.h), which is recursive, and hold
// it only for short steps, never while options are loaded or a heartbeat
// controller is built. App::Create must not run for the same name on two
// threads at once; in this program all apps are created on the platform
// thread.
#ifndef QUILLET_APP_APP_H_
#define QUILLET_APP_APP_H_

#include <memory>
#include <string>
#include <vector>

#include "app/app_options.h"

namespace firebase {

class App;

namespace internal {
struct AppInternal;
App* CreateApp(const AppOptions& options, const char* name,
               std::string* why_not);
}  // namespace internal

// The name of the default app.
constexpr char kDefaultAppName[] = "__FIRAPP_DEFAULT";

class App {
 public:
  // Returns the app named `name` (NUL-terminated UTF-8, not null) if there
  // is one, unchanged: its options are not compared, an error is logged and
  // no new heartbeat starts. Otherwise completes a copy of `options` from
  // the default configuration files (AppOptions::PopulateMissingFromDefaults)
  // and returns null, registering nothing, if required values are still
  // missing; else registers the built-in libraries, registers a new app,
  // creates its heartbeat controller on this thread (which creates the
  // heartbeat folder and file if missing) and queues its heartbeat.
  static App* Create(const AppOptions& options, const char* name);

  // The app named `name` (exact byte comparison), or null.
  static App* Find(const char* name);

  // Every registered app: the others in name order (byte-wise), then the
  // default app if there is one. The caller owns the vector, not the apps.
  static std::vector<App*> GetApps();

  // The app's name, as given to Create.
  const char* name() const { return name_.c_str(); }
  // The app's options after completion from the configuration files.
  const AppOptions& options() const { return options_; }

  // Internal to the app core, its tests and benchmarks.
  internal::AppInternal* internal() const { return internal_.get(); }

  // Registers `library` (UTF-8) with `version`, or replaces the version of
  // an existing entry, and rebuilds the user agent when something changed.
  // Replacing a different non-empty version logs a warning with the old and
  // the new version; registering the same version again logs nothing. Works
  // before any app exists.
  static void RegisterLibrary(const char* library, const char* version);

  // A copy of the current user agent; empty while nothing is registered.
  static std::string GetUserAgent();

 private:
  friend App* internal::CreateApp(const AppOptions& options, const char* name,
                                  std::string* why_not);

  App(const char* name, const AppOptions& options);
  // Apps are never destroyed: the registry and scheduler threads keep
  // pointers to them until the process ends.
  ~App();

  std::string name_;
  AppOptions options_;
  std::unique_ptr<internal::AppInternal> internal_;
};

}  // namespace firebase

#endif  // QUILLET_APP_APP_H_
