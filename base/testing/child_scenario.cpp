#include "base/testing/child_scenario.h"

#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <thread>
#include <utility>

namespace firebase {
namespace testing {
namespace {

struct ChildScenario {
  std::string name;
  std::function<void()> body;
};

std::vector<ChildScenario>& Scenarios() {
  static std::vector<ChildScenario> scenarios;
  return scenarios;
}

std::wstring OwnPath() {
  std::wstring path(MAX_PATH, L'\0');
  for (;;) {
    DWORD length = GetModuleFileNameW(nullptr, &path[0],
                                      static_cast<DWORD>(path.size()));
    if (length < path.size()) {
      path.resize(length);
      return path;
    }
    path.resize(path.size() * 2);
  }
}

// Reads one debug string out of the child's memory. The reported length
// counts the terminating NUL.
std::string ReadDebugString(HANDLE process, const OUTPUT_DEBUG_STRING_INFO& info) {
  if (info.fUnicode || info.nDebugStringLength == 0) return std::string();
  std::string text(info.nDebugStringLength, '\0');
  SIZE_T read = 0;
  if (!ReadProcessMemory(process, info.lpDebugStringData, &text[0], text.size(),
                         &read)) {
    return std::string();
  }
  text.resize(read);
  while (!text.empty() && text.back() == '\0') text.pop_back();
  return text;
}

}  // namespace

bool RegisterChildScenario(const char* name, std::function<void()> body) {
  Scenarios().push_back({name, std::move(body)});
  return true;
}

bool RunChildMainIfAsked(int argc, char** argv) {
  if (argc < 3 || std::strcmp(argv[1], "--child") != 0) return false;
  for (const ChildScenario& scenario : Scenarios()) {
    if (scenario.name == argv[2]) {
      scenario.body();
      std::fflush(stdout);
      return true;
    }
  }
  std::fprintf(stderr, "unknown child scenario %s\n", argv[2]);
  std::exit(99);
}

ChildOutput RunChildScenario(const std::string& name) {
  ChildOutput output;

  SECURITY_ATTRIBUTES inherit = {sizeof(inherit), nullptr, TRUE};
  HANDLE read_end = nullptr;
  HANDLE write_end = nullptr;
  if (!CreatePipe(&read_end, &write_end, &inherit, 0)) return output;
  SetHandleInformation(read_end, HANDLE_FLAG_INHERIT, 0);

  std::wstring command = L"\"" + OwnPath() + L"\" --child " +
                         std::wstring(name.begin(), name.end());
  STARTUPINFOW startup = {};
  startup.cb = sizeof(startup);
  startup.dwFlags = STARTF_USESTDHANDLES;
  startup.hStdOutput = write_end;
  startup.hStdError = GetStdHandle(STD_ERROR_HANDLE);
  startup.hStdInput = GetStdHandle(STD_INPUT_HANDLE);
  PROCESS_INFORMATION process = {};
  const BOOL created =
      CreateProcessW(nullptr, &command[0], nullptr, nullptr, TRUE,
                     DEBUG_ONLY_THIS_PROCESS, nullptr, nullptr, &startup, &process);
  CloseHandle(write_end);
  if (!created) {
    CloseHandle(read_end);
    return output;
  }
  output.started = true;

  // The pipe is drained on its own thread so that a child that writes much
  // never blocks while the debug loop waits for its events.
  std::thread reader([&] {
    char chunk[4096];
    DWORD read = 0;
    while (ReadFile(read_end, chunk, sizeof(chunk), &read, nullptr) && read > 0) {
      output.standard_output.append(chunk, read);
    }
  });

  bool first_breakpoint = true;
  for (;;) {
    DEBUG_EVENT event = {};
    if (!WaitForDebugEvent(&event, 60000)) {
      // A child that hangs is ended so that the test reports, not waits.
      TerminateProcess(process.hProcess, 1);
      output.exit_code = 1;
      break;
    }
    DWORD continue_status = DBG_CONTINUE;
    switch (event.dwDebugEventCode) {
      case CREATE_PROCESS_DEBUG_EVENT:
        if (event.u.CreateProcessInfo.hFile) CloseHandle(event.u.CreateProcessInfo.hFile);
        break;
      case LOAD_DLL_DEBUG_EVENT:
        if (event.u.LoadDll.hFile) CloseHandle(event.u.LoadDll.hFile);
        break;
      case OUTPUT_DEBUG_STRING_EVENT:
        output.debug_strings.push_back(
            ReadDebugString(process.hProcess, event.u.DebugString));
        break;
      case EXCEPTION_DEBUG_EVENT:
        // The loader's initial breakpoint is ours to swallow; every other
        // exception goes back to the child as unhandled.
        if (first_breakpoint &&
            event.u.Exception.ExceptionRecord.ExceptionCode == EXCEPTION_BREAKPOINT) {
          first_breakpoint = false;
        } else {
          continue_status = DBG_EXCEPTION_NOT_HANDLED;
        }
        break;
      default:
        break;
    }
    const bool exited = event.dwDebugEventCode == EXIT_PROCESS_DEBUG_EVENT;
    if (exited) output.exit_code = event.u.ExitProcess.dwExitCode;
    ContinueDebugEvent(event.dwProcessId, event.dwThreadId, continue_status);
    if (exited) break;
  }

  WaitForSingleObject(process.hProcess, 60000);
  reader.join();
  CloseHandle(read_end);
  CloseHandle(process.hThread);
  CloseHandle(process.hProcess);
  return output;
}

}  // namespace testing
}  // namespace firebase
