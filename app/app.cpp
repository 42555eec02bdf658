#include "app/app.h"

#include <cstdint>
#include <map>
#include <memory>
#include <string>

#include "app/app_internal.h"
#include "app/app_registry_lock.h"
#include "app/library_registry.h"
#include "app/work_counts.h"
#include "base/log.h"
#include "base/logger.h"
#include "base/mutex.h"
#include "heartbeat/heartbeat_controller.h"

namespace firebase {
namespace {

// One registered app. Owned by the app map; the app itself is not owned.
struct AppRecord {
  explicit AppRecord(App* app)
      : app(app), logger(&SystemLogger::Get(), LogLevel::Verbose) {}

  App* app;
  Logger logger;  // the app's own logger; parent: the system logger
};

using AppMap = std::map<std::string, std::unique_ptr<AppRecord>>;

// Guarded by the app registry lock. Created by the first registration and
// deliberately never freed, like the apps it holds.
AppMap* g_apps = nullptr;
App* g_default_app = nullptr;

// Caller holds the app registry lock.
AppRecord* FindRecord(const char* name) {
  internal::CountRegistryLookup();
  if (g_apps == nullptr) return nullptr;
  auto found = g_apps->find(name);
  return found == g_apps->end() ? nullptr : found->second.get();
}

// Registers a new app under its name.
void AddApp(App* app) {
  if (App::Find(app->name()) != nullptr) LogAssert("!existing_app");
  MutexLock lock(AppRegistryLock());
  if (std::string(app->name()) == kDefaultAppName) g_default_app = app;
  if (g_apps == nullptr) g_apps = new AppMap();
  (*g_apps)[app->name()] = std::make_unique<AppRecord>(app);
  const AppOptions& options = app->options();
  LogDebug(
      "Added app name=%s: options, api_key=%s, app_id=%s, database_url=%s, "
      "messaging_sender_id=%s, storage_bucket=%s, project_id=%s (0x%08x)",
      app->name(), options.api_key.c_str(), options.app_id.c_str(),
      options.database_url.c_str(), options.messaging_sender_id.c_str(),
      options.storage_bucket.c_str(), options.project_id.c_str(),
      static_cast<unsigned int>(reinterpret_cast<uintptr_t>(app)));
}

}  // namespace

namespace internal {

Logger* FindAppLogger(const char* name) {
  MutexLock lock(AppRegistryLock());
  AppRecord* record = FindRecord(name);
  return record == nullptr ? nullptr : &record->logger;
}

}  // namespace internal

App::App(const char* name, const AppOptions& options)
    : name_(name),
      options_(options),
      internal_(std::make_unique<internal::AppInternal>()) {}

App::~App() = default;

App* App::Create(const AppOptions& options, const char* name) {
  return internal::CreateApp(options, name, nullptr);
}

namespace internal {

App* CreateApp(const AppOptions& options, const char* name,
               std::string* why_not) {
  App* existing = App::Find(name);
  if (existing != nullptr) {
    LogError("App %s already created, options will not be applied.", name);
    return existing;
  }
  const std::string core = std::string("Firebase C++ ") + kFirebaseCppVersion;
  LogDebug("Creating Firebase App %s for %s", name, core.c_str());

  AppOptions populated = options;
  std::string config_file;
  if (!populated.PopulateMissingFromDefaults(&config_file)) {
    if (why_not != nullptr) {
      // With no file loaded nothing was completed: what is missing now is
      // what the caller's options lacked.
      *why_not = MissingRequiredOptions(populated);
      if (config_file.empty()) {
        *why_not += " missing from its options, and no configuration file (" +
                    DefaultConfigFileNames() +
                    ") in the working directory completed them.";
      } else {
        *why_not += " missing from its options and from " + config_file +
                    ", the configuration file used.";
      }
    }
    return nullptr;
  }
  RegisterCommonLibraries();

  App* app = new App(name, populated);
  const std::string app_key = populated.package_name + "." + name;
  AddApp(app);

  // The record was just added and is never removed.
  Logger* logger = FindAppLogger(name);
  auto controller = std::make_shared<heartbeat::HeartbeatController>(
      app_key, *logger, app->internal_->date_provider, &App::GetUserAgent);
  app->internal_->heartbeat_controller = controller;
  controller->LogHeartbeat();
  return app;
}

}  // namespace internal

App* App::Find(const char* name) {
  MutexLock lock(AppRegistryLock());
  AppRecord* record = FindRecord(name);
  return record == nullptr ? nullptr : record->app;
}

std::vector<App*> App::GetApps() {
  std::vector<App*> apps;
  MutexLock lock(AppRegistryLock());
  if (g_apps != nullptr) {
    for (const auto& entry : *g_apps) {
      if (entry.second->app != g_default_app) apps.push_back(entry.second->app);
    }
  }
  if (g_default_app != nullptr) apps.push_back(g_default_app);
  return apps;
}

void App::RegisterLibrary(const char* library, const char* version) {
  firebase::RegisterLibrary(library, version);
}

std::string App::GetUserAgent() { return firebase::GetUserAgent(); }

}  // namespace firebase
