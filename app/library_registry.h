// The library registry: which software libraries make up this Firebase
// client, each with a version, and the user-agent text formed from them.
//
// Internal to the app core; other subsystems use App::RegisterLibrary and
// App::GetUserAgent (app/app.h). There is one process-wide registry, created
// on first use and never freed, guarded by the app registry lock
// (app/app_registry_lock.h). The free functions below take that lock for
// their whole duration, so any thread may call them; the lock is recursive,
// so they may also be called while it is already held.
//
// The user agent is "name/version" for every entry in name order (byte-wise,
// a shorter name first on a common prefix), separated by single blanks, and
// empty while nothing is registered. It is rebuilt after every change.
#ifndef QUILLET_APP_LIBRARY_REGISTRY_H_
#define QUILLET_APP_LIBRARY_REGISTRY_H_

#include <map>
#include <string>

namespace firebase {

// Version of the app core, as it appears in the user agent ("fire-cpp").
constexpr char kFirebaseCppVersion[] = "13.5.0";

// One registry's state. The process-wide instance is reached only through
// the free functions below; tests may own instances of their own. Not
// thread-safe by itself: the free functions hold the app registry lock
// around every call on the process-wide instance.
class LibraryRegistry {
 public:
  LibraryRegistry() = default;

  LibraryRegistry(const LibraryRegistry&) = delete;
  LibraryRegistry& operator=(const LibraryRegistry&) = delete;

  // Stores `version` (UTF-8, may be empty) under `library` and rebuilds the
  // user agent if that changed anything. Replacing a different non-empty
  // version logs a warning with the old and the new version; the same
  // version again is no change and logs nothing.
  void RegisterLibrary(const char* library, const char* version);

  // Registers the app core's five built-in entries, once per registry;
  // later calls do nothing.
  void RegisterCommonLibraries();

  const std::string& user_agent() const { return user_agent_; }

 private:
  void RebuildUserAgent();

  // Ordered by byte-wise comparison of the names.
  std::map<std::string, std::string> versions_;
  std::string user_agent_;
  bool common_libraries_registered_ = false;
};

// The process-wide registry operations. Each takes the app registry lock
// and creates the registry if it does not exist yet.
void RegisterLibrary(const char* library, const char* version);
void RegisterCommonLibraries();
// A copy of the current user agent, taken under the lock.
std::string GetUserAgent();

}  // namespace firebase

#endif  // QUILLET_APP_LIBRARY_REGISTRY_H_
