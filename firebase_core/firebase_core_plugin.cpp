#include "firebase_core/firebase_core_plugin.h"

#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "app/app.h"
#include "firebase_core/firebase_plugin_registry.h"

namespace firebase_core_windows {
namespace {

// Text up to its first NUL, as a C string would carry it.
std::string UpToNul(const std::string& text) {
  return std::string(text.c_str(), std::strlen(text.c_str()));
}

// The constants of every registered FlutterFire plugin for `app`, each under
// its channel name.
flutter::EncodableMap PluginConstantsFor(const firebase::App& app) {
  flutter::EncodableMap constants;
  for (const auto& entry : FirebasePluginRegistry::GetInstance().plugins()) {
    constants[flutter::EncodableValue(entry.first)] =
        flutter::EncodableValue(entry.second->GetPluginConstants(app));
  }
  return constants;
}

CoreInitializeResponse ResponseFor(const firebase::App& app) {
  return CoreInitializeResponse(app.name(),
                                CoreOptionsFromAppOptions(app.options()),
                                PluginConstantsFor(app));
}

// "API key, app ID" and so on: the required values `options` lacks.
std::string MissingRequiredOptions(const firebase::AppOptions& options) {
  std::vector<const char*> missing;
  if (options.api_key.empty()) missing.push_back("API key");
  if (options.app_id.empty()) missing.push_back("app ID");
  if (options.project_id.empty()) missing.push_back("project ID");
  std::string text;
  for (size_t i = 0; i < missing.size(); ++i) {
    if (i > 0) text += i + 1 == missing.size() ? " and " : ", ";
    text += missing[i];
  }
  return text;
}

constexpr char kConfigurationFiles[] =
    "google-services-desktop.json, google-services.json";

}  // namespace

firebase::AppOptions AppOptionsFromCoreOptions(
    const CoreFirebaseOptions& options) {
  firebase::AppOptions app_options;
  app_options.api_key = UpToNul(options.api_key());
  app_options.app_id = UpToNul(options.app_id());
  app_options.messaging_sender_id = UpToNul(options.messaging_sender_id());
  app_options.project_id = UpToNul(options.project_id());
  if (options.database_url())
    app_options.database_url = UpToNul(*options.database_url());
  if (options.storage_bucket()) {
    app_options.storage_bucket = UpToNul(*options.storage_bucket());
  }
  if (options.tracking_id())
    app_options.tracking_id = UpToNul(*options.tracking_id());
  return app_options;
}

CoreFirebaseOptions CoreOptionsFromAppOptions(
    const firebase::AppOptions& options) {
  CoreFirebaseOptions core_options(
      UpToNul(options.api_key), UpToNul(options.app_id),
      UpToNul(options.messaging_sender_id), UpToNul(options.project_id));
  if (!options.database_url.empty())
    core_options.set_database_url(options.database_url);
  if (!options.storage_bucket.empty()) {
    core_options.set_storage_bucket(options.storage_bucket);
  }
  return core_options;
}

void FirebaseCorePlugin::Attach(flutter::BinaryMessenger* messenger,
                                FirebaseCorePlugin* plugin) {
  FirebaseCoreHostApi::SetUp(messenger, plugin);
  FirebaseAppHostApi::SetUp(messenger, plugin);
  firebase::App::RegisterLibrary(kLibraryName, kLibraryVersion);
}

void FirebaseCorePlugin::InitializeApp(
    const std::string& app_name,
    const CoreFirebaseOptions& initialize_app_request,
    std::function<void(ErrorOr<CoreInitializeResponse> reply)> result) {
  firebase::AppOptions options =
      AppOptionsFromCoreOptions(initialize_app_request);
  // The name is handed over as a C string: it ends at its first NUL.
  const char* name = app_name.c_str();
  // A new app's options are completed here rather than inside App::Create
  // (which then finds nothing missing), so that a refusal can say what is
  // still missing and which configuration file was used. An existing app is
  // returned whatever the options.
  if (firebase::App::Find(name) == nullptr) {
    const std::string sent_missing = MissingRequiredOptions(options);
    std::string config_file;
    if (!options.PopulateMissingFromDefaults(&config_file)) {
      std::string why = "Firebase app \"" + UpToNul(app_name) +
                        "\" cannot be created: ";
      if (config_file.empty()) {
        why += sent_missing + " missing from its options, and no " +
               "configuration file (" + kConfigurationFiles +
               ") in the working directory completed them.";
      } else {
        why += MissingRequiredOptions(options) +
               " missing from its options and from " + config_file +
               ", the configuration file used.";
      }
      result(FlutterError(kMissingOptionsErrorCode, why));
      return;
    }
  }
  firebase::App* app = firebase::App::Create(options, name);
  if (app == nullptr) {
    result(FlutterError(kMissingOptionsErrorCode,
                        "Firebase app \"" + UpToNul(app_name) +
                            "\" cannot be created: " +
                            MissingRequiredOptions(options) +
                            " missing from its options."));
    return;
  }
  result(ResponseFor(*app));
}

void FirebaseCorePlugin::InitializeCore(
    std::function<void(ErrorOr<flutter::EncodableList> reply)> result) {
  if (core_initialized_) {
    for (const auto& entry : FirebasePluginRegistry::GetInstance().plugins()) {
      entry.second->OnCoreReinitialized();
    }
  }
  core_initialized_ = true;

  flutter::EncodableList apps;
  for (const firebase::App* app : firebase::App::GetApps()) {
    apps.push_back(flutter::CustomEncodableValue(ResponseFor(*app)));
  }
  result(std::move(apps));
}

void FirebaseCorePlugin::OptionsFromResource(
    std::function<void(ErrorOr<CoreFirebaseOptions> reply)> result) {
  firebase::AppOptions options;
  if (firebase::AppOptions::LoadDefault(&options) == nullptr) {
    result(FlutterError(kNoOptionsResourceErrorCode,
                        std::string("No Firebase options resource: none of ") +
                            kConfigurationFiles +
                            " in the working directory loaded."));
    return;
  }
  result(CoreOptionsFromAppOptions(options));
}

void FirebaseCorePlugin::SetAutomaticDataCollectionEnabled(
    const std::string&, bool,
    std::function<void(std::optional<FlutterError> reply)> result) {
  result(std::nullopt);
}

void FirebaseCorePlugin::SetAutomaticResourceManagementEnabled(
    const std::string&, bool,
    std::function<void(std::optional<FlutterError> reply)> result) {
  result(std::nullopt);
}

void FirebaseCorePlugin::Delete(
    const std::string&,
    std::function<void(std::optional<FlutterError> reply)> result) {
  result(std::nullopt);
}

}  // namespace firebase_core_windows
