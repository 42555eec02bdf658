// The registrar object of Windows plugins: a PluginRegistrar over the
// engine's messenger for one registrar handle, plus the engine's view and
// texture registrar handle.
// Obtain it through PluginRegistrarManager::GetInstance()
//     ->GetRegistrar<PluginRegistrarWindows>(registrar_ref).
#ifndef QUILLET_EMBEDDING_WINDOWS_PLUGIN_REGISTRAR_WINDOWS_H_
#define QUILLET_EMBEDDING_WINDOWS_PLUGIN_REGISTRAR_WINDOWS_H_

#include <memory>

#include "embedding/flutter_windows.h"
#include "embedding/windows/flutter_view.h"
#include "embedding/windows/plugin_registrar.h"

namespace flutter {

class PluginRegistrarWindows : public PluginRegistrar {
 public:
  explicit PluginRegistrarWindows(FlutterDesktopPluginRegistrarRef registrar);
  ~PluginRegistrarWindows() override = default;

  // The embedding's handle this object wraps.
  FlutterDesktopPluginRegistrarRef registrar() const { return registrar_; }

  // The engine's view, or null when the engine had none when this object
  // was created.
  FlutterView* GetView() { return view_.get(); }

  FlutterDesktopTextureRegistrarRef texture_registrar() const {
    return texture_registrar_;
  }

 private:
  FlutterDesktopPluginRegistrarRef registrar_;
  std::unique_ptr<FlutterView> view_;
  FlutterDesktopTextureRegistrarRef texture_registrar_;
};

}  // namespace flutter

#endif  // QUILLET_EMBEDDING_WINDOWS_PLUGIN_REGISTRAR_WINDOWS_H_
