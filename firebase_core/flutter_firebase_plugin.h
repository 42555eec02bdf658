// FlutterFirebasePlugin: what another FlutterFire plugin implements so that
// the core plugin can report its constants for each app and tell it when the
// Dart side initialises the core again. Plugins make themselves known with
// RegisterFlutterFirebasePlugin (firebase_core_plugin_c_api.h).
#ifndef QUILLET_FIREBASE_CORE_FLUTTER_FIREBASE_PLUGIN_H_
#define QUILLET_FIREBASE_CORE_FLUTTER_FIREBASE_PLUGIN_H_

#include "app/app.h"
#include "embedding/wrapper/encodable_value.h"

namespace firebase_core_windows {

class FlutterFirebasePlugin {
 public:
  virtual ~FlutterFirebasePlugin() = default;

  // The plugin's constants for `app`; called on the platform thread while a
  // response for the app is built.
  virtual flutter::EncodableMap GetPluginConstants(
      const firebase::App& app) = 0;

  // Called on the platform thread when the Dart side initialises the core
  // once more (after a hot restart, for example).
  virtual void OnCoreReinitialized() = 0;
};

}  // namespace firebase_core_windows

#endif  // QUILLET_FIREBASE_CORE_FLUTTER_FIREBASE_PLUGIN_H_
