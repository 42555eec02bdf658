// A library that the library-search tests plant where Quillet must never
// load one from: under a system library's name (dwmapi.dll, shcore.dll)
// beside the executable, in the working folder or on PATH; under a plugin
// library's name (url_launcher_windows_plugin.dll) in the working folder
// and on PATH; and under its own name as the application's dependency in
// the working folder. Loaded, it leaves an empty file "<its own path>.loaded"
// beside itself, so a test sees every load. It exports the functions Quillet
// would take from the libraries it stands in for, so that a load never
// stops the program.
#include <windows.h>

#include <string>

extern "C" BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID) {
  if (reason != DLL_PROCESS_ATTACH) return TRUE;
  std::wstring path(MAX_PATH, L'\0');
  const DWORD length = GetModuleFileNameW(instance, path.data(),
                                          static_cast<DWORD>(path.size()));
  if (length == 0 || length >= path.size()) return TRUE;
  path.resize(length);
  path += L".loaded";
  const HANDLE marker =
      CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                  FILE_ATTRIBUTE_NORMAL, nullptr);
  if (marker != INVALID_HANDLE_VALUE) CloseHandle(marker);
  return TRUE;
}

// dwmapi's: sets nothing.
extern "C" __declspec(dllexport) HRESULT WINAPI
    DwmSetWindowAttribute(HWND, DWORD, LPCVOID, DWORD) {
  return S_OK;
}

// shcore's: fails, so that the caller falls back to the screen's DPI.
extern "C" __declspec(dllexport) HRESULT WINAPI
    GetDpiForMonitor(HMONITOR, int, UINT*, UINT*) {
  return E_NOTIMPL;
}

// url_launcher_windows_plugin.dll's: registers nothing.
extern "C" __declspec(dllexport) void UrlLauncherWindowsRegisterWithRegistrar(
    void*) {}

// What the dependent application imports.
extern "C" __declspec(dllexport) int PlantedLibraryValue() { return 1; }
