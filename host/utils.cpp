#include "host/utils.h"

#include <windows.h>

#include <io.h>
#include <shellapi.h>

#include <cstdio>
#include <iostream>

#include "base/win/system_function.h"
#include "base/win/unique_resource.h"
#include "base/win/utf16.h"
#include "embedding/flutter_windows.h"

namespace quillet {
namespace host {
namespace {

// Points descriptor `target` at what standard output writes to. A failed
// reopening closes the stream it was given, and a closed stream's file
// number is -1, which names no descriptor to duplicate.
void FollowStandardOutput(const ConsoleCalls& calls, int target) {
  const int source = calls.file_number(stdout);
  if (source >= 0) calls.duplicate_descriptor(source, target);
}

}  // namespace

void OpenConsoleWith(const ConsoleCalls& calls) {
  if (!calls.alloc_console()) return;
  FILE* unused = nullptr;
  if (calls.reopen(&unused, "CONOUT$", "w", stdout) != 0) {
    FollowStandardOutput(calls, 1);
  }
  // On failure standard error follows standard output's descriptor.
  if (calls.reopen(&unused, "CONOUT$", "w", stderr) != 0) {
    FollowStandardOutput(calls, 2);
  }
  std::ios::sync_with_stdio(true);
  FlutterDesktopResyncOutputStreams();
}

}  // namespace host
}  // namespace quillet

void OpenConsole() {
  quillet::host::OpenConsoleWith(
      quillet::host::ConsoleCalls{AllocConsole, freopen_s, _fileno, _dup2});
}

std::vector<std::string> ReadCommandLineArguments() {
  // From the system folder at run time: as a load-time import, shell32 would
  // bring Wine's shcore in from beside the executable before wWinMain runs.
  static const quillet::win::SystemFunction<decltype(&CommandLineToArgvW)>
      command_line_to_argv(L"shell32.dll", "CommandLineToArgvW");
  if (!command_line_to_argv) return std::vector<std::string>();
  int argc = 0;
  const quillet::win::UniqueLocalBuffer<wchar_t**> argv(
      command_line_to_argv.get()(GetCommandLineW(), &argc));
  if (!argv) return std::vector<std::string>();

  std::vector<std::string> arguments;
  // Element 0 is the program itself.
  for (int i = 1; i < argc; ++i) arguments.push_back(ToUtf8(argv.get()[i]));
  return arguments;
}

std::string ToUtf8(const wchar_t* utf16_string) {
  if (utf16_string == nullptr) return std::string();
  return quillet::win::Utf16ToUtf8Strict(utf16_string).value_or(std::string());
}
