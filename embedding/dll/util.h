// Small helpers of the embedding: paths, the DLL's own module handle, its
// window classes and the monitors' DPI. Text conversion and the executable's
// folder come from base/win.
#ifndef QUILLET_EMBEDDING_DLL_UTIL_H_
#define QUILLET_EMBEDDING_DLL_UTIL_H_

#include <windows.h>

#include <string>

namespace flutter_windows {

// Window classes of the embedding, registered with EmbeddingModule().
inline constexpr wchar_t kViewClassName[] = L"QuilletFlutterView";
inline constexpr wchar_t kEngineWindowClassName[] = L"QuilletEngineWindow";

// `path` itself when absolute, else `path` under the folder of the
// process's executable (quillet::win::ExecutableFolder).
std::wstring ResolveAgainstExecutable(const std::wstring& path);

// The module handle of flutter_windows.dll (for its window classes).
HINSTANCE EmbeddingModule();

// Registers a window class of the embedding once per process; its atom,
// or 0 on failure.
ATOM RegisterEmbeddingClass(const wchar_t* name, WNDPROC procedure);

// Dots per inch of `monitor` (see FlutterDesktopGetDpiForMonitor).
UINT DpiForMonitor(HMONITOR monitor);

}  // namespace flutter_windows

#endif  // QUILLET_EMBEDDING_DLL_UTIL_H_
