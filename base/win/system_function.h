// Functions of system libraries, reached at run time from the system folder
// only. A load-time import, or a load by bare name, is looked for beside the
// executable first, and an import also in the working folder and on PATH:
// anyone who can drop a file there could put a library of that name in our
// process. A library the system does not pin is taken from here instead.
//
// A SystemFunction loads its library once, when it is made, and keeps it
// loaded for the life of the process once the function is found, so that
// the pointer stays valid until the process ends; without the function the
// library goes again at once. Made as a function-local static it is looked
// up once, on first use, from whichever thread comes first.
#ifndef QUILLET_BASE_WIN_SYSTEM_FUNCTION_H_
#define QUILLET_BASE_WIN_SYSTEM_FUNCTION_H_

#include <windows.h>

namespace quillet {
namespace win {
namespace internal {

// A function's address (null when missing) and why it is missing
// (ERROR_SUCCESS when found).
struct SystemProcedure {
  FARPROC address = nullptr;
  DWORD error = ERROR_SUCCESS;
};

// The function `name` of `library` (a file name such as L"dwmapi.dll"),
// loaded from the system folder with LOAD_LIBRARY_SEARCH_SYSTEM32, which
// takes the library's own dependencies from there too.
SystemProcedure FindSystemProcedure(const wchar_t* library, const char* name);

}  // namespace internal

// `Function` is the function's pointer type, e.g.
// `decltype(&::CommandLineToArgvW)`.
template <typename Function>
class SystemFunction {
 public:
  SystemFunction(const wchar_t* library, const char* name)
      : SystemFunction(internal::FindSystemProcedure(library, name)) {}

  // The function; null when the system folder has no such library or the
  // library no such function.
  Function get() const noexcept { return function_; }
  explicit operator bool() const noexcept { return function_ != nullptr; }
  // The Windows error of the failed load or look-up (never ERROR_SUCCESS
  // then, e.g. ERROR_MOD_NOT_FOUND or ERROR_PROC_NOT_FOUND); ERROR_SUCCESS
  // when the function is there.
  DWORD error() const noexcept { return error_; }

 private:
  explicit SystemFunction(const internal::SystemProcedure& procedure) noexcept
      : function_(reinterpret_cast<Function>(
            reinterpret_cast<void*>(procedure.address))),
        error_(procedure.error) {}

  Function function_;
  DWORD error_;
};

}  // namespace win
}  // namespace quillet

#endif  // QUILLET_BASE_WIN_SYSTEM_FUNCTION_H_
