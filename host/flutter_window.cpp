/*
 * The engine lives exactly between OnCreate and OnDestroy, and whether flutter_controller_ is set
 * tells HandleMessage if there is an embedding to ask. The base class's OnCreate runs first
 * because the controller takes its size from the client area. Messages outside that span go
 * straight to Win32Window.
 */
#include "host/flutter_window.h"

#include "host/plugin_registrant.h"

FlutterWindow::FlutterWindow(const flutter::EngineProject& project)
    : project_(project) {}

FlutterWindow::~FlutterWindow() {
  // The engine goes before the base class destroys the native window.
  flutter_controller_.reset();
}

bool FlutterWindow::OnCreate() {
  if (!Win32Window::OnCreate()) return false;

  const RECT frame = ClientArea();
  flutter_controller_ = std::make_unique<flutter::FlutterViewController>(
      frame.right - frame.left, frame.bottom - frame.top, project_);
  if (flutter_controller_->engine() == nullptr ||
      flutter_controller_->view() == nullptr) {
    return false;
  }
  RegisterPlugins(flutter_controller_->engine());
  SetContent(flutter_controller_->view()->GetNativeWindow());

  // The window stays hidden until there is something to show.
  flutter_controller_->engine()->SetNextFrameCallback([this] { Show(); });
  // The first frame may already be complete when the callback is set; asking for another ensures
  // one is still to come, or the window could stay hidden.
  flutter_controller_->ForceRedraw();
  return true;
}

void FlutterWindow::OnDestroy() {
  flutter_controller_.reset();
  Win32Window::OnDestroy();
}

LRESULT FlutterWindow::HandleMessage(HWND window, UINT message, WPARAM wparam,
                                     LPARAM lparam) {
  if (flutter_controller_) {
    std::optional<LRESULT> result =
        flutter_controller_->HandleTopLevelWindowProc(window, message, wparam,
                                                      lparam);
    // An answer from the embedding is final: neither the font reload nor the base class sees that
    // message.
    if (result) return *result;
  }
  if (message == WM_FONTCHANGE && flutter_controller_) {
    flutter_controller_->engine()->ReloadSystemFonts();
  }
  return Win32Window::HandleMessage(window, message, wparam, lparam);
}
