// The process-wide registry of the Windows registrar objects.
//
// PluginRegistrarManager keeps one registrar object per registrar handle of
// the embedding (one registry per module that links this wrapper): created
// on first request and destroyed when the embedding destroys the registrar
// (at engine shutdown). Plugins and the registrar base are in
// embedding/wrapper/plugin_registrar.h. Main thread only.
#ifndef QUILLET_EMBEDDING_WINDOWS_PLUGIN_REGISTRAR_H_
#define QUILLET_EMBEDDING_WINDOWS_PLUGIN_REGISTRAR_H_

#include <map>
#include <memory>

#include "embedding/flutter_plugin_registrar.h"
#include "embedding/wrapper/plugin_registrar.h"

namespace flutter {

class PluginRegistrarManager {
 public:
  // The one instance of this module; never destroyed, so that nothing of it
  // runs at process exit after the embedding is gone.
  static PluginRegistrarManager* GetInstance();

  PluginRegistrarManager(const PluginRegistrarManager&) = delete;
  PluginRegistrarManager& operator=(const PluginRegistrarManager&) = delete;

  // The registrar object for `registrar_ref`, created as a T (a
  // PluginRegistrar constructible from the handle) on first request. Later
  // requests for the same handle must ask for the same T. Null for a null
  // handle.
  template <class T>
  T* GetRegistrar(FlutterDesktopPluginRegistrarRef registrar_ref) {
    if (registrar_ref == nullptr) return nullptr;
    auto it = registrars_.find(registrar_ref);
    if (it != registrars_.end()) return static_cast<T*>(it->second.get());
    auto registrar = std::make_unique<T>(registrar_ref);
    T* result = registrar.get();
    registrars_[registrar_ref] = std::move(registrar);
    FlutterDesktopPluginRegistrarSetDestructionHandler(registrar_ref,
                                                       OnRegistrarDestroyed);
    return result;
  }

 private:
  PluginRegistrarManager() = default;

  static void OnRegistrarDestroyed(FlutterDesktopPluginRegistrarRef registrar);

  std::map<FlutterDesktopPluginRegistrarRef, std::unique_ptr<PluginRegistrar>>
      registrars_;
};

}  // namespace flutter

#endif  // QUILLET_EMBEDDING_WINDOWS_PLUGIN_REGISTRAR_H_
