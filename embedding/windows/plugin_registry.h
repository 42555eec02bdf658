// What plugin registration needs of an engine: the registrar for a plugin
// name.
#ifndef QUILLET_EMBEDDING_WINDOWS_PLUGIN_REGISTRY_H_
#define QUILLET_EMBEDDING_WINDOWS_PLUGIN_REGISTRY_H_

#include <string>

#include "embedding/flutter_plugin_registrar.h"

namespace flutter {

class PluginRegistry {
 public:
  virtual ~PluginRegistry() = default;

  // The engine's registrar for `plugin_name` (the same one for the same
  // name); null when there is no engine.
  virtual FlutterDesktopPluginRegistrarRef GetRegistrarForPlugin(
      const std::string& plugin_name) = 0;
};

}  // namespace flutter

#endif  // QUILLET_EMBEDDING_WINDOWS_PLUGIN_REGISTRY_H_
