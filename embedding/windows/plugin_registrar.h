// Plugins and their registrars.
//
// A PluginRegistrar wraps one registrar handle of the embedding: it gives
// plugins the engine's messenger and owns the plugins handed to it, which
// it destroys (newest first) before its messenger when it goes.
//
// PluginRegistrarManager is the process-wide registry of registrar objects
// (one per module that links this wrapper): one object per handle, created
// on first request and destroyed when the embedding destroys the registrar
// (at engine shutdown). Main thread only.
#ifndef QUILLET_EMBEDDING_WINDOWS_PLUGIN_REGISTRAR_H_
#define QUILLET_EMBEDDING_WINDOWS_PLUGIN_REGISTRAR_H_

#include <map>
#include <memory>
#include <vector>

#include "embedding/flutter_plugin_registrar.h"
#include "embedding/windows/binary_messenger_impl.h"
#include "embedding/wrapper/binary_messenger.h"

namespace flutter {

// Base of every plugin; a registrar owns its plugins.
class Plugin {
 public:
  virtual ~Plugin() = default;
};

class PluginRegistrar {
 public:
  explicit PluginRegistrar(FlutterDesktopPluginRegistrarRef registrar);
  // Destroys the plugins, newest first, then the messenger.
  virtual ~PluginRegistrar();

  PluginRegistrar(const PluginRegistrar&) = delete;
  PluginRegistrar& operator=(const PluginRegistrar&) = delete;

  BinaryMessenger* messenger() { return messenger_.get(); }

  // Takes ownership of `plugin` for the registrar's life.
  void AddPlugin(std::unique_ptr<Plugin> plugin);

  FlutterDesktopPluginRegistrarRef registrar() const { return registrar_; }

 private:
  FlutterDesktopPluginRegistrarRef registrar_;
  std::unique_ptr<BinaryMessengerImpl> messenger_;
  std::vector<std::unique_ptr<Plugin>> plugins_;
};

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
