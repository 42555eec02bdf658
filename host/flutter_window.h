// FlutterWindow: the application's main window. Once its native window
// exists it starts the engine with the project, registers the plugins,
// places the Flutter view in its client area and shows itself when the
// engine has drawn its first frame. Every window message goes to the
// embedding first. Main thread only.
#ifndef QUILLET_HOST_FLUTTER_WINDOW_H_
#define QUILLET_HOST_FLUTTER_WINDOW_H_

#include <memory>

#include "embedding/windows/engine_project.h"
#include "embedding/windows/flutter_view_controller.h"
#include "host/win32_window.h"

class FlutterWindow : public Win32Window {
 public:
  // Keeps its own copy of `project`.
  explicit FlutterWindow(const flutter::EngineProject& project);
  ~FlutterWindow() override;

 protected:
  bool OnCreate() override;
  void OnDestroy() override;
  LRESULT HandleMessage(HWND window, UINT message, WPARAM wparam,
                        LPARAM lparam) override;

 private:
  flutter::EngineProject project_;
  // The engine and its view; empty before OnCreate and after OnDestroy.
  std::unique_ptr<flutter::FlutterViewController> flutter_controller_;
};

#endif  // QUILLET_HOST_FLUTTER_WINDOW_H_
