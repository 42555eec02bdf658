/*
 * Resolves project paths, registers window classes and answers DPI queries for the embedding.
 * Relative paths are joined to a folder, by default the executable's. Class registration and
 * lookup both go through one cached module handle, so a class is found again under the module that
 * registered it. A DPI query falls through from the per-monitor function to the screen's device
 * context and then to a constant.
 */
#include "embedding/dll/util.h"

#include "base/win/module_path.h"
#include "base/win/system_function.h"
#include "base/win/unique_resource.h"

namespace quillet {
namespace embedder {

namespace {

// shcore's GetDpiForMonitor (Windows 8.1 and later), from the system folder
// only, looked up once. Null where the system has none.
GetDpiForMonitorFunction ShcoreGetDpiForMonitor() {
  static const quillet::win::SystemFunction<GetDpiForMonitorFunction>
      get_dpi_for_monitor(L"shcore.dll", "GetDpiForMonitor");
  return get_dpi_for_monitor.get();
}

// Replaced by tests only; null means shcore's.
GetDpiForMonitorFunction g_get_dpi_for_monitor_for_testing = nullptr;

}  // namespace

std::optional<std::wstring> ResolveAgainstFolder(const std::wstring& path,
                                                 const std::wstring& folder) {
  // The size tests come before the indexing, so an empty path counts as relative. With folder
  // C:\Quillet, data\app.so becomes C:\Quillet\data\app.so, while \\server\share\app.so passes
  // unchanged because it starts with a backslash.
  const bool absolute =
      (path.size() >= 2 && path[1] == L':') ||
      (!path.empty() && (path[0] == L'\\' || path[0] == L'/'));
  if (absolute) return path;
  if (folder.empty()) return std::nullopt;
  return folder + L"\\" + path;
}

std::optional<std::wstring> ResolveAgainstExecutable(const std::wstring& path) {
  return ResolveAgainstFolder(path, quillet::win::ExecutableFolder());
}

HINSTANCE EmbeddingModule() {
  static HMODULE module = [] {
    HMODULE self = nullptr;
    // The address of this function lies in flutter_windows.dll; no reference
    // is taken, the DLL cannot go away while its code runs.
    GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS |
                           GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                       reinterpret_cast<LPCWSTR>(&EmbeddingModule), &self);
    return self;
  }();
  return module;
}

ATOM RegisterEmbeddingClass(const wchar_t* name, WNDPROC procedure) {
  WNDCLASSEXW window_class = {};
  window_class.cbSize = sizeof(window_class);
  window_class.lpfnWndProc = procedure;
  window_class.hInstance = EmbeddingModule();
  window_class.hCursor = LoadCursorW(nullptr, IDC_ARROW);
  window_class.lpszClassName = name;
  window_class.style = CS_HREDRAW | CS_VREDRAW;
  ATOM atom = RegisterClassExW(&window_class);
  // A repeated registration yields the atom of the class already there, which GetClassInfoExW
  // returns through its BOOL result. That class keeps its first window procedure; the one passed
  // now has no effect.
  if (atom == 0 && GetLastError() == ERROR_CLASS_ALREADY_EXISTS) {
    WNDCLASSEXW existing = {};
    existing.cbSize = sizeof(existing);
    atom =
        static_cast<ATOM>(GetClassInfoExW(EmbeddingModule(), name, &existing));
  }
  return atom;
}

UINT DpiForMonitor(HMONITOR monitor) {
  // Chosen anew on each call; while a test function is set, shcore is not looked up here.
  const GetDpiForMonitorFunction get_dpi_for_monitor =
      g_get_dpi_for_monitor_for_testing != nullptr
          ? g_get_dpi_for_monitor_for_testing
          : ShcoreGetDpiForMonitor();
  constexpr int kEffectiveDpi = 0;  // MDT_EFFECTIVE_DPI
  if (monitor != nullptr && get_dpi_for_monitor != nullptr) {
    UINT dpi_x = 0;
    UINT dpi_y = 0;
    // A failed call or a zero DPI falls through to the screen's value.
    if (SUCCEEDED(
            get_dpi_for_monitor(monitor, kEffectiveDpi, &dpi_x, &dpi_y)) &&
        dpi_x > 0) {
      return dpi_x;
    }
  }
  const quillet::win::UniqueWindowDc screen =
      quillet::win::GetWindowDcOwned(nullptr);
  const int dpi = screen ? GetDeviceCaps(screen.get(), LOGPIXELSX) : 0;
  // 96 is the Windows default DPI, so the result is never zero and callers can divide by it.
  return dpi > 0 ? static_cast<UINT>(dpi) : 96;
}

void SetGetDpiForMonitorForTesting(GetDpiForMonitorFunction function) {
  g_get_dpi_for_monitor_for_testing = function;
}

}  // namespace embedder
}  // namespace quillet
