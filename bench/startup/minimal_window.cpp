// The reference program of the start-up benchmark: the least a Windows
// program does to put one window on the screen and take it down again. It
// registers a class, creates a hidden top-level window of the main window's
// size, draws one frame (background and a line of text) into a bitmap, shows
// the window and paints the frame into it, and ends with exit code 0 when
// the window is closed (WM_CLOSE, then WM_DESTROY). Like Quillet, it becomes
// visible only once its first frame is drawn, so that "visible" means the
// same for both.
//
// Built a second time with QUILLET_STARTUP_IMPORT_BUNDLE_LIBRARIES, the same
// program also imports, at load time, the embedding and the eight plugin
// libraries of the bundle, as Quillet.exe does, without calling them: the
// difference between the two is what loading those libraries costs.
//
// Built a third time with QUILLET_STARTUP_MANDATED_WORK as well, it is the
// floor of Quillet's start: besides the nine libraries it does the work
// that Quillet must do before its first frame and at its end, and nothing
// else (see MandatedStart).
#include <windows.h>

#include "base/win/unique_resource.h"

#if defined(QUILLET_STARTUP_IMPORT_BUNDLE_LIBRARIES)
#include "embedding/flutter_windows.h"
#include "plugins/plugins.h"
#endif
#if defined(QUILLET_STARTUP_MANDATED_WORK)
#include <dwmapi.h>
#include <objbase.h>
#include <shellapi.h>
#endif

namespace {

#if defined(QUILLET_STARTUP_IMPORT_BUNDLE_LIBRARIES)
// Volatile, so that the references, and with them the imports, stay.
void* volatile g_bundle_imports[] = {
    reinterpret_cast<void*>(&FlutterDesktopGetDpiForMonitor),
    reinterpret_cast<void*>(
        &ConnectivityPlusWindowsPluginRegisterWithRegistrar),
    reinterpret_cast<void*>(&FileSelectorWindowsRegisterWithRegistrar),
    reinterpret_cast<void*>(
        &FlutterSecureStorageWindowsPluginRegisterWithRegistrar),
    reinterpret_cast<void*>(
        &MediaKitLibsWindowsVideoPluginCApiRegisterWithRegistrar),
    reinterpret_cast<void*>(&MediaKitVideoPluginCApiRegisterWithRegistrar),
    reinterpret_cast<void*>(&SharePlusWindowsPluginCApiRegisterWithRegistrar),
    reinterpret_cast<void*>(&UrlLauncherWindowsRegisterWithRegistrar),
    reinterpret_cast<void*>(&VolumeControllerPluginCApiRegisterWithRegistrar),
};
#endif

constexpr wchar_t kClassName[] = L"QUILLET_STARTUP_MINIMAL_WINDOW";

#if defined(QUILLET_STARTUP_MANDATED_WORK)
template <typename Function>
Function SystemFunction(const wchar_t* library, const char* name) {
  const HMODULE module =
      LoadLibraryExW(library, nullptr, LOAD_LIBRARY_SEARCH_SYSTEM32);
  return module == nullptr
             ? nullptr
             : reinterpret_cast<Function>(
                   reinterpret_cast<void (*)()>(GetProcAddress(module, name)));
}

// The work of Quillet's start that its design fixes, before the window
// exists: try the parent's console, COM for the thread, the command line
// split into arguments, the monitor's DPI from the embedding, and the
// application library that the engine must load (data/app.so, loaded, not
// run). Returns the DPI scale.
double MandatedStart() {
  AttachConsole(ATTACH_PARENT_PROCESS);
  CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
  if (auto split = SystemFunction<decltype(&CommandLineToArgvW)>(
          L"shell32.dll", "CommandLineToArgvW")) {
    int count = 0;
    if (LPWSTR* arguments = split(GetCommandLineW(), &count)) {
      LocalFree(arguments);
    }
  }
  LoadLibraryExW(L"data\\app.so", nullptr, LOAD_WITH_ALTERED_SEARCH_PATH);
  const POINT origin = {10, 10};
  return FlutterDesktopGetDpiForMonitor(
             MonitorFromPoint(origin, MONITOR_DEFAULTTONEAREST)) /
         96.0;
}

// After the window exists: the theme read and the frame attribute set from
// it, and the view's child window placed in the client area with the focus.
void MandatedWindowWork(HWND window) {
  DWORD light = 1;
  DWORD size = sizeof(light);
  if (RegGetValueW(HKEY_CURRENT_USER,
                   L"Software\\Microsoft\\Windows\\CurrentVersion\\Themes\\"
                   L"Personalize",
                   L"AppsUseLightTheme", RRF_RT_REG_DWORD, nullptr, &light,
                   &size) == ERROR_SUCCESS) {
    if (auto set = SystemFunction<decltype(&DwmSetWindowAttribute)>(
            L"dwmapi.dll", "DwmSetWindowAttribute")) {
      const BOOL dark = light == 0;
      set(window, 20, &dark, sizeof(dark));
    }
  }
  RECT client;
  GetClientRect(window, &client);
  HWND view = CreateWindowExW(0, L"STATIC", L"", WS_CHILD | WS_VISIBLE, 0, 0,
                              client.right, client.bottom, window, nullptr,
                              GetModuleHandleW(nullptr), nullptr);
  SetParent(view, window);
  MoveWindow(view, 0, 0, client.right, client.bottom, TRUE);
  SetFocus(view);
}
#endif

// The one frame, drawn before the window is shown; painted on WM_PAINT.
// Deleted at the end of WinMain.
quillet::win::UniqueBitmap g_frame;
SIZE g_frame_size = {};

void DrawFrame(HWND window) {
  RECT client;
  GetClientRect(window, &client);
  const quillet::win::UniqueWindowDc screen =
      quillet::win::GetWindowDcOwned(nullptr);
  g_frame_size = {client.right - client.left, client.bottom - client.top};
  g_frame.reset(
      CreateCompatibleBitmap(screen.get(), g_frame_size.cx, g_frame_size.cy));
  if (g_frame) {
    const quillet::win::UniqueMemoryDc dc(CreateCompatibleDC(screen.get()));
    const quillet::win::ScopedSelectObject select_frame(dc.get(),
                                                        g_frame.get());
    FillRect(dc.get(), &client,
             static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
    static constexpr wchar_t kText[] = L"Minimal window";
    DrawTextW(dc.get(), kText, -1, &client,
              DT_CENTER | DT_VCENTER | DT_SINGLELINE);
  }
}

LRESULT CALLBACK WindowProc(HWND window, UINT message, WPARAM wparam,
                            LPARAM lparam) {
  switch (message) {
#if defined(QUILLET_STARTUP_MANDATED_WORK)
    case WM_NCCREATE:
      // Non-client DPI scaling, looked up in User32 as the design asks.
      if (HMODULE user32 = LoadLibraryA("User32.dll")) {
        using Enable = BOOL(WINAPI*)(HWND);
        if (auto enable = reinterpret_cast<Enable>(reinterpret_cast<void (*)()>(
                GetProcAddress(user32, "EnableNonClientDpiScaling")))) {
          enable(window);
        }
        FreeLibrary(user32);
      }
      return DefWindowProcW(window, message, wparam, lparam);
#endif
    case WM_PAINT: {
      const quillet::win::ScopedPaint paint(window);
      if (g_frame) {
        const quillet::win::UniqueMemoryDc source(
            CreateCompatibleDC(paint.dc()));
        const quillet::win::ScopedSelectObject select_frame(source.get(),
                                                            g_frame.get());
        BitBlt(paint.dc(), 0, 0, g_frame_size.cx, g_frame_size.cy, source.get(),
               0, 0, SRCCOPY);
      }
      return 0;
    }
    case WM_ERASEBKGND:
      // The frame covers the client area.
      return 1;
    case WM_DESTROY:
      PostQuitMessage(0);
      return 0;
    default:
      return DefWindowProcW(window, message, wparam, lparam);
  }
}

}  // namespace

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR, int) {
#if defined(QUILLET_STARTUP_IMPORT_BUNDLE_LIBRARIES)
  for (void* function : g_bundle_imports) {
    if (function == nullptr) return 1;
  }
#endif
#if defined(QUILLET_STARTUP_MANDATED_WORK)
  const double scale = MandatedStart();
#else
  const double scale = 1.0;
#endif
  WNDCLASSW window_class = {};
  window_class.style = CS_HREDRAW | CS_VREDRAW;
  window_class.lpfnWndProc = WindowProc;
  window_class.hInstance = instance;
  window_class.hCursor = LoadCursorW(nullptr, IDC_ARROW);
  window_class.lpszClassName = kClassName;
  if (RegisterClassW(&window_class) == 0) return 1;

  // Same place and size as Quillet's main window at 96 DPI, so that both
  // ask the display for the same surface.
  HWND window = CreateWindowExW(
      0, kClassName, L"Minimal window", WS_OVERLAPPEDWINDOW,
      static_cast<int>(10 * scale), static_cast<int>(10 * scale),
      static_cast<int>(1280 * scale), static_cast<int>(720 * scale), nullptr,
      nullptr, instance, nullptr);
  if (window == nullptr) return 1;
#if defined(QUILLET_STARTUP_MANDATED_WORK)
  MandatedWindowWork(window);
#endif
  DrawFrame(window);
  ShowWindow(window, SW_SHOWNORMAL);
  UpdateWindow(window);

  MSG message;
  while (GetMessageW(&message, nullptr, 0, 0)) {
    TranslateMessage(&message);
    DispatchMessageW(&message);
  }
  UnregisterClassW(kClassName, instance);
  g_frame.reset();
#if defined(QUILLET_STARTUP_MANDATED_WORK)
  CoUninitialize();
#endif
  return 0;
}
