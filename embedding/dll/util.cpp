#include "embedding/dll/util.h"

#include <mutex>
#include <vector>

namespace flutter_windows {

std::string Utf8FromWide(const std::wstring& wide) {
  if (wide.empty()) return std::string();
  const int size = WideCharToMultiByte(
      CP_UTF8, WC_ERR_INVALID_CHARS, wide.data(), static_cast<int>(wide.size()),
      nullptr, 0, nullptr, nullptr);
  if (size <= 0) return std::string();
  std::string utf8(static_cast<size_t>(size), '\0');
  if (WideCharToMultiByte(CP_UTF8, WC_ERR_INVALID_CHARS, wide.data(),
                          static_cast<int>(wide.size()), utf8.data(), size,
                          nullptr, nullptr) != size) {
    return std::string();
  }
  return utf8;
}

std::wstring WideFromUtf8(const std::string& utf8) {
  if (utf8.empty()) return std::wstring();
  const int size =
      MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, utf8.data(),
                          static_cast<int>(utf8.size()), nullptr, 0);
  if (size <= 0) return std::wstring();
  std::wstring wide(static_cast<size_t>(size), L'\0');
  if (MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, utf8.data(),
                          static_cast<int>(utf8.size()), wide.data(),
                          size) != size) {
    return std::wstring();
  }
  return wide;
}

std::wstring ExecutableFolder() {
  std::vector<wchar_t> buffer(MAX_PATH);
  for (;;) {
    const DWORD length = GetModuleFileNameW(nullptr, buffer.data(),
                                            static_cast<DWORD>(buffer.size()));
    if (length == 0) return std::wstring();
    if (length < buffer.size()) {
      std::wstring path(buffer.data(), length);
      const size_t separator = path.find_last_of(L"\\/");
      return separator == std::wstring::npos ? std::wstring()
                                             : path.substr(0, separator);
    }
    // Truncated: try again with more room.
    buffer.resize(buffer.size() * 2);
  }
}

std::wstring ResolveAgainstExecutable(const std::wstring& path) {
  const bool absolute =
      (path.size() >= 2 && path[1] == L':') ||
      (!path.empty() && (path[0] == L'\\' || path[0] == L'/'));
  if (absolute) return path;
  return ExecutableFolder() + L"\\" + path;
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
  if (atom == 0 && GetLastError() == ERROR_CLASS_ALREADY_EXISTS) {
    WNDCLASSEXW existing = {};
    existing.cbSize = sizeof(existing);
    atom =
        static_cast<ATOM>(GetClassInfoExW(EmbeddingModule(), name, &existing));
  }
  return atom;
}

UINT DpiForMonitor(HMONITOR monitor) {
  // shcore's GetDpiForMonitor (Windows 8.1 and later), looked up once; the
  // library stays loaded for the life of the process.
  using GetDpiForMonitorFunction =
      HRESULT(WINAPI*)(HMONITOR, int, UINT*, UINT*);
  static GetDpiForMonitorFunction get_dpi_for_monitor = [] {
    HMODULE shcore = LoadLibraryW(L"shcore.dll");
    if (shcore == nullptr) return GetDpiForMonitorFunction(nullptr);
    return reinterpret_cast<GetDpiForMonitorFunction>(
        reinterpret_cast<void*>(GetProcAddress(shcore, "GetDpiForMonitor")));
  }();
  constexpr int kEffectiveDpi = 0;  // MDT_EFFECTIVE_DPI
  if (monitor != nullptr && get_dpi_for_monitor != nullptr) {
    UINT dpi_x = 0;
    UINT dpi_y = 0;
    if (SUCCEEDED(
            get_dpi_for_monitor(monitor, kEffectiveDpi, &dpi_x, &dpi_y)) &&
        dpi_x > 0) {
      return dpi_x;
    }
  }
  HDC screen = GetDC(nullptr);
  const int dpi = screen != nullptr ? GetDeviceCaps(screen, LOGPIXELSX) : 0;
  if (screen != nullptr) ReleaseDC(nullptr, screen);
  return dpi > 0 ? static_cast<UINT>(dpi) : 96;
}

}  // namespace flutter_windows
