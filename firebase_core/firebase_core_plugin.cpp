#include "firebase_core/firebase_core_plugin.h"

#include <cstring>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "app/app.h"
#include "app/app_options.h"
#include "app/create_app.h"
#include "base/utf8.h"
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

// The fields of `options` that a new app keeps and reports back: the four
// required values and the two optional ones that AppOptionsFromCoreOptions
// keeps when present and CoreOptionsFromAppOptions reports. The tracking id
// is kept but never reported, logged or written, and the other optional
// fields are dropped, so they are not here.
std::vector<const std::string*> ShownFields(
    const CoreFirebaseOptions& options) {
  return {&options.api_key(),
          &options.app_id(),
          &options.messaging_sender_id(),
          &options.project_id(),
          options.database_url(),
          options.storage_bucket()};
}

// Whether all text of `options` that a new app would keep and report back
// is valid UTF-8, each field up to its first NUL (where the app's copy
// ends). Each field alone: two ill-formed halves may join into valid text.
bool ShownTextIsUtf8(const CoreFirebaseOptions& options) {
  for (const std::string* field : ShownFields(options)) {
    if (field != nullptr && !quillet::IsValidUtf8(UpToNul(*field))) {
      return false;
    }
  }
  return true;
}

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

void FirebaseCorePlugin::RegisterWithRegistrar(
    flutter::PluginRegistrar* registrar) {
  auto plugin = std::make_unique<FirebaseCorePlugin>();
  FirebaseCoreHostApi::SetUp(registrar->messenger(), plugin.get());
  FirebaseAppHostApi::SetUp(registrar->messenger(), plugin.get());
  registrar->AddPlugin(std::move(plugin));
  firebase::App::RegisterLibrary(kLibraryName, kLibraryVersion);
}

void FirebaseCorePlugin::InitializeApp(
    const std::string& app_name,
    const CoreFirebaseOptions& initialize_app_request,
    std::function<void(ErrorOr<CoreInitializeResponse> reply)> result) {
  // Text a new app would keep and report back must be UTF-8; the channel
  // refuses it as it refuses its other bad arguments. Options for a name
  // that is taken go nowhere (that app comes back unchanged), so they are
  // not judged; the registry is searched for the name only then.
  if (!ShownTextIsUtf8(initialize_app_request) &&
      firebase::App::Find(app_name.c_str()) == nullptr) {
    result(FlutterError("initialize_app_request_arg is not valid UTF-8.",
                        "Error"));
    return;
  }
  firebase::AppOptions options =
      AppOptionsFromCoreOptions(initialize_app_request);
  // App::Create itself, telling why when it gives no app. The name is
  // handed over as a C string: it ends at its first NUL.
  std::string why_not;
  firebase::App* app =
      firebase::internal::CreateApp(options, app_name.c_str(), &why_not);
  if (app == nullptr) {
    result(FlutterError(kMissingOptionsErrorCode,
                        "Firebase app \"" + UpToNul(app_name) +
                            "\" cannot be created: " + why_not));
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
                        "No Firebase options resource: none of " +
                            firebase::DefaultConfigFileNames() +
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
