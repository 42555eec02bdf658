// The view: a child window that shows what the application draws.
//
// The view renders frames into a back buffer (a bitmap of its client size)
// and copies the buffer to the screen when it paints. A frame is rendered on
// request (DrawFrame: the host's redraw, new text, reloaded fonts), whether
// the window is visible or not, and when a paint finds the buffer stale
// (after a resize). Every rendered frame is reported through `on_frame`.
//
// The window starts in a hidden message-only parent; the host makes it the
// child of its own window. Like a control, it answers WM_GETFONT with the
// font its body text is drawn in. Created, used and destroyed on the main
// thread.
#ifndef QUILLET_EMBEDDING_DLL_VIEW_H_
#define QUILLET_EMBEDDING_DLL_VIEW_H_

#include <windows.h>

#include <functional>
#include <string>

#include "base/win/unique_resource.h"

namespace quillet {
namespace embedder {

class View {
 public:
  // Creates the window at `width` by `height` pixels; check hwnd().
  View(int width, int height, std::function<void()> on_frame);
  ~View();

  View(const View&) = delete;
  View& operator=(const View&) = delete;

  HWND hwnd() const { return hwnd_; }

  // Renders a frame now and has the window repaint it.
  void DrawFrame();
  // Shows `text_utf8` (lines separated by "\n"; the first line is drawn as a
  // title) from the next frame on, and draws that frame.
  void SetText(const std::string& text_utf8);
  // Recreates the fonts from the current system settings and draws a frame.
  void ReloadFonts();

 private:
  static LRESULT CALLBACK WindowProc(HWND hwnd, UINT message, WPARAM wparam,
                                     LPARAM lparam);
  LRESULT HandleMessage(UINT message, WPARAM wparam, LPARAM lparam);

  // Renders into the back buffer, sized to the client area, and reports the
  // frame.
  void RenderFrame();
  void Paint();
  void CreateFonts();
  void DeleteFonts();

  HWND hwnd_ = nullptr;
  std::function<void()> on_frame_;
  std::wstring title_;  // first line of the text
  std::wstring body_;   // the other lines, CRLF-separated
  quillet::win::UniqueFont title_font_;
  quillet::win::UniqueFont body_font_;
  quillet::win::UniqueBitmap frame_;  // back buffer
  SIZE frame_size_ = {0, 0};
  bool frame_stale_ = true;
};

}  // namespace embedder
}  // namespace quillet

#endif  // QUILLET_EMBEDDING_DLL_VIEW_H_
