#include "base/testing/child_process.h"

#include <algorithm>
#include <cwchar>

#include "base/win/utf16.h"

namespace quillet {
namespace testing {
namespace {

using quillet::win::UniqueHandle;

// The block GetEnvironmentStringsW hands out, given back with
// FreeEnvironmentStringsW.
struct EnvironmentStringsTraits {
  using Type = wchar_t*;
  static Type Invalid() noexcept { return nullptr; }
  static void Close(Type value) noexcept { FreeEnvironmentStringsW(value); }
};
using UniqueEnvironmentStrings =
    quillet::win::UniqueResource<EnvironmentStringsTraits>;

bool SameName(const std::wstring& a, const std::wstring& b) {
  return _wcsicmp(a.c_str(), b.c_str()) == 0;
}

// The test's environment without the variables `removed` names and those
// `overrides` sets, then the overrides: a block of NUL-terminated
// "name=value" entries ending in an empty one.
std::wstring EnvironmentBlock(
    const std::vector<std::pair<std::wstring, std::wstring>>& overrides,
    const std::vector<std::wstring>& removed) {
  std::vector<std::wstring> entries;
  const UniqueEnvironmentStrings own(GetEnvironmentStringsW());
  for (const wchar_t* entry = own.get(); entry != nullptr && *entry != L'\0';
       entry += wcslen(entry) + 1) {
    const std::wstring text(entry);
    // Names may start with "=" (the per-drive folders): look past it.
    const std::wstring name = text.substr(0, text.find(L'=', 1));
    const bool dropped =
        std::any_of(
            removed.begin(), removed.end(),
            [&](const std::wstring& gone) { return SameName(name, gone); }) ||
        std::any_of(overrides.begin(), overrides.end(),
                    [&](const auto& set) { return SameName(name, set.first); });
    if (!dropped) entries.push_back(text);
  }
  for (const auto& [name, value] : overrides) {
    entries.push_back(name + L"=" + value);
  }
  // Windows keeps the block sorted by name, without regard to case.
  std::sort(entries.begin(), entries.end(),
            [](const std::wstring& a, const std::wstring& b) {
              return _wcsicmp(a.c_str(), b.c_str()) < 0;
            });
  std::wstring block;
  for (const std::wstring& entry : entries) {
    block += entry;
    block += L'\0';
  }
  block += L'\0';
  return block;
}

// A pipe whose write end the child inherits; the read end stays ours.
bool CreateOutputPipe(UniqueHandle* read_end, UniqueHandle* write_end) {
  SECURITY_ATTRIBUTES inherit = {sizeof(inherit), nullptr, TRUE};
  if (!CreatePipe(read_end->put(), write_end->put(), &inherit, 0)) {
    return false;
  }
  SetHandleInformation(read_end->get(), HANDLE_FLAG_INHERIT, 0);
  return true;
}

// Reads `pipe` to its end into `text`, on a thread of its own, so that a
// child that writes much never blocks on a full pipe.
std::thread DrainPipe(UniqueHandle pipe, std::string* text) {
  return std::thread([pipe = std::move(pipe), text] {
    char chunk[4096];
    DWORD read = 0;
    while (ReadFile(pipe.get(), chunk, sizeof(chunk), &read, nullptr) &&
           read > 0) {
      text->append(chunk, read);
    }
  });
}

}  // namespace

std::wstring QuoteArgument(const std::wstring& argument) {
  if (!argument.empty() &&
      argument.find_first_of(L" \t\n\v\"") == std::wstring::npos) {
    return argument;
  }
  // Backslashes are literal except in front of a quote, where each one
  // needs a second; the closing quote needs the same.
  std::wstring quoted = L"\"";
  size_t backslashes = 0;
  for (wchar_t c : argument) {
    if (c == L'\\') {
      ++backslashes;
      continue;
    }
    if (c == L'"') {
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

ChildProcess::~ChildProcess() { Terminate(); }

bool ChildProcess::Start(const ProcessOptions& options, std::string* error) {
  if (process_) {
    *error = "the child was started already";
    return false;
  }
  UniqueHandle output_read;
  UniqueHandle output_write;
  UniqueHandle error_read;
  UniqueHandle error_write;
  if (!CreateOutputPipe(&output_read, &output_write) ||
      (options.capture_standard_error &&
       !CreateOutputPipe(&error_read, &error_write))) {
    *error = "CreatePipe failed with error " + std::to_string(GetLastError());
    return false;
  }

  std::wstring command_line = QuoteArgument(options.executable.wstring());
  for (const std::wstring& argument : options.arguments) {
    command_line += L" " + QuoteArgument(argument);
  }
  const bool own_environment =
      !options.environment.empty() || !options.removed_environment.empty();
  std::wstring environment =
      own_environment
          ? EnvironmentBlock(options.environment, options.removed_environment)
          : std::wstring();
  const std::wstring folder = options.working_directory.wstring();

  STARTUPINFOW startup = {};
  startup.cb = sizeof(startup);
  startup.dwFlags = STARTF_USESTDHANDLES;
  startup.hStdInput = nullptr;
  startup.hStdOutput = output_write.get();
  startup.hStdError = options.capture_standard_error
                          ? error_write.get()
                          : GetStdHandle(STD_ERROR_HANDLE);
  PROCESS_INFORMATION process = {};
  const DWORD flags = CREATE_UNICODE_ENVIRONMENT |
                      (options.debug ? DEBUG_ONLY_THIS_PROCESS : 0);
  // Wine now and then fails CreateProcessW with ERROR_INTERNAL_ERROR just
  // after another process ended; nothing started, so it is asked once more.
  BOOL created = FALSE;
  DWORD create_error = 0;
  for (int attempt = 0; attempt < 2; ++attempt) {
    created = CreateProcessW(
        options.executable.c_str(), command_line.data(), nullptr, nullptr, TRUE,
        flags, own_environment ? environment.data() : nullptr,
        folder.empty() ? nullptr : folder.c_str(), &startup, &process);
    create_error = GetLastError();
    if (created || create_error != ERROR_INTERNAL_ERROR) break;
  }
  // Only the child holds the write ends now, so the pipes end with it.
  output_write.reset();
  error_write.reset();
  if (!created) {
    *error = "CreateProcessW failed with error " +
             std::to_string(create_error) + " for " +
             quillet::win::Utf16ToUtf8Lossy(options.executable.native());
    return false;
  }
  process_.reset(process.hProcess);
  // The child's first thread is of no use here; its handle goes at once.
  const UniqueHandle first_thread(process.hThread);
  id_ = process.dwProcessId;
  output_reader_ = DrainPipe(std::move(output_read), &output_);
  if (error_read)
    error_reader_ = DrainPipe(std::move(error_read), &error_output_);
  return true;
}

bool ChildProcess::WaitForExit(DWORD timeout_ms) {
  if (!process_) return false;
  if (WaitForSingleObject(process_.get(), timeout_ms) != WAIT_OBJECT_0) {
    return false;
  }
  GetExitCodeProcess(process_.get(), &exit_code_);
  FinishReading();
  return true;
}

void ChildProcess::Terminate() {
  if (!process_) return;
  if (WaitForSingleObject(process_.get(), 0) != WAIT_OBJECT_0) {
    TerminateProcess(process_.get(), 1);
    WaitForSingleObject(process_.get(), kProcessTimeoutMs);
  }
  GetExitCodeProcess(process_.get(), &exit_code_);
  FinishReading();
}

void ChildProcess::FinishReading() {
  if (output_reader_.joinable()) output_reader_.join();
  if (error_reader_.joinable()) error_reader_.join();
}

ProcessResult RunProcess(const ProcessOptions& options, DWORD timeout_ms) {
  ProcessResult result;
  ChildProcess child;
  result.started = child.Start(options, &result.start_error);
  if (!result.started) return result;
  result.exited = child.WaitForExit(timeout_ms);
  if (!result.exited) child.Terminate();
  result.exit_code = child.exit_code();
  result.standard_output = child.standard_output();
  result.standard_error = child.standard_error();
  return result;
}

}  // namespace testing
}  // namespace quillet
