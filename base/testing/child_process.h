// Child processes for tests: a program started with its own arguments,
// environment and working directory, its standard output (and error) read
// through pipes while it runs, and a bounded wait after which it is ended.
//
// Test thread only: a debugged child belongs to the thread that started it.
// A child that is still running when its ChildProcess goes is ended, so no
// test leaves a process behind.
#ifndef QUILLET_BASE_TESTING_CHILD_PROCESS_H_
#define QUILLET_BASE_TESTING_CHILD_PROCESS_H_

#include <windows.h>

#include <filesystem>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "base/win/unique_resource.h"

namespace quillet {
namespace testing {

// How long a test waits for a child to end before it ends it and fails.
constexpr DWORD kProcessTimeoutMs = 60000;

// `argument` quoted for a command line so that CommandLineToArgvW (and the
// C runtime) give it back unchanged; an empty argument becomes "".
std::wstring QuoteArgument(const std::wstring& argument);

struct ProcessOptions {
  std::filesystem::path executable;
  std::vector<std::wstring> arguments;
  // Empty: the test's own working directory.
  std::filesystem::path working_directory;
  // Variables set for the child on top of the test's own environment, and
  // variables of the test's own environment that the child does not get.
  // Both empty: the child inherits the test's environment as it is.
  std::vector<std::pair<std::wstring, std::wstring>> environment;
  std::vector<std::wstring> removed_environment;
  // False: the child writes its standard error to the test's own, where
  // test logs show it.
  bool capture_standard_error = true;
  // The starting thread becomes the child's debugger (DEBUG_ONLY_THIS_PROCESS)
  // and must run the debug loop (WaitForDebugEvent, ContinueDebugEvent) until
  // the child's exit event, or the child stops at its first event.
  bool debug = false;
};

class ChildProcess {
 public:
  ChildProcess() = default;
  // Ends the child if it still runs.
  ~ChildProcess();

  ChildProcess(const ChildProcess&) = delete;
  ChildProcess& operator=(const ChildProcess&) = delete;

  // Starts the child (once per object); false with `error` set when it could
  // not be started. The child gets no standard input.
  bool Start(const ProcessOptions& options, std::string* error);

  DWORD id() const { return id_; }
  // The child's process handle, owned by this object; null before Start.
  HANDLE process() const { return process_.get(); }

  // True when the child has ended within `timeout_ms`; then exit_code(),
  // standard_output() and standard_error() are complete.
  bool WaitForExit(DWORD timeout_ms);
  // Ends the child (exit code 1) unless it has ended, and waits for it.
  void Terminate();

  DWORD exit_code() const { return exit_code_; }
  const std::string& standard_output() const { return output_; }
  const std::string& standard_error() const { return error_output_; }

 private:
  // Joins the pipe readers once the child is gone.
  void FinishReading();

  quillet::win::UniqueHandle process_;
  DWORD id_ = 0;
  DWORD exit_code_ = 0;
  std::thread output_reader_;
  std::thread error_reader_;
  std::string output_;
  std::string error_output_;
};

struct ProcessResult {
  bool started = false;
  std::string start_error;
  bool exited = false;  // within the time limit; else the test ended it
  DWORD exit_code = 0;
  std::string standard_output;
  std::string standard_error;
};

// Starts a child and waits up to `timeout_ms` for it to end, ending it when
// it does not. Not for debugged children, which need their debug loop.
ProcessResult RunProcess(const ProcessOptions& options,
                         DWORD timeout_ms = kProcessTimeoutMs);

}  // namespace testing
}  // namespace quillet

#endif  // QUILLET_BASE_TESTING_CHILD_PROCESS_H_
