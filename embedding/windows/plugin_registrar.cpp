#include "embedding/windows/plugin_registrar.h"

#include <utility>

#include "embedding/windows/binary_messenger_impl.h"
#include "embedding/windows/plugin_registrar_windows.h"

namespace flutter {

PluginRegistrarWindows::PluginRegistrarWindows(
    FlutterDesktopPluginRegistrarRef registrar)
    : PluginRegistrar(std::make_unique<BinaryMessengerImpl>(
          FlutterDesktopPluginRegistrarGetMessenger(registrar))),
      registrar_(registrar),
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
