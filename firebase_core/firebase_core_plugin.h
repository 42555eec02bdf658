// FirebaseCorePlugin: the compiled-in firebase_core plugin. It implements
// both host interfaces on top of the Firebase app core: it creates apps from
// the options the Dart side sends, reports every live app with its options
// and the constants of other FlutterFire plugins, and answers the per-app
// setters and delete with plain success (they change nothing).
//
// This is the plugin's portable part, over the client wrapper's messenger
// alone; its registration with the Windows embedding (the registrar that
// owns it, and the functions the executable exports) is in
// firebase_core_plugin_c_api.h. Apps belong to the app core and outlive the
// plugin. Everything runs on the platform thread; the plugin takes no locks
// (the app core locks its own registries).
//
// Answers chosen for what the channels leave open:
// - InitializeApp with options that lack a required value no configuration
//   file supplies: FlutterError with code kMissingOptionsErrorCode.
// - OptionsFromResource: the options of the first default configuration file
//   in the working directory that loads, or FlutterError with code
//   kNoOptionsResourceErrorCode when none does.
#ifndef QUILLET_FIREBASE_CORE_FIREBASE_CORE_PLUGIN_H_
#define QUILLET_FIREBASE_CORE_FIREBASE_CORE_PLUGIN_H_

#include <functional>
#include <optional>
#include <string>

#include "app/app_options.h"
#include "embedding/wrapper/binary_messenger.h"
#include "embedding/wrapper/encodable_value.h"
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

class FirebaseCorePlugin : public FirebaseCoreHostApi,
                           public FirebaseAppHostApi {
 public:
  // Installs the six channel handlers on `messenger`, served by `plugin`,
  // and registers "flutter-fire-core" 4.7.0 with the app core. The handlers
  // keep `plugin` as a raw pointer: the caller keeps it alive while they
  // are installed.
  static void Attach(flutter::BinaryMessenger* messenger,
                     FirebaseCorePlugin* plugin);

  FirebaseCorePlugin() = default;
  ~FirebaseCorePlugin() override = default;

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
