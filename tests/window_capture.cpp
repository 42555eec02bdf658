/*
 * Looks up a top-level window by class, process and visibility, and captures a screen rectangle as
 * RGB bytes through a 32-bit bitmap in memory. The wait repeats the lookup until it succeeds or
 * time runs out. In the capture the bitmap belongs to a scope object, while the two device
 * contexts are released by hand, so an early return added between acquiring and releasing them
 * would have to release them too. The image is written only after the copy has succeeded.
 */
#include "tests/window_capture.h"

#include <cstring>

namespace quillet_tests {
namespace {

// Passed by address through the callback's LPARAM: the first two fields are the filter, `found`
// stays null unless a window passes it.
struct WindowSearch {
  DWORD process_id;
  bool visible_only;
  HWND found;
};

BOOL CALLBACK MatchWindow(HWND window, LPARAM lparam) {
  auto* search = reinterpret_cast<WindowSearch*>(lparam);
  wchar_t class_name[64] = {};
  GetClassNameW(window, class_name, static_cast<int>(std::size(class_name)));
  if (wcscmp(class_name, kMainWindowClass) != 0) return TRUE;
  DWORD owner = 0;
  GetWindowThreadProcessId(window, &owner);
  // Process id 0 means that any owner will do. The cheap class test comes first, so the owner is
  // looked up just for windows of the right class.
  if (search->process_id != 0 && owner != search->process_id) return TRUE;
  if (search->visible_only && !IsWindowVisible(window)) return TRUE;
  search->found = window;
  return FALSE;
}

// Owns a GDI object and deletes it at the end of the scope.
class ScopedGdiObject {
 public:
  explicit ScopedGdiObject(HGDIOBJ object) : object_(object) {}
  // DeleteObject fails on a bitmap still selected into a device context, so it must be selected
  // out before this runs.
  ~ScopedGdiObject() {
    if (object_ != nullptr) DeleteObject(object_);
  }
  // A copy would delete the same handle a second time.
  ScopedGdiObject(const ScopedGdiObject&) = delete;
  ScopedGdiObject& operator=(const ScopedGdiObject&) = delete;
  HGDIOBJ get() const { return object_; }

 private:
  HGDIOBJ object_;
};

}  // namespace

void MakeProcessDpiAware() {
  // Looked up at run time: older systems lack the per-monitor call.
  using SetContextFunction = BOOL(WINAPI*)(DPI_AWARENESS_CONTEXT);
  HMODULE user32 = GetModuleHandleW(L"user32.dll");
  // The cast through void* keeps compilers from warning about a conversion between unlike function
  // types.
  auto set_context =
      reinterpret_cast<SetContextFunction>(reinterpret_cast<void*>(
          GetProcAddress(user32, "SetProcessDpiAwarenessContext")));
  if (set_context != nullptr &&
      set_context(DPI_AWARENESS_CONTEXT_PER_MONITOR_AWARE_V2)) {
    return;
  }
  // System-wide awareness: coordinates are then physical only on monitors that share the system
  // DPI.
  SetProcessDPIAware();
}

HWND FindMainWindow(DWORD process_id, bool visible_only) {
  WindowSearch search = {process_id, visible_only, nullptr};
  EnumWindows(MatchWindow, reinterpret_cast<LPARAM>(&search));
  return search.found;
}

HWND WaitForMainWindow(DWORD process_id, bool visible_only, DWORD timeout_ms) {
  // The 64-bit tick count does not wrap in practice, unlike the 32-bit one, which does after about
  // 49.7 days, so a plain comparison is enough.
  const ULONGLONG deadline = GetTickCount64() + timeout_ms;
  for (;;) {
    if (HWND window = FindMainWindow(process_id, visible_only)) return window;
    if (GetTickCount64() >= deadline) return nullptr;
    // A window that appears during the last pause is still found, because the search runs again
    // before the deadline is tested; the wait can exceed the timeout by about one pause.
    Sleep(50);
  }
}

bool CaptureScreenRect(const RECT& rect, RgbImage* image, std::string* error) {
  const int width = rect.right - rect.left;
  const int height = rect.bottom - rect.top;
  if (width <= 0 || height <= 0) {
    *error = "empty rectangle";
    return false;
  }
  HDC screen = GetDC(nullptr);
  if (screen == nullptr) {
    *error = "no screen device context";
    return false;
  }
  BITMAPINFO info = {};
  info.bmiHeader.biSize = sizeof(info.bmiHeader);
  info.bmiHeader.biWidth = width;
  info.bmiHeader.biHeight = -height;  // top row first
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 32;
  info.bmiHeader.biCompression = BI_RGB;
  void* bits = nullptr;
  // The bitmap owns the memory `bits` points to, so it has to live until the pixel loop at the end
  // is done.
  ScopedGdiObject bitmap(
      CreateDIBSection(screen, &info, DIB_RGB_COLORS, &bits, nullptr, 0));
  HDC memory = CreateCompatibleDC(screen);
  bool copied = false;
  if (bitmap.get() != nullptr && memory != nullptr) {
    // The previous object is kept so that it can be put back, which frees the bitmap for deletion.
    HGDIOBJ previous = SelectObject(memory, bitmap.get());
    copied = BitBlt(memory, 0, 0, width, height, screen, rect.left, rect.top,
                    SRCCOPY | CAPTUREBLT) != FALSE;
    GdiFlush();
    SelectObject(memory, previous);
  }
  // Both contexts go before the result is looked at, so success and failure share this clean-up.
  // One from GetDC is released, one from CreateCompatibleDC is deleted.
  if (memory != nullptr) DeleteDC(memory);
  ReleaseDC(nullptr, screen);
  if (!copied) {
    *error = "BitBlt from the screen failed";
    return false;
  }
  // The section holds blue, green, red and an unused byte per pixel.
  image->width = width;
  image->height = height;
  // Widened before multiplying, so the byte count is computed in size_t: 1920 by 1080 pixels take
  // 6220800 bytes.
  image->rgb.resize(static_cast<size_t>(width) * height * 3);
  const auto* source = static_cast<const uint8_t*>(bits);
  for (size_t i = 0; i < static_cast<size_t>(width) * height; ++i) {
    image->rgb[i * 3] = source[i * 4 + 2];
    image->rgb[i * 3 + 1] = source[i * 4 + 1];
    image->rgb[i * 3 + 2] = source[i * 4];
  }
  return true;
}

}  // namespace quillet_tests
