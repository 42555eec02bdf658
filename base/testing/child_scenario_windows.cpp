// Child scenarios on Windows: the child runs under a debug loop, which
// collects its debugger output.
#include "base/testing/child_scenario.h"

#include <windows.h>

#include <cstdio>

#include "base/testing/child_process.h"
#include "base/win/module_path.h"
#include "base/win/unique_resource.h"
#include "base/win/utf16.h"

namespace quillet {
namespace testing {
namespace {

// Reads one debug string out of the child's memory. The reported length
// counts the terminating NUL.
std::string ReadDebugString(HANDLE process,
                            const OUTPUT_DEBUG_STRING_INFO& info) {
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

ChildOutput RunChildScenario(const std::string& name) {
  ChildOutput output;
  ProcessOptions options;
  options.executable = std::filesystem::path(quillet::win::ModulePath());
  options.arguments = {L"--child", quillet::win::Utf8ToUtf16Lossy(name)};
  // Failures of the child's own expectations show in the test's log.
  options.capture_standard_error = false;
  options.debug = true;
  ChildProcess child;
  std::string error;
  if (!child.Start(options, &error)) {
    std::fprintf(stderr, "child scenario %s: %s\n", name.c_str(),
                 error.c_str());
    return output;
  }
  output.started = true;

  bool first_breakpoint = true;
  for (;;) {
    DEBUG_EVENT event = {};
    if (!WaitForDebugEvent(&event, kProcessTimeoutMs)) {
      // A child that hangs is ended so that the test reports, not waits. It
      // is let go as a debuggee first: a debuggee ends only once its
      // debugger has seen its last events.
      DebugActiveProcessStop(child.id());
      child.Terminate();
      output.exit_code = 1;
      output.standard_output = child.standard_output();
      return output;
    }
    DWORD continue_status = DBG_CONTINUE;
    switch (event.dwDebugEventCode) {
      case CREATE_PROCESS_DEBUG_EVENT: {
        // The debugger owns the image file's handle (null when there is
        // none); the process and thread handles stay the system's.
        const quillet::win::UniqueHandle image(event.u.CreateProcessInfo.hFile);
        break;
      }
      case LOAD_DLL_DEBUG_EVENT: {
        const quillet::win::UniqueHandle image(event.u.LoadDll.hFile);
        break;
      }
      case OUTPUT_DEBUG_STRING_EVENT:
        output.debug_strings.push_back(
            ReadDebugString(child.process(), event.u.DebugString));
        break;
      case EXCEPTION_DEBUG_EVENT:
        // The loader's initial breakpoint is ours to swallow; every other
        // exception goes back to the child as unhandled.
        if (first_breakpoint &&
            event.u.Exception.ExceptionRecord.ExceptionCode ==
                EXCEPTION_BREAKPOINT) {
          first_breakpoint = false;
        } else {
          continue_status = DBG_EXCEPTION_NOT_HANDLED;
        }
        break;
      default:
        break;
    }
    const bool exited = event.dwDebugEventCode == EXIT_PROCESS_DEBUG_EVENT;
    ContinueDebugEvent(event.dwProcessId, event.dwThreadId, continue_status);
    if (exited) break;
  }

  if (!child.WaitForExit(kProcessTimeoutMs)) child.Terminate();
  output.exit_code = child.exit_code();
  output.standard_output = child.standard_output();
  return output;
}

}  // namespace testing
}  // namespace quillet
