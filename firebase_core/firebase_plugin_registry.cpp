#include "firebase_core/firebase_plugin_registry.h"

namespace firebase_core_windows {

FirebasePluginRegistry& FirebasePluginRegistry::GetInstance() {
  // Function-local static: creation is safe against concurrent first calls.
  static FirebasePluginRegistry* const instance = new FirebasePluginRegistry();
  return *instance;
}

void FirebasePluginRegistry::Register(const std::string& channel_name,
                                      FlutterFirebasePlugin* plugin) {
  plugins_[channel_name] = plugin;
}

}  // namespace firebase_core_windows
