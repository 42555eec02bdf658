#include "embedding/windows/plugin_registrar.h"

#include <utility>

#include "embedding/windows/plugin_registrar_windows.h"

namespace flutter {

PluginRegistrar::PluginRegistrar(FlutterDesktopPluginRegistrarRef registrar)
    : registrar_(registrar),
      messenger_(std::make_unique<BinaryMessengerImpl>(
          FlutterDesktopPluginRegistrarGetMessenger(registrar))) {}

PluginRegistrar::~PluginRegistrar() {
  // Plugins may still use the messenger while they go.
  while (!plugins_.empty()) plugins_.pop_back();
}

void PluginRegistrar::AddPlugin(std::unique_ptr<Plugin> plugin) {
  if (plugin != nullptr) plugins_.push_back(std::move(plugin));
}

PluginRegistrarWindows::PluginRegistrarWindows(
    FlutterDesktopPluginRegistrarRef registrar)
    : PluginRegistrar(registrar),
      texture_registrar_(
          FlutterDesktopRegistrarGetTextureRegistrar(registrar)) {
  FlutterDesktopViewRef view = FlutterDesktopPluginRegistrarGetView(registrar);
  if (view != nullptr) view_ = std::make_unique<FlutterView>(view);
}

PluginRegistrarManager* PluginRegistrarManager::GetInstance() {
  // Deliberately never destroyed (see the header).
  static PluginRegistrarManager* instance = new PluginRegistrarManager();
  return instance;
}

void PluginRegistrarManager::OnRegistrarDestroyed(
    FlutterDesktopPluginRegistrarRef registrar) {
  PluginRegistrarManager* manager = GetInstance();
  auto it = manager->registrars_.find(registrar);
  if (it == manager->registrars_.end()) return;
  // Out of the map before it goes, in case a plugin's destructor asks the
  // manager for something.
  std::unique_ptr<PluginRegistrar> owned = std::move(it->second);
  manager->registrars_.erase(it);
}

}  // namespace flutter
