// firebase::App: the entry points of the Firebase app core for the other
// subsystems.
//
// An App is a named instance of the app core, created from an AppOptions
// record. Besides the apps, the app core keeps a process-wide registry of
// the libraries that make up this Firebase client, each with a version; the
// user agent formed from it ("name/version" pairs in name order, separated
// by blanks) is what the daily heartbeat records.
//
// Every static operation here may be called from any thread. The library
// operations take the app registry lock (app/app_registry_lock.h), which is
// recursive, for their whole duration; they never fail.
#ifndef QUILLET_APP_APP_H_
#define QUILLET_APP_APP_H_

#include <string>

namespace firebase {

class App {
 public:
  // Registers `library` (UTF-8) with `version`, or replaces the version of
  // an existing entry, and rebuilds the user agent when something changed.
  // Replacing a different non-empty version logs a warning with the old and
  // the new version; registering the same version again logs nothing. Works
  // before any app exists.
  static void RegisterLibrary(const char* library, const char* version);

  // A copy of the current user agent; empty while nothing is registered.
  static std::string GetUserAgent();
};

}  // namespace firebase

#endif  // QUILLET_APP_APP_H_
