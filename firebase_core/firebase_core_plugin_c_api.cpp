/*
 * Gives plugins two exported entry points: one resolves the engine's registrar handle to the
 * client wrapper's registrar object and installs the core plugin on it, the other passes a plugin
 * pointer to the process-wide registry that the core plugin reads when it answers for an app.
 */
#include "firebase_core/firebase_core_plugin_c_api.h"

#include "embedding/windows/plugin_registrar_windows.h"
#include "firebase_core/firebase_core_plugin.h"
#include "firebase_core/firebase_plugin_registry.h"

void FirebaseCorePluginCApiRegisterWithRegistrar(
    FlutterDesktopPluginRegistrarRef registrar) {
  // No registrar (an engine that could not give one): nothing to register
  // with.
  flutter::PluginRegistrarWindows* registrar_windows =
      flutter::PluginRegistrarManager::GetInstance()
          ->GetRegistrar<flutter::PluginRegistrarWindows>(registrar);
  if (registrar_windows == nullptr) return;
  firebase_core_windows::FirebaseCorePlugin::RegisterWithRegistrar(
      registrar_windows);
}

namespace firebase_core_windows {

void RegisterFlutterFirebasePlugin(const std::string& channel_name,
                                   FlutterFirebasePlugin* plugin) {
  FirebasePluginRegistry::GetInstance().Register(channel_name, plugin);
}

}  // namespace firebase_core_windows
