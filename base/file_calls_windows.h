// The Windows file calls that the file unit (base/file_util_windows.cpp)
// makes to create, read, write, flush, rename and delete files, gathered so
// that a test can make one of them fail once, as a full disk, a failing
// device or another program would. Tests only; the product always uses the
// system's.
#ifndef QUILLET_BASE_FILE_CALLS_WINDOWS_H_
#define QUILLET_BASE_FILE_CALLS_WINDOWS_H_

#include <windows.h>

namespace quillet {
namespace internal {

struct WindowsFileCalls {
  decltype(&::CreateFileW) create_file;
  decltype(&::ReadFile) read_file;
  decltype(&::WriteFile) write_file;
  decltype(&::FlushFileBuffers) flush_file_buffers;
  // Renames (FileRenameInfo) and deletions (FileDispositionInfo) through
  // an open handle.
  decltype(&::SetFileInformationByHandle) set_file_information;
};

// The system's functions.
WindowsFileCalls SystemFileCalls();

// Makes the file unit call `calls` from now on; SystemFileCalls() puts the
// system's back. Only while no other thread uses the file unit.
void SetFileCallsForTesting(const WindowsFileCalls& calls);

}  // namespace internal
}  // namespace quillet

#endif  // QUILLET_BASE_FILE_CALLS_WINDOWS_H_
