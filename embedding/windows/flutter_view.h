// The engine's view: a child window that the host places in its own window.
// The view belongs to its view controller; this object only names it.
#ifndef QUILLET_EMBEDDING_WINDOWS_FLUTTER_VIEW_H_
#define QUILLET_EMBEDDING_WINDOWS_FLUTTER_VIEW_H_

#include <windows.h>

#include "embedding/flutter_windows.h"

namespace flutter {

class FlutterView {
 public:
  explicit FlutterView(FlutterDesktopViewRef view) : view_(view) {}

  FlutterView(const FlutterView&) = delete;
  FlutterView& operator=(const FlutterView&) = delete;

  // The view's child window.
  HWND GetNativeWindow() const { return FlutterDesktopViewGetHWND(view_); }

 private:
  FlutterDesktopViewRef view_;
};

}  // namespace flutter

#endif  // QUILLET_EMBEDDING_WINDOWS_FLUTTER_VIEW_H_
