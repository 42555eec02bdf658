// Log lines reach a reader of Quillet's standard output while Quillet still
// runs: each line is flushed as it is written, so a pipe (a log collector, a
// terminal) sees it at once rather than when the process ends, which would
// flush it anyway and hide a missing flush from a test that reads after the
// end.
#include <windows.h>

#include <gtest/gtest.h>

#include <condition_variable>
#include <filesystem>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

#include "base/testing/files.h"
#include "base/win/unique_resource.h"
#include "firebase_core/core_firebase_options.h"
#include "tests/testing/channel_values.h"
#include "tests/testing/quillet_process.h"
#include "tests/testing/script_run.h"
#include "tests/testing/window_capture.h"

namespace quillet {
namespace testing {
namespace {

using firebase_core_windows::CoreFirebaseOptions;
using flutter::EncodableList;
using flutter::EncodableValue;
using quillet::win::UniqueHandle;

constexpr DWORD kLineTimeoutMs = 20000;

// Sets an environment variable of this process for the scope (children
// started meanwhile inherit it) and puts the previous state back.
class ScopedEnvironmentVariable {
 public:
  ScopedEnvironmentVariable(const wchar_t* name, const std::wstring& value)
      : name_(name) {
    const DWORD size = GetEnvironmentVariableW(name, nullptr, 0);
    if (size > 0) {
      std::wstring old(size, L'\0');
      old.resize(GetEnvironmentVariableW(name, old.data(), size));
      previous_ = old;
    }
    SetEnvironmentVariableW(name, value.c_str());
  }
  ~ScopedEnvironmentVariable() {
    SetEnvironmentVariableW(name_, previous_ ? previous_->c_str() : nullptr);
  }
  ScopedEnvironmentVariable(const ScopedEnvironmentVariable&) = delete;
  ScopedEnvironmentVariable& operator=(const ScopedEnvironmentVariable&) =
      delete;

 private:
  const wchar_t* name_;
  std::optional<std::wstring> previous_;
};

// Quillet with its standard output on a pipe that a thread of the test
// reads as the bytes come. Ends Quillet if it still runs when it goes.
class LiveQuillet {
 public:
  LiveQuillet() = default;
  ~LiveQuillet() {
    if (process_ && !Ended(0)) TerminateProcess(process_.get(), 1);
    if (reader_.joinable()) reader_.join();
  }
  LiveQuillet(const LiveQuillet&) = delete;
  LiveQuillet& operator=(const LiveQuillet&) = delete;

  // Starts Quillet in `folder`, running `script` from there.
  bool Start(const std::filesystem::path& folder, const ChannelScript& script,
             std::string* error) {
    const std::filesystem::path script_path = folder / "script.txt";
    if (!quillet::testing::WriteFileBytes(script_path, script.text())) {
      *error = "cannot write the script";
      return false;
    }
    const ScopedEnvironmentVariable script_variable(L"QUILLET_CHANNEL_SCRIPT",
                                                    script_path.wstring());
    const ScopedEnvironmentVariable replies_variable(
        L"QUILLET_CHANNEL_REPLIES", (folder / "replies.txt").wstring());
    UniqueHandle read_end;
    UniqueHandle write_end;
    SECURITY_ATTRIBUTES inherit = {sizeof(inherit), nullptr, TRUE};
    if (!CreatePipe(read_end.put(), write_end.put(), &inherit, 0)) {
      *error = "CreatePipe failed";
      return false;
    }
    SetHandleInformation(read_end.get(), HANDLE_FLAG_INHERIT, 0);
    STARTUPINFOW startup = {};
    startup.cb = sizeof(startup);
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdOutput = write_end.get();
    startup.hStdError = GetStdHandle(STD_ERROR_HANDLE);
    std::wstring command_line = L"Quillet.exe";
    PROCESS_INFORMATION process = {};
    const std::wstring executable = QuilletPath().wstring();
    const std::wstring working_folder = folder.wstring();
    if (!CreateProcessW(executable.c_str(), command_line.data(), nullptr,
                        nullptr, TRUE, 0, nullptr, working_folder.c_str(),
                        &startup, &process)) {
      *error =
          "CreateProcessW failed with error " + std::to_string(GetLastError());
      return false;
    }
    process_.reset(process.hProcess);
    const UniqueHandle first_thread(process.hThread);
    process_id_ = process.dwProcessId;
    // Only Quillet holds the write end now: the pipe ends with it.
    write_end.reset();
    reader_ = std::thread([this, pipe = std::move(read_end)] {
      char chunk[4096];
      DWORD read = 0;
      while (ReadFile(pipe.get(), chunk, sizeof(chunk), &read, nullptr) &&
             read > 0) {
        std::lock_guard<std::mutex> lock(mutex_);
        output_.append(chunk, read);
        arrived_.notify_all();
      }
    });
    return true;
  }

  // True as soon as `text` has come through the pipe; false after
  // `timeout_ms` without it.
  bool WaitForOutput(const std::string& text, DWORD timeout_ms) {
    std::unique_lock<std::mutex> lock(mutex_);
    return arrived_.wait_for(lock, std::chrono::milliseconds(timeout_ms), [&] {
      return output_.find(text) != std::string::npos;
    });
  }
  std::string output() {
    std::lock_guard<std::mutex> lock(mutex_);
    return output_;
  }

  bool Ended(DWORD timeout_ms) const {
    return WaitForSingleObject(process_.get(), timeout_ms) == WAIT_OBJECT_0;
  }
  DWORD process_id() const { return process_id_; }

 private:
  UniqueHandle process_;
  DWORD process_id_ = 0;
  std::thread reader_;
  std::mutex mutex_;
  std::condition_variable arrived_;
  std::string output_;  // guarded by mutex_
};

TEST(LiveLogTest, ALogLineReachesThePipeWhileQuilletStillRuns) {
  ScopedTempDir folder;
  // The second initializeApp of one name logs an error line; then the
  // application waits, so Quillet runs until the test closes it.
  const EncodableValue initialize_app(EncodableList{
      EncodableValue("e2e-live-log"),
      OptionsValue(CoreFirebaseOptions("live-key", "1:2:windows:3",
                                       "live-sender", "live-project"))});
  ChannelScript script;
  script.Send(kInitializeAppChannel, initialize_app);
  script.Send(kInitializeAppChannel, initialize_app);
  script.Sleep(60000);
  LiveQuillet quillet;
  std::string error;
  ASSERT_TRUE(quillet.Start(folder.path(), script, &error)) << error;

  const std::string line =
      "ERROR: App e2e-live-log already created, options will not be "
      "applied.\r\n";
  EXPECT_TRUE(quillet.WaitForOutput(line, kLineTimeoutMs)) << quillet.output();
  EXPECT_FALSE(quillet.Ended(0)) << "the line came only with the end";

  // Closed as a user would.
  HWND window = WaitForMainWindow(quillet.process_id(), false, kLineTimeoutMs);
  ASSERT_NE(window, nullptr);
  PostMessageW(window, WM_CLOSE, 0, 0);
  EXPECT_TRUE(quillet.Ended(kLineTimeoutMs));
}

}  // namespace
}  // namespace testing
}  // namespace quillet
