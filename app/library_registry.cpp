#include "app/library_registry.h"

#include "app/app_registry_lock.h"
#include "base/log.h"
#include "base/mutex.h"

namespace firebase {
namespace {

// The app core's own entries, registered in this order.
constexpr struct {
  const char* library;
  const char* version;
} kCommonLibraries[] = {
    {"fire-cpp", kFirebaseCppVersion},
    {"fire-cpp-os", "windows"},
    {"fire-cpp-arch", "x86_64"},
    {"fire-cpp-stl", "MD"},
    {"fire-cpp-buildsrc", "github_action_built"},
};

// The process-wide registry, guarded by the app registry lock. Created on
// first use and deliberately never freed (scheduler threads read the user
// agent until the process ends).
LibraryRegistry* g_library_registry = nullptr;

// Caller holds the app registry lock.
LibraryRegistry& ProcessRegistry() {
  if (g_library_registry == nullptr) g_library_registry = new LibraryRegistry();
  return *g_library_registry;
}

}  // namespace

void LibraryRegistry::RegisterLibrary(const char* library,
                                      const char* version) {
  bool changed = true;
  auto existing = versions_.find(library);
  if (existing != versions_.end() && !existing->second.empty()) {
    if (existing->second == version) {
      changed = false;
    } else {
      LogWarning(
          "Library %s is already registered with version %s. This will be "
          "overridden with version %s.",
          library, existing->second.c_str(), version);
    }
  }
  versions_[library] = version;
  if (changed) RebuildUserAgent();
}

void LibraryRegistry::RegisterCommonLibraries() {
  if (common_libraries_registered_) return;
  for (const auto& entry : kCommonLibraries) {
    RegisterLibrary(entry.library, entry.version);
  }
  common_libraries_registered_ = true;
}

void LibraryRegistry::RebuildUserAgent() {
  user_agent_.clear();
  for (const auto& entry : versions_) {
    user_agent_ += entry.first;
    user_agent_ += '/';
    user_agent_ += entry.second;
    user_agent_ += ' ';
  }
  if (!user_agent_.empty()) user_agent_.pop_back();
}

void RegisterLibrary(const char* library, const char* version) {
  MutexLock lock(AppRegistryLock());
  ProcessRegistry().RegisterLibrary(library, version);
}

void RegisterCommonLibraries() {
  MutexLock lock(AppRegistryLock());
  ProcessRegistry().RegisterCommonLibraries();
}

std::string GetUserAgent() {
  MutexLock lock(AppRegistryLock());
  return ProcessRegistry().user_agent();
}

}  // namespace firebase
