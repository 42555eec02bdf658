/*
 * Finds a top-level window of another process by its class and copies a screen rectangle into
 * packed RGB bytes. WaitForMainWindow polls FindMainWindow, which enumerates the windows with a
 * callback that fills a WindowSearch. The capture reads the screen and not the window, so anything
 * lying over the window is in the picture. Coordinates follow the process's DPI awareness, so
 * MakeProcessDpiAware belongs before the first rectangle is read.
 */
#include "tests/testing/window_capture.h"

#include <cstring>

#include "base/win/unique_resource.h"

namespace quillet {
namespace testing {
namespace {

using quillet::win::GetWindowDcOwned;
using quillet::win::ScopedSelectObject;
using quillet::win::UniqueBitmap;
using quillet::win::UniqueMemoryDc;
using quillet::win::UniqueWindowDc;

// Carries the filter into the callback and the match out of it. It lives on FindMainWindow's
// stack, which is enough because EnumWindows returns only after its last callback.
struct WindowSearch {
  DWORD process_id;
  bool visible_only;
  HWND found;
};

// TRUE goes on to the next window, FALSE ends the enumeration at the first match.
BOOL CALLBACK MatchWindow(HWND window, LPARAM lparam) {
  auto* search = reinterpret_cast<WindowSearch*>(lparam);
  // A longer class name is cut to 63 characters and so cannot equal the 27-character name sought;
  // if the call fails, the zeroed buffer matches nothing either.
  wchar_t class_name[64] = {};
  GetClassNameW(window, class_name, static_cast<int>(std::size(class_name)));
  if (wcscmp(class_name, kMainWindowClass) != 0) return TRUE;
  DWORD owner = 0;
  GetWindowThreadProcessId(window, &owner);
  if (search->process_id != 0 && owner != search->process_id) return TRUE;
  if (search->visible_only && !IsWindowVisible(window)) return TRUE;
  search->found = window;
  return FALSE;
}

}  // namespace

void MakeProcessDpiAware() {
  // Looked up at run time: older systems lack the per-monitor call.
  using SetContextFunction = BOOL(WINAPI*)(DPI_AWARENESS_CONTEXT);
  HMODULE user32 = GetModuleHandleW(L"user32.dll");
  auto set_context =
      reinterpret_cast<SetContextFunction>(reinterpret_cast<void*>(
          GetProcAddress(user32, "SetProcessDpiAwarenessContext")));
  // The call can fail although it exists, for instance when the awareness is already set, so its
  // result decides about the fallback too.
  if (set_context != nullptr &&
      set_context(DPI_AWARENESS_CONTEXT_PER_MONITOR_AWARE_V2)) {
    return;
  }
  SetProcessDPIAware();
}

HWND FindMainWindow(DWORD process_id, bool visible_only) {
  WindowSearch search = {process_id, visible_only, nullptr};
  // The return value is of no use here: it is FALSE also when the callback stopped at a match.
  EnumWindows(MatchWindow, reinterpret_cast<LPARAM>(&search));
  return search.found;
}

HWND WaitForMainWindow(DWORD process_id, bool visible_only, DWORD timeout_ms) {
  const ULONGLONG deadline = GetTickCount64() + timeout_ms;
  for (;;) {
    if (HWND window = FindMainWindow(process_id, visible_only)) return window;
    // Tested after the search, so a timeout of 0 still looks once.
    if (GetTickCount64() >= deadline) return nullptr;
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
  const UniqueWindowDc screen = GetWindowDcOwned(nullptr);
  if (!screen) {
    *error = "no screen device context";
    return false;
  }
  BITMAPINFO info = {};
  info.bmiHeader.biSize = sizeof(info.bmiHeader);
  info.bmiHeader.biWidth = width;
  info.bmiHeader.biHeight = -height;  // top row first
  info.bmiHeader.biPlanes = 1;
  // With 4 bytes per pixel the rows need no padding, so the copy loop can treat the bits as one
  // run; 24-bit rows would be padded to multiples of 4 bytes.
  info.bmiHeader.biBitCount = 32;
  info.bmiHeader.biCompression = BI_RGB;
  void* bits = nullptr;
  const UniqueBitmap bitmap(
      CreateDIBSection(screen.get(), &info, DIB_RGB_COLORS, &bits, nullptr, 0));
  const UniqueMemoryDc memory(CreateCompatibleDC(screen.get()));
  bool copied = false;
  if (bitmap && memory) {
    // Selected out again before the bitmap and the DC go.
    const ScopedSelectObject selected(memory.get(), bitmap.get());
    // CAPTUREBLT includes layered windows. The left and top may be negative on a monitor left of
    // or above the primary one.
    copied = BitBlt(memory.get(), 0, 0, width, height, screen.get(), rect.left,
                    rect.top, SRCCOPY | CAPTUREBLT) != FALSE;
    // GDI may batch drawing calls; the flush completes the copy before the bits are read directly.
    GdiFlush();
  }
  if (!copied) {
    *error = "BitBlt from the screen failed";
    return false;
  }
  // The section holds blue, green, red and an unused byte per pixel.
  image->width = width;
  image->height = height;
  image->rgb.resize(static_cast<size_t>(width) * height * 3);
  const auto* source = static_cast<const uint8_t*>(bits);
  for (size_t i = 0; i < static_cast<size_t>(width) * height; ++i) {
    // The bytes D2 76 19 and a filler become 19 76 D2.
    image->rgb[i * 3] = source[i * 4 + 2];
    image->rgb[i * 3 + 1] = source[i * 4 + 1];
    image->rgb[i * 3 + 2] = source[i * 4];
  }
  return true;
}

}  // namespace testing
}  // namespace quillet
