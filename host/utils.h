// Helpers of the process entry: the console, the command line and UTF-16 to
// UTF-8 conversion. Main thread only.
#ifndef QUILLET_HOST_UTILS_H_
#define QUILLET_HOST_UTILS_H_

#include <windows.h>

#include <cstdio>
#include <string>
#include <vector>

// Gives the process a new console and points standard output and error at
// it. Without a console (AllocConsole fails) nothing changes. A stream that
// cannot be reopened on the console takes standard output's descriptor
// instead, when standard output still has one.
void OpenConsole();

namespace quillet {
namespace host {

// The calls OpenConsole makes: AllocConsole, freopen_s, _fileno and _dup2.
// Tests replace them to walk the failure paths, which a real console does
// not take.
struct ConsoleCalls {
  BOOL(WINAPI* alloc_console)();
  errno_t (*reopen)(FILE** reopened, const char* path, const char* mode,
                    FILE* stream);
  int (*file_number)(FILE* stream);
  int (*duplicate_descriptor)(int source, int target);
};

// OpenConsole through `calls`.
void OpenConsoleWith(const ConsoleCalls& calls);

}  // namespace host
}  // namespace quillet

// The command-line arguments after the program name, as UTF-8, in order. An
// argument that cannot be converted keeps its place as an empty string; an
// unsplittable command line, or a system without shell32's function, gives
// an empty list.
std::vector<std::string> ReadCommandLineArguments();

// Converts a NUL-terminated UTF-16 text to UTF-8 with the strict policy of
// quillet::win::Utf16ToUtf8Strict. Null, empty and invalid input (such as an
// unpaired surrogate) give an empty string.
std::string ToUtf8(const wchar_t* utf16_string);

#endif  // QUILLET_HOST_UTILS_H_
