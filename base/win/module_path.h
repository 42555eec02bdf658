// Paths of loaded modules: the executable's full path and folder, at any
// length (no MAX_PATH cut: the buffer grows until the whole path fits).
// Stateless; any thread.
#ifndef QUILLET_BASE_WIN_MODULE_PATH_H_
#define QUILLET_BASE_WIN_MODULE_PATH_H_

#include <windows.h>

#include <string>

namespace quillet {
namespace win {

// The full path of `module` (null: the process's executable), UTF-16.
// Empty when the system cannot tell.
std::wstring ModulePath(HMODULE module = nullptr);

// The folder of the process's executable, without a trailing separator.
// Empty when the system cannot tell.
std::wstring ExecutableFolder();

}  // namespace win
}  // namespace quillet

#endif  // QUILLET_BASE_WIN_MODULE_PATH_H_
