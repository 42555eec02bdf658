/*
 * Runs a child process with its standard output and error on two pipes, each drained by its own
 * thread, and collects the exit code and both texts. RunProcess shows the order of calls: Start,
 * then WaitForExit, then Terminate if the wait ran out, and the texts are read last. The reader
 * threads append to those strings without a lock, so joining the threads is what makes them
 * complete and readable. The other functions prepare what CreateProcessW takes: paths found from
 * the running executable, a quoted command line and an environment block.
 */
#include "tests/quillet_process.h"

#include <algorithm>
#include <cwchar>

namespace quillet_tests {
namespace {

// Variables of the application's scripted mode.
constexpr const wchar_t* kScriptVariables[] = {L"QUILLET_CHANNEL_SCRIPT",
                                               L"QUILLET_CHANNEL_REPLIES"};

bool SameName(const std::wstring& a, const std::wstring& b) {
  return _wcsicmp(a.c_str(), b.c_str()) == 0;
}

// The test's environment without the script variables and without the
// variables `overrides` sets, then the overrides: a block of NUL-terminated
// "name=value" entries ending in an empty one.
std::wstring EnvironmentBlock(
    const std::vector<std::pair<std::wstring, std::wstring>>& overrides) {
  std::vector<std::wstring> entries;
  wchar_t* own = GetEnvironmentStringsW();
  // Entries lie back to back, so the length plus one steps over the NUL to the next one. A null
  // block gives no entries, and the child then gets the overrides alone.
  for (const wchar_t* entry = own; entry != nullptr && *entry != L'\0';
       entry += wcslen(entry) + 1) {
    // For "=C:=C:\work" the search from index 1 stops at index 3, so the name is "=C:" and not
    // empty.
    const std::wstring text(entry);
    // Names may start with "=" (the per-drive folders): look past it.
    const std::wstring name = text.substr(0, text.find(L'=', 1));
    bool dropped = std::any_of(
        std::begin(kScriptVariables), std::end(kScriptVariables),
        [&](const wchar_t* variable) { return SameName(name, variable); });
    for (const auto& [override_name, value] : overrides) {
      if (SameName(name, override_name)) dropped = true;
    }
    if (!dropped) entries.push_back(text);
  }
  if (own != nullptr) FreeEnvironmentStringsW(own);
  // Added after the filter, so script variables given as overrides do reach the child while
  // inherited ones do not.
  for (const auto& [name, value] : overrides) {
    entries.push_back(name + L"=" + value);
  }
  // Windows keeps the block sorted by name, without regard to case.
  std::sort(entries.begin(), entries.end(),
            [](const std::wstring& a, const std::wstring& b) {
              return _wcsicmp(a.c_str(), b.c_str()) < 0;
            });
  // "A=1" and "B=2" become A=1\0B=2\0\0; the extra NUL marks the end of the block.
  std::wstring block;
  for (const std::wstring& entry : entries) {
    block += entry;
    block += L'\0';
  }
  block += L'\0';
  return block;
}

// Reads `pipe` to its end into `text`, then closes it.
void DrainPipe(HANDLE pipe, std::string* text) {
  // ReadFile fails once the last write end is closed, which ends the loop. Start therefore closes
  // its own copies of the write ends; with one left open, joining this thread would hang.
  char chunk[4096];
  DWORD read = 0;
  while (ReadFile(pipe, chunk, sizeof(chunk), &read, nullptr) && read > 0) {
    text->append(chunk, read);
  }
  CloseHandle(pipe);
}

// A pipe whose write end the child inherits; the read end stays ours.
bool CreateOutputPipe(HANDLE* read_end, HANDLE* write_end) {
  // The attribute makes both ends inheritable, so the read end has to be taken out again below.
  SECURITY_ATTRIBUTES inherit = {sizeof(inherit), nullptr, TRUE};
  if (!CreatePipe(read_end, write_end, &inherit, 0)) return false;
  SetHandleInformation(*read_end, HANDLE_FLAG_INHERIT, 0);
  return true;
}

}  // namespace

// GetModuleFileNameW returns the full buffer size when it had to cut the path, so only a smaller
// length is a whole path. The buffer doubles until then: 260, 520, 1040 characters.
std::filesystem::path ExecutableDirectory() {
  std::wstring path(MAX_PATH, L'\0');
  for (;;) {
    const DWORD length = GetModuleFileNameW(nullptr, path.data(),
                                            static_cast<DWORD>(path.size()));
    if (length < path.size()) {
      path.resize(length);
      break;
    }
    path.resize(path.size() * 2);
  }
  return std::filesystem::path(path).parent_path();
}

std::filesystem::path BundleDirectory() {
  return ExecutableDirectory().parent_path() / "bundle";
}

std::filesystem::path QuilletPath() {
  return BundleDirectory() / "Quillet.exe";
}

std::wstring QuoteArgument(const std::wstring& argument) {
  // An empty argument must not take this way out, since it would vanish from the command line. A
  // path such as C:\dir needs no quotes and keeps its backslashes.
  if (!argument.empty() &&
      argument.find_first_of(L" \t\n\v\"") == std::wstring::npos) {
    return argument;
  }
  // Backslashes are literal except in front of a quote, where each one
  // needs a second; the closing quote needs the same.
  std::wstring quoted = L"\"";
  // A run of backslashes is held back until the next character, or the end, tells whether it must
  // be doubled.
  size_t backslashes = 0;
  for (wchar_t c : argument) {
    if (c == L'\\') {
      ++backslashes;
      continue;
    }
    if (c == L'"') {
      // With one backslash before the quote this writes 1 * 2 + 1 = 3: two for the backslash, one
      // to escape the quote.
      quoted.append(backslashes * 2 + 1, L'\\');
    } else {
      quoted.append(backslashes, L'\\');
    }
    backslashes = 0;
    quoted += c;
  }
  quoted.append(backslashes * 2, L'\\');
  quoted += L'"';
  return quoted;
}

std::wstring Widen(const std::string& utf8) {
  if (utf8.empty()) return std::wstring();
  // The first call measures and the second fills. The length is passed explicitly, so no
  // terminating NUL is counted, and a failed measurement gives an empty string.
  const int size = MultiByteToWideChar(
      CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), nullptr, 0);
  std::wstring wide(static_cast<size_t>(std::max(size, 0)), L'\0');
  MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()),
                      wide.data(), size);
  return wide;
}

std::string Narrow(const std::wstring& wide) {
  if (wide.empty()) return std::string();
  const int size = WideCharToMultiByte(CP_UTF8, 0, wide.data(),
                                       static_cast<int>(wide.size()), nullptr,
                                       0, nullptr, nullptr);
  std::string utf8(static_cast<size_t>(std::max(size, 0)), '\0');
  WideCharToMultiByte(CP_UTF8, 0, wide.data(), static_cast<int>(wide.size()),
                      utf8.data(), size, nullptr, nullptr);
  return utf8;
}

ChildProcess::~ChildProcess() {
  if (process_ != nullptr) {
    // Also joins the readers; destroying a std::thread that is still joinable would end the test
    // program.
    Terminate();
    CloseHandle(process_);
  }
}

// Call it once per object, as process_ and the readers are overwritten without a check. A failed
// start closes the pipe handles it opened and leaves process_ null, so the other methods then do
// nothing.
bool ChildProcess::Start(const ProcessOptions& options, std::string* error) {
  HANDLE output_read = nullptr;
  HANDLE output_write = nullptr;
  HANDLE error_read = nullptr;
  HANDLE error_write = nullptr;
  if (!CreateOutputPipe(&output_read, &output_write)) {
    *error = "CreatePipe failed";
    return false;
  }
  if (!CreateOutputPipe(&error_read, &error_write)) {
    CloseHandle(output_read);
    CloseHandle(output_write);
    *error = "CreatePipe failed";
    return false;
  }

  std::wstring command_line = QuoteArgument(options.executable.wstring());
  for (const std::wstring& argument : options.arguments) {
    command_line += L" " + QuoteArgument(argument);
  }
  std::wstring environment = EnvironmentBlock(options.environment);
  const std::wstring folder = options.working_directory.wstring();

  STARTUPINFOW startup = {};
  startup.cb = sizeof(startup);
  startup.dwFlags = STARTF_USESTDHANDLES;
  startup.hStdInput = nullptr;
  startup.hStdOutput = output_write;
  startup.hStdError = error_write;
  PROCESS_INFORMATION process = {};
  // CreateProcessW may write into the command line, hence the mutable buffer. Handle inheritance
  // must be on for the pipes, and the flag tells it that the block is UTF-16.
  const BOOL created = CreateProcessW(
      options.executable.wstring().c_str(), command_line.data(), nullptr,
      nullptr, TRUE, CREATE_UNICODE_ENVIRONMENT, environment.data(),
      folder.empty() ? nullptr : folder.c_str(), &startup, &process);
  // Taken before the CloseHandle calls, which could replace the error code.
  const DWORD create_error = GetLastError();
  // Only the child holds the write ends now, so the pipes end with it.
  CloseHandle(output_write);
  CloseHandle(error_write);
  if (!created) {
    CloseHandle(output_read);
    CloseHandle(error_read);
    *error = "CreateProcessW failed with error " +
             std::to_string(create_error) + " for " +
             options.executable.u8string();
    return false;
  }
  CloseHandle(process.hThread);
  process_ = process.hProcess;
  id_ = process.dwProcessId;
  // The pipes are drained while the child runs, so that a child that
  // writes much never blocks on a full pipe.
  output_reader_ = std::thread(DrainPipe, output_read, &output_);
  error_reader_ = std::thread(DrainPipe, error_read, &error_output_);
  return true;
}

bool ChildProcess::WaitForExit(DWORD timeout_ms) {
  if (process_ == nullptr) return false;
  // A timeout leaves the child running and the readers unjoined, so the caller can wait again or
  // call Terminate.
  if (WaitForSingleObject(process_, timeout_ms) != WAIT_OBJECT_0) return false;
  GetExitCodeProcess(process_, &exit_code_);
  FinishReading();
  return true;
}

void ChildProcess::Terminate() {
  if (process_ == nullptr) return;
  // A child that has already ended keeps its own exit code.
  if (WaitForSingleObject(process_, 0) != WAIT_OBJECT_0) {
    TerminateProcess(process_, 1);
    // TerminateProcess returns before the process is gone; without this wait the exit code could
    // still read as STILL_ACTIVE.
    WaitForSingleObject(process_, kProcessTimeoutMs);
  }
  GetExitCodeProcess(process_, &exit_code_);
  FinishReading();
}

void ChildProcess::FinishReading() {
  // The joinable checks let WaitForExit, Terminate and the destructor follow one another.
  if (output_reader_.joinable()) output_reader_.join();
  if (error_reader_.joinable()) error_reader_.join();
}

ProcessResult RunProcess(const ProcessOptions& options, DWORD timeout_ms) {
  ProcessResult result;
  ChildProcess child;
  result.started = child.Start(options, &result.start_error);
  if (!result.started) return result;
  result.exited = child.WaitForExit(timeout_ms);
  // After a timeout the result still carries what the child wrote until it was ended, with exited
  // false.
  if (!result.exited) child.Terminate();
  result.exit_code = child.exit_code();
  result.standard_output = child.standard_output();
  result.standard_error = child.standard_error();
  return result;
}

}  // namespace quillet_tests
