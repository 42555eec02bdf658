// Starting programs of the bundle from end-to-end tests: Quillet.exe (or
// the screenshot tool) as a child process with its own environment,
// working directory and arguments, its standard output and error read
// through pipes, and a bounded wait after which the child is ended.
//
// The bundle is found from the test executable's own path: the test runs as
// <build>/tests/<name>.exe, the bundle is <build>/bundle.
//
// Test thread only. A child that is still running when its ChildProcess
// goes is ended, so no test leaves a Quillet process behind.
#ifndef QUILLET_TESTS_QUILLET_PROCESS_H_
#define QUILLET_TESTS_QUILLET_PROCESS_H_

#include <windows.h>

#include <filesystem>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace quillet_tests {

// How long a test waits for a child to end before it ends it and fails.
constexpr DWORD kProcessTimeoutMs = 60000;

// The folder of the running test executable.
std::filesystem::path ExecutableDirectory();
// <build>/bundle, beside the test executable's folder.
std::filesystem::path BundleDirectory();
// <build>/bundle/Quillet.exe.
std::filesystem::path QuilletPath();

// `argument` quoted for a command line so that CommandLineToArgvW gives it
// back unchanged (an empty argument becomes "").
std::wstring QuoteArgument(const std::wstring& argument);

// UTF-8 to UTF-16 and back, for paths and texts at Windows calls.
std::wstring Widen(const std::string& utf8);
std::string Narrow(const std::wstring& wide);

struct ProcessOptions {
  std::filesystem::path executable;
  std::vector<std::wstring> arguments;
  // Empty: the test's own working directory.
  std::filesystem::path working_directory;
  // Variables set for the child on top of the test's own environment. The
  // channel-script variables are never passed on from the test's own
  // environment, so a child without them here runs the demo.
  std::vector<std::pair<std::wstring, std::wstring>> environment;
};

class ChildProcess {
 public:
  ChildProcess() = default;
  // Ends the child if it still runs.
  ~ChildProcess();

  ChildProcess(const ChildProcess&) = delete;
  ChildProcess& operator=(const ChildProcess&) = delete;

  // Starts the child; false with `error` set when it could not be started.
  bool Start(const ProcessOptions& options, std::string* error);

  DWORD id() const { return id_; }

  // True when the child has ended within `timeout_ms`; then exit_code(),
  // standard_output() and standard_error() are complete.
  bool WaitForExit(DWORD timeout_ms);
  // Ends the child (exit code 1) and waits for it.
  void Terminate();

  DWORD exit_code() const { return exit_code_; }
  const std::string& standard_output() const { return output_; }
  const std::string& standard_error() const { return error_output_; }

 private:
  // Joins the pipe readers once the child is gone.
  void FinishReading();

  HANDLE process_ = nullptr;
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

// Starts a child and waits up to `timeout_ms` for it to end, ending it
// when it does not.
ProcessResult RunProcess(const ProcessOptions& options,
                         DWORD timeout_ms = kProcessTimeoutMs);

}  // namespace quillet_tests

#endif  // QUILLET_TESTS_QUILLET_PROCESS_H_
