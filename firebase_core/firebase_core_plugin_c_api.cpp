#include "firebase_core/firebase_core_plugin_c_api.h"

#include "embedding/windows/plugin_registrar_windows.h"
#include "firebase_core/firebase_core_plugin.h"
#include "firebase_core/firebase_plugin_registry.h"

void FirebaseCorePluginCApiRegisterWithRegistrar(
    FlutterDesktopPluginRegistrarRef registrar) {
  firebase_core_windows::FirebaseCorePlugin::RegisterWithRegistrar(
      flutter::PluginRegistrarManager::GetInstance()
          ->GetRegistrar<flutter::PluginRegistrarWindows>(registrar));
}

namespace firebase_core_windows {

void RegisterFlutterFirebasePlugin(const std::string& channel_name,
                                   FlutterFirebasePlugin* plugin) {
  FirebasePluginRegistry::GetInstance().Register(channel_name, plugin);
}

}  // namespace firebase_core_windows
