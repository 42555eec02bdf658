#include "firebase_core/firebase_core_plugin_c_api.h"

#include <memory>
#include <utility>

#include "embedding/windows/plugin_registrar_windows.h"
#include "firebase_core/firebase_core_plugin.h"
#include "firebase_core/firebase_plugin_registry.h"

namespace {

// The plugin as the registrar owns it: registrars own flutter::Plugin
// objects, a type of the Windows client wrapper that the portable plugin
// does not derive from.
class RegisteredFirebaseCorePlugin
    : public flutter::Plugin,
      public firebase_core_windows::FirebaseCorePlugin {};

}  // namespace

void FirebaseCorePluginCApiRegisterWithRegistrar(
    FlutterDesktopPluginRegistrarRef registrar_ref) {
  flutter::PluginRegistrarWindows* registrar =
      flutter::PluginRegistrarManager::GetInstance()
          ->GetRegistrar<flutter::PluginRegistrarWindows>(registrar_ref);
  auto plugin = std::make_unique<RegisteredFirebaseCorePlugin>();
  firebase_core_windows::FirebaseCorePlugin::Attach(registrar->messenger(),
                                                    plugin.get());
  registrar->AddPlugin(std::move(plugin));
}

namespace firebase_core_windows {

void RegisterFlutterFirebasePlugin(const std::string& channel_name,
                                   FlutterFirebasePlugin* plugin) {
  FirebasePluginRegistry::GetInstance().Register(channel_name, plugin);
}

}  // namespace firebase_core_windows
