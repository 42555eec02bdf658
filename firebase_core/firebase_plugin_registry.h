// The process-wide registry of FlutterFire plugins: channel name to plugin.
// It only grows, does not own the plugins (their owners keep them alive for
// the process's life) and has no lock beyond its one-time creation: it is
// used on the platform thread only.
#ifndef QUILLET_FIREBASE_CORE_FIREBASE_PLUGIN_REGISTRY_H_
#define QUILLET_FIREBASE_CORE_FIREBASE_PLUGIN_REGISTRY_H_

#include <string>
#include <unordered_map>

#include "firebase_core/flutter_firebase_plugin.h"

namespace firebase_core_windows {

class FirebasePluginRegistry {
 public:
  // The one registry, created empty on first use. Never destroyed.
  static FirebasePluginRegistry& GetInstance();

  // Stores `plugin` under `channel_name`, replacing the plugin stored under
  // the same name before.
  void Register(const std::string& channel_name, FlutterFirebasePlugin* plugin);

  // Channel name to plugin; the order of iteration means nothing.
  const std::unordered_map<std::string, FlutterFirebasePlugin*>& plugins()
      const {
    return plugins_;
  }

 private:
  FirebasePluginRegistry() = default;

  std::unordered_map<std::string, FlutterFirebasePlugin*> plugins_;
};

}  // namespace firebase_core_windows

#endif  // QUILLET_FIREBASE_CORE_FIREBASE_PLUGIN_REGISTRY_H_
