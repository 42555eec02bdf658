// Small helpers of the embedding: paths, the DLL's own module handle, its
// window classes and the monitors' DPI. Text conversion and the executable's
// folder come from base/win.
#ifndef QUILLET_EMBEDDING_DLL_UTIL_H_
#define QUILLET_EMBEDDING_DLL_UTIL_H_

#include <windows.h>

#include <optional>
#include <string>

namespace quillet {
namespace embedder {

// Window classes of the embedding, registered with EmbeddingModule().
inline constexpr wchar_t kViewClassName[] = L"QuilletFlutterView";
inline constexpr wchar_t kEngineWindowClassName[] = L"QuilletEngineWindow";

// `path` itself when absolute, else `path` under `folder` (no trailing
// separator). Nothing when `path` is relative and `folder` is empty (not
// known): joining them would name a path on the root of the current drive.
std::optional<std::wstring> ResolveAgainstFolder(const std::wstring& path,
                                                 const std::wstring& folder);

// ResolveAgainstFolder with the folder of the process's executable
// (quillet::win::ExecutableFolder).
std::optional<std::wstring> ResolveAgainstExecutable(const std::wstring& path);

// The module handle of flutter_windows.dll (for its window classes).
HINSTANCE EmbeddingModule();

// Registers a window class of the embedding once per process; its atom,
// or 0 on failure.
ATOM RegisterEmbeddingClass(const wchar_t* name, WNDPROC procedure);

// Dots per inch of `monitor` (see FlutterDesktopGetDpiForMonitor): the
// effective DPI that shcore's GetDpiForMonitor gives, else the screen's.
UINT DpiForMonitor(HMONITOR monitor);

// shcore's GetDpiForMonitor: monitor, DPI type, horizontal and vertical DPI.
using GetDpiForMonitorFunction = HRESULT(WINAPI*)(HMONITOR, int, UINT*, UINT*);
// The function DpiForMonitor asks. Wine gives the same for every DPI type,
// so tests replace it to observe the request; null restores shcore's.
void SetGetDpiForMonitorForTesting(GetDpiForMonitorFunction function);

}  // namespace embedder
}  // namespace quillet

#endif  // QUILLET_EMBEDDING_DLL_UTIL_H_
