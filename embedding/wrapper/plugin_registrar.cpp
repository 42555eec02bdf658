#include "embedding/wrapper/plugin_registrar.h"

#include <utility>

namespace flutter {

PluginRegistrar::PluginRegistrar(std::unique_ptr<BinaryMessenger> messenger)
    : messenger_(std::move(messenger)) {}

PluginRegistrar::~PluginRegistrar() {
  // Plugins may still use the messenger while they go.
  while (!plugins_.empty()) plugins_.pop_back();
}

void PluginRegistrar::AddPlugin(std::unique_ptr<Plugin> plugin) {
  if (plugin != nullptr) plugins_.push_back(std::move(plugin));
}

}  // namespace flutter
