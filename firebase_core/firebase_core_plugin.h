// FirebaseCorePlugin: the compiled-in firebase_core plugin. It implements
// both host interfaces on top of the Firebase app core: it creates apps from
// the options the Dart side sends, reports every live app with its options
// and the constants of other FlutterFire plugins, and answers the per-app
// setters and delete with plain success (they change nothing).
//
// The plugin is portable: it reaches its registrar through the client
// wrapper's PluginRegistrar, so it builds and is tested without the Windows
// embedding. The functions the executable exports, which find the Windows
// registrar for the embedding's handle, are in firebase_core_plugin_c_api.h.
// The registrar owns the plugin; apps belong to the app core and outlive
// it. Everything runs on the platform thread; the plugin takes no locks (the
// app core locks its own registries).
//
// Answers chosen for what the channels leave open:
// - InitializeApp with options that lack a required value no configuration
//   file supplies: FlutterError with code kMissingOptionsErrorCode.
// - InitializeApp for a new app with option text that the app would keep
//   and report back (the four required values, the database URL and the
//   storage bucket, each up to its first NUL) that is not valid UTF-8:
//   FlutterError with code "initialize_app_request_arg is not valid UTF-8."
//   and message "Error", as the channel's own argument errors are answered.
// - OptionsFromResource: the options of the first default configuration file
//   in the working directory that loads, or FlutterError with code
//   kNoOptionsResourceErrorCode when none does.
#ifndef QUILLET_FIREBASE_CORE_FIREBASE_CORE_PLUGIN_H_
#define QUILLET_FIREBASE_CORE_FIREBASE_CORE_PLUGIN_H_

#include <functional>
#include <optional>
#include <string>

#include "app/app_options.h"
#include "embedding/wrapper/encodable_value.h"
#include "embedding/wrapper/plugin_registrar.h"
#include "firebase_core/core_firebase_options.h"
#include "firebase_core/core_initialize_response.h"
#include "firebase_core/firebase_app_host_api.h"
#include "firebase_core/firebase_core_host_api.h"
#include "firebase_core/flutter_error.h"

namespace firebase_core_windows {

// FlutterError codes of the two answers above.
constexpr char kMissingOptionsErrorCode[] = "missing-options";
constexpr char kNoOptionsResourceErrorCode[] = "no-options-resource";

// The library name and version under which the plugin registers itself
// with the app core's user agent.
constexpr char kLibraryName[] = "flutter-fire-core";
constexpr char kLibraryVersion[] = "4.7.0";

class FirebaseCorePlugin : public flutter::Plugin,
                           public FirebaseCoreHostApi,
                           public FirebaseAppHostApi {
 public:
  // Creates a plugin, installs its six channel handlers on the registrar's
  // messenger, hands the plugin to the registrar (which owns it from then
  // on) and registers "flutter-fire-core" 4.7.0 with the app core, in that
  // order.
  static void RegisterWithRegistrar(flutter::PluginRegistrar* registrar);

  FirebaseCorePlugin() = default;
  ~FirebaseCorePlugin() override = default;

  FirebaseCorePlugin(const FirebaseCorePlugin&) = delete;
  FirebaseCorePlugin& operator=(const FirebaseCorePlugin&) = delete;

  // FirebaseCoreHostApi:
  void InitializeApp(const std::string& app_name,
                     const CoreFirebaseOptions& initialize_app_request,
                     std::function<void(ErrorOr<CoreInitializeResponse> reply)>
                         result) override;
  void InitializeCore(std::function<void(ErrorOr<flutter::EncodableList> reply)>
                          result) override;
  void OptionsFromResource(
      std::function<void(ErrorOr<CoreFirebaseOptions> reply)> result) override;

  // FirebaseAppHostApi:
  void SetAutomaticDataCollectionEnabled(
      const std::string& app_name, bool enabled,
      std::function<void(std::optional<FlutterError> reply)> result) override;
  void SetAutomaticResourceManagementEnabled(
      const std::string& app_name, bool enabled,
      std::function<void(std::optional<FlutterError> reply)> result) override;
  void Delete(
      const std::string& app_name,
      std::function<void(std::optional<FlutterError> reply)> result) override;

 private:
  bool core_initialized_ = false;
};

// The Dart side's options record as app options: the four required values
// always, database URL, storage bucket and tracking id when present; each
// text up to its first NUL.
firebase::AppOptions AppOptionsFromCoreOptions(
    const CoreFirebaseOptions& options);

// App options as the Dart side's record: the four required values, and the
// database URL and storage bucket when not empty; everything else absent.
CoreFirebaseOptions CoreOptionsFromAppOptions(
    const firebase::AppOptions& options);

}  // namespace firebase_core_windows

#endif  // QUILLET_FIREBASE_CORE_FIREBASE_CORE_PLUGIN_H_
