// quillet_console_parent: stands where a command prompt would, to press
// Ctrl+C in the console Quillet runs in.
//
//   quillet_console_parent <Quillet.exe> [arguments ...]
//
// Gives itself a console of its own, starts the program in it (the program
// attaches to it as it would to a command prompt's), with this process's
// environment, working folder, standard output and standard error, waits up
// to 30 s for its visible main window, raises Ctrl+C in the console, and
// waits up to 30 s for the program to end. Ctrl+C reaches every process of
// the console, this one too, which ignores it.
//
// Exit code: the program's own; 101 it could not be started; 102 no main
// window came; 103 Ctrl+C could not be raised; 104 the program did not end.
#include <windows.h>

#include <cstdio>
#include <string>

#include "base/testing/child_process.h"
#include "base/win/unique_resource.h"
#include "tests/testing/window_capture.h"

namespace {

constexpr DWORD kWaitMs = 30000;

BOOL WINAPI IgnoreConsoleEvent(DWORD) { return TRUE; }

}  // namespace

int wmain(int argc, wchar_t** argv) {
  if (argc < 2) {
    std::fputs("usage: quillet_console_parent <program> [arguments ...]\n",
               stderr);
    return 64;
  }
  // The program writes where this process's caller reads, not to the
  // console.
  const HANDLE output = GetStdHandle(STD_OUTPUT_HANDLE);
  const HANDLE error = GetStdHandle(STD_ERROR_HANDLE);
  FreeConsole();
  if (!AllocConsole()) {
    std::fprintf(stderr, "AllocConsole failed with error %lu\n",
                 GetLastError());
    return 101;
  }
  SetConsoleCtrlHandler(IgnoreConsoleEvent, TRUE);

  std::wstring command_line = quillet::testing::QuoteArgument(argv[1]);
  for (int i = 2; i < argc; ++i) {
    command_line += L" " + quillet::testing::QuoteArgument(argv[i]);
  }
  STARTUPINFOW startup = {};
  startup.cb = sizeof(startup);
  startup.dwFlags = STARTF_USESTDHANDLES;
  startup.hStdOutput = output;
  startup.hStdError = error;
  PROCESS_INFORMATION process = {};
  if (!CreateProcessW(argv[1], command_line.data(), nullptr, nullptr, TRUE, 0,
                      nullptr, nullptr, &startup, &process)) {
    std::fprintf(stderr, "CreateProcessW failed with error %lu\n",
                 GetLastError());
    return 101;
  }
  const quillet::win::UniqueHandle program(process.hProcess);
  const quillet::win::UniqueHandle first_thread(process.hThread);

  // Its console handler is in place once the main window exists; it shows
  // after the first frame.
  if (quillet::testing::WaitForMainWindow(process.dwProcessId, true, kWaitMs) ==
      nullptr) {
    TerminateProcess(program.get(), 1);
    return 102;
  }
  if (!GenerateConsoleCtrlEvent(CTRL_C_EVENT, 0)) {
    std::fprintf(stderr, "GenerateConsoleCtrlEvent failed with error %lu\n",
                 GetLastError());
    TerminateProcess(program.get(), 1);
    return 103;
  }
  if (WaitForSingleObject(program.get(), kWaitMs) != WAIT_OBJECT_0) {
    TerminateProcess(program.get(), 1);
    return 104;
  }
  DWORD exit_code = 0;
  GetExitCodeProcess(program.get(), &exit_code);
  return static_cast<int>(exit_code);
}
