// The engine and its view, for the host's window: creates the engine from a
// project, has the embedding make the view at a given size (which runs the
// application), and shuts both down when destroyed.
//
// When no controller results, it writes "Failed to create view controller."
// on standard error and has neither engine nor view. Main thread only.
#ifndef QUILLET_EMBEDDING_WINDOWS_FLUTTER_VIEW_CONTROLLER_H_
#define QUILLET_EMBEDDING_WINDOWS_FLUTTER_VIEW_CONTROLLER_H_

#include <windows.h>

#include <memory>
#include <optional>

#include "embedding/flutter_windows.h"
#include "embedding/windows/engine_project.h"
#include "embedding/windows/flutter_engine.h"
#include "embedding/windows/flutter_view.h"

namespace flutter {

class FlutterViewController {
 public:
  // `width` and `height` in physical pixels.
  FlutterViewController(int width, int height, const EngineProject& project);
  // Shuts the engine and the view down.
  ~FlutterViewController();

  FlutterViewController(const FlutterViewController&) = delete;
  FlutterViewController& operator=(const FlutterViewController&) = delete;

  // Null when creation failed.
  FlutterEngine* engine() const { return engine_.get(); }
  FlutterView* view() const { return view_.get(); }

  // Draws a frame now.
  void ForceRedraw();

  // Offers a message of the host's top-level window to the embedding; the
  // result when it consumed the message.
  std::optional<LRESULT> HandleTopLevelWindowProc(HWND hwnd, UINT message,
                                                  WPARAM wparam, LPARAM lparam);

 private:
  std::unique_ptr<FlutterEngine> engine_;
  FlutterDesktopViewControllerRef controller_ = nullptr;
  std::unique_ptr<FlutterView> view_;
};

}  // namespace flutter

#endif  // QUILLET_EMBEDDING_WINDOWS_FLUTTER_VIEW_CONTROLLER_H_
