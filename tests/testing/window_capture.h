// Finding Quillet's main window from another process and capturing it from
// the screen: shared by the end-to-end tests and the quillet_screenshot
// tool.
//
// The caller should be DPI-aware (MakeProcessDpiAware) so that window
// rectangles and screen pixels are physical ones, whatever DPI the windows
// of other processes run at. Any thread; nothing here keeps state.
#ifndef QUILLET_TESTS_TESTING_WINDOW_CAPTURE_H_
#define QUILLET_TESTS_TESTING_WINDOW_CAPTURE_H_

#include <windows.h>

#include <string>

#include "tests/testing/png_file.h"

namespace quillet {
namespace testing {

// The window class of Quillet's main window.
constexpr wchar_t kMainWindowClass[] = L"FLUTTER_RUNNER_WIN32_WINDOW";

// Makes this process per-monitor DPI-aware (version 2 where the system
// offers it, else system-aware), so that no DPI virtualisation changes what
// it reads of other processes' windows or of the screen.
void MakeProcessDpiAware();

// The first top-level window of class kMainWindowClass, of the process
// `process_id` (any process when 0), and visible when `visible_only`; null
// when there is none.
HWND FindMainWindow(DWORD process_id, bool visible_only);

// FindMainWindow, asked again every 50 ms until it finds one or
// `timeout_ms` have passed (null then).
HWND WaitForMainWindow(DWORD process_id, bool visible_only, DWORD timeout_ms);

// The pixels of `rect` (screen coordinates) as they are on the screen now;
// false with `error` set when they cannot be read.
bool CaptureScreenRect(const RECT& rect, RgbImage* image, std::string* error);

}  // namespace testing
}  // namespace quillet

#endif  // QUILLET_TESTS_TESTING_WINDOW_CAPTURE_H_
