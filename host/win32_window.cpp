/*
 * Creates a native top-level window and routes its messages to the C++ object behind it. Create
 * passes the object's address to CreateWindowExW; WindowProc stores it with the window during
 * WM_NCCREATE, and later messages reach the virtual HandleMessage through it. The constructor and
 * destructor keep a process-wide count of objects, and Destroy unregisters the shared window class
 * when that count is zero. Destroying a window re-enters Destroy through WM_DESTROY, so the order
 * in which handle and count change matters.
 */
#include "host/win32_window.h"

#include "base/win/system_function.h"
#include "base/win/unique_resource.h"
#include "embedding/flutter_windows.h"
#include "resource.h"

namespace {

constexpr wchar_t kWindowClassName[] = L"FLUTTER_RUNNER_WIN32_WINDOW";

constexpr wchar_t kThemeKey[] =
    L"Software\\Microsoft\\Windows\\CurrentVersion\\Themes\\Personalize";
constexpr wchar_t kThemeValue[] = L"AppsUseLightTheme";

// The immersive dark mode window attribute (named in newer SDKs only).
constexpr DWORD kDarkModeAttribute = 20;

int g_active_window_count = 0;

// dwmapi's DwmSetWindowAttribute, reached at run time from the system folder
// only: as a load-time import, a dwmapi.dll beside the executable would run
// at start-up. Without the library or the function the frame keeps the
// system's colours.
HRESULT WINAPI SetWindowAttributeOfSystem(HWND window, DWORD attribute,
                                          LPCVOID value, DWORD size) {
  // Constructed once, on the first call, and shared by later ones.
  static const quillet::win::SystemFunction<Win32Window::WindowAttributeSetter>
      set_window_attribute(L"dwmapi.dll", "DwmSetWindowAttribute");
  if (!set_window_attribute) return E_NOTIMPL;
  return set_window_attribute.get()(window, attribute, value, size);
}

// Process-wide: a setter installed by a test serves all windows until null puts this default back.
Win32Window::WindowAttributeSetter g_set_window_attribute =
    SetWindowAttributeOfSystem;

// Logical pixels to physical ones, truncated toward zero.
int Scale(unsigned int source, double scale_factor) {
  // At 120 DPI the factor is 1.25, so a width of 1281 gives 1601.25 and becomes 1601.
  return static_cast<int>(source * scale_factor);
}

// Lets the system scale the non-client area with the DPI where it offers
// that (Windows 10 1607 and later); older systems go without.
void EnableFullDpiSupportIfAvailable(HWND window) {
  // User32 is loaded already (a load-time import the system pins), so the
  // load by name finds that module and searches no folder.
  const quillet::win::UniqueModule user32(LoadLibraryA("User32.dll"));
  if (!user32) return;
  using EnableNonClientDpiScalingFunction = BOOL(WINAPI*)(HWND);
  auto enable = reinterpret_cast<EnableNonClientDpiScalingFunction>(
      reinterpret_cast<void*>(
          GetProcAddress(user32.get(), "EnableNonClientDpiScaling")));
  if (enable != nullptr) enable(window);
}

// Whether the window class is registered: registered on first use, and
// unregistered when the last window object goes.
class WindowClassRegistration {
 public:
  static WindowClassRegistration& Get() {
    // Kept until process exit.
    static WindowClassRegistration* const instance =
        new WindowClassRegistration();
    return *instance;
  }

  // `window_proc` matters only while the class is not registered; a later call with another
  // procedure just gets the name back.
  const wchar_t* ClassName(WNDPROC window_proc) {
    if (!registered_) {
      WNDCLASSW window_class = {};
      window_class.style = CS_HREDRAW | CS_VREDRAW;
      window_class.lpfnWndProc = window_proc;
      window_class.cbClsExtra = 0;
      window_class.cbWndExtra = 0;
      window_class.hInstance = GetModuleHandleW(nullptr);
      window_class.hIcon =
          LoadIconW(window_class.hInstance, MAKEINTRESOURCEW(IDI_APP_ICON));
      window_class.hCursor = LoadCursorW(nullptr, IDC_ARROW);
      window_class.hbrBackground = nullptr;
      window_class.lpszMenuName = nullptr;
      window_class.lpszClassName = kWindowClassName;
      RegisterClassW(&window_class);
      registered_ = true;
    }
    return kWindowClassName;
  }

  void Unregister() {
    // A null module handle, as the class's owner asks; the class is noted as
    // unregistered either way.
    UnregisterClassW(kWindowClassName, nullptr);
    // The next ClassName call registers again, so a window can still be created after the last
    // earlier object is gone.
    registered_ = false;
  }

 private:
  bool registered_ = false;
};

}  // namespace

Win32Window::Win32Window() { ++g_active_window_count; }

Win32Window::~Win32Window() {
  // Lowered before Destroy, which compares the count with zero: for the last object it drops from
  // 1 to 0 here, and Destroy then unregisters the class. Derived parts are gone by now, so virtual
  // calls made from Destroy run this class's versions.
  --g_active_window_count;
  Destroy();
}

int Win32Window::active_window_count() { return g_active_window_count; }

bool Win32Window::Create(const std::wstring& title, const Point& origin,
                         const Size& size) {
  // This object is itself counted, so the count is at least 1 and the class stays registered.
  // OnDestroy runs here even when there was no window yet.
  Destroy();

  const wchar_t* class_name =
      WindowClassRegistration::Get().ClassName(Win32Window::WindowProc);

  const POINT target_point = {static_cast<LONG>(origin.x),
                              static_cast<LONG>(origin.y)};
  HMONITOR monitor = MonitorFromPoint(target_point, MONITOR_DEFAULTTONEAREST);
  const UINT dpi = FlutterDesktopGetDpiForMonitor(monitor);
  // 144 DPI gives 1.5, so a logical origin of 10 becomes 15. The floating-point divisor matters:
  // in whole numbers 144 / 96 would be 1.
  const double scale_factor = dpi / 96.0;

  // `this` comes back in WM_NCCREATE, where WindowProc sets window_handle_, so messages sent
  // before this call returns already find the handle. Without WS_VISIBLE the window starts hidden.
  HWND window = CreateWindowExW(
      0, class_name, title.c_str(), WS_OVERLAPPEDWINDOW,
      Scale(origin.x, scale_factor), Scale(origin.y, scale_factor),
      Scale(size.width, scale_factor), Scale(size.height, scale_factor),
      nullptr, nullptr, GetModuleHandleW(nullptr), this);
  if (window == nullptr) return false;

  ApplySystemTheme(window);
  // A false result leaves the window in place; a later Destroy, Create or the destructor removes
  // it.
  return OnCreate();
}

// The result is ShowWindow's: whether the window was visible before, so showing a hidden window
// returns false.
bool Win32Window::Show() { return ShowWindow(window_handle_, SW_SHOWNORMAL); }

LRESULT CALLBACK Win32Window::WindowProc(HWND window, UINT message,
                                         WPARAM wparam, LPARAM lparam) {
  if (message == WM_NCCREATE) {
    auto* create_struct = reinterpret_cast<CREATESTRUCTW*>(lparam);
    SetWindowLongPtrW(
        window, GWLP_USERDATA,
        reinterpret_cast<LONG_PTR>(create_struct->lpCreateParams));
    EnableFullDpiSupportIfAvailable(window);
    auto* that = static_cast<Win32Window*>(create_struct->lpCreateParams);
    that->window_handle_ = window;
    return DefWindowProcW(window, message, wparam, lparam);
  }
  auto* that =
      reinterpret_cast<Win32Window*>(GetWindowLongPtrW(window, GWLP_USERDATA));
  // Some messages, such as WM_GETMINMAXINFO, arrive before WM_NCCREATE has stored the pointer;
  // they get the default handling.
  if (that != nullptr) {
    return that->HandleMessage(window, message, wparam, lparam);
  }
  return DefWindowProcW(window, message, wparam, lparam);
}

LRESULT Win32Window::HandleMessage(HWND window, UINT message, WPARAM wparam,
                                   LPARAM lparam) {
  switch (message) {
    case WM_DESTROY:
      // Cleared first, so that the Destroy below does not call DestroyWindow on a window already
      // going. When Destroy started the teardown, OnDestroy runs a second time here, so overrides
      // must tolerate repeated calls.
      window_handle_ = nullptr;
      Destroy();
      if (quit_on_close_) PostQuitMessage(0);
      return 0;

    case WM_DPICHANGED: {
      const RECT* suggested = reinterpret_cast<const RECT*>(lparam);
      // SetWindowPos wants a size, not a far corner: left 100 and right 1060 give a width of 960.
      // The resize leads to WM_SIZE, which refits the child.
      SetWindowPos(window, nullptr, suggested->left, suggested->top,
                   suggested->right - suggested->left,
                   suggested->bottom - suggested->top,
                   SWP_NOZORDER | SWP_NOACTIVATE);
      return 0;
    }

    case WM_SIZE: {
      const RECT rect = ClientArea();
      if (child_content_ != nullptr) {
        MoveWindow(child_content_, rect.left, rect.top, rect.right - rect.left,
                   rect.bottom - rect.top, TRUE);
      }
      return 0;
    }

    case WM_ACTIVATE:
      if (child_content_ != nullptr) SetFocus(child_content_);
      return 0;

    case WM_DWMCOLORIZATIONCOLORCHANGED:
      ApplySystemTheme(window);
      return 0;
  }
  return DefWindowProcW(window_handle_, message, wparam, lparam);
}

bool Win32Window::OnCreate() { return true; }

void Win32Window::OnDestroy() {}

void Win32Window::Destroy() {
  OnDestroy();
  if (window_handle_ != nullptr) {
    DestroyWindow(window_handle_);
    window_handle_ = nullptr;
  }
  if (g_active_window_count == 0) WindowClassRegistration::Get().Unregister();
}

void Win32Window::SetContent(HWND content) {
  child_content_ = content;
  // The parent is set before the move, because MoveWindow reads a child's coordinates relative to
  // its parent's client area.
  SetParent(content, window_handle_);
  const RECT rect = ClientArea();
  MoveWindow(content, rect.left, rect.top, rect.right - rect.left,
             rect.bottom - rect.top, TRUE);
  SetFocus(child_content_);
}

RECT Win32Window::ClientArea() const {
  // Stays all zero if GetClientRect fails, as it does without a window.
  RECT rect = {};
  GetClientRect(window_handle_, &rect);
  return rect;
}

void Win32Window::ApplySystemTheme(HWND window) {
  DWORD light_mode = 0;
  DWORD light_mode_size = sizeof(light_mode);
  const LSTATUS result =
      RegGetValueW(HKEY_CURRENT_USER, kThemeKey, kThemeValue, RRF_RT_REG_DWORD,
                   nullptr, &light_mode, &light_mode_size);
  if (result != ERROR_SUCCESS) return;
  // A stored 0 gives TRUE (dark); 1 or another number gives FALSE, which also turns a dark frame
  // back to light.
  const BOOL enable_dark_mode = light_mode == 0;
  g_set_window_attribute(window, kDarkModeAttribute, &enable_dark_mode,
                         sizeof(enable_dark_mode));
}

void Win32Window::SetWindowAttributeSetterForTesting(
    WindowAttributeSetter setter) {
  g_set_window_attribute =
      setter != nullptr ? setter : SetWindowAttributeOfSystem;
}
