// Plugins and the registrar that owns them, over any BinaryMessenger.
//
// A PluginRegistrar gives plugins a messenger and owns the plugins handed to
// it; when it goes it destroys them, newest first, and then its messenger,
// so a plugin may still use the messenger while it goes. The Windows
// registrar (embedding/windows/plugin_registrar_windows.h) is one of these
// over the engine's messenger; tests make one over a test messenger, so a
// plugin's registration runs without the embedding. Main thread only.
#ifndef QUILLET_EMBEDDING_WRAPPER_PLUGIN_REGISTRAR_H_
#define QUILLET_EMBEDDING_WRAPPER_PLUGIN_REGISTRAR_H_

#include <memory>
#include <vector>

#include "embedding/wrapper/binary_messenger.h"

namespace flutter {

// Base of every plugin; a registrar owns its plugins.
class Plugin {
 public:
  virtual ~Plugin() = default;
};

class PluginRegistrar {
 public:
  // Owns `messenger` (not null) for the registrar's life.
  explicit PluginRegistrar(std::unique_ptr<BinaryMessenger> messenger);
  // Destroys the plugins, newest first, then the messenger.
  virtual ~PluginRegistrar();

  PluginRegistrar(const PluginRegistrar&) = delete;
  PluginRegistrar& operator=(const PluginRegistrar&) = delete;

  BinaryMessenger* messenger() { return messenger_.get(); }

  // Takes ownership of `plugin` for the registrar's life; null is ignored.
  void AddPlugin(std::unique_ptr<Plugin> plugin);

 private:
  std::unique_ptr<BinaryMessenger> messenger_;
  std::vector<std::unique_ptr<Plugin>> plugins_;
};

}  // namespace flutter

#endif  // QUILLET_EMBEDDING_WRAPPER_PLUGIN_REGISTRAR_H_
