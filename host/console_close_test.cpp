// The console event handler against a real window and message loop on a
// thread of their own, called as the system calls it: from another thread.
// Wine raises Ctrl+C for real (tests/console_events_test.cpp) but neither
// Ctrl+Break nor the console's close; all three are driven here.
#include "host/console_close.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <thread>

#include "base/win/unique_resource.h"
#include "host/win32_window.h"

namespace quillet {
namespace host {
namespace {

constexpr DWORD kWaitMs = 10000;

// A main window and its message loop on a thread of their own, with the
// handler installed as the process entry installs it.
class MainThread {
 public:
  MainThread()
      : ready_(CreateEventW(nullptr, TRUE, FALSE, nullptr)),
        thread_([this] { Run(); }) {
    WaitForSingleObject(ready_.get(), kWaitMs);
    handle_.reset(OpenThread(SYNCHRONIZE, FALSE, thread_id_));
  }
  ~MainThread() {
    if (!Ended(0) && window_ != nullptr) PostMessageW(window_, WM_CLOSE, 0, 0);
    thread_.join();
  }
  MainThread(const MainThread&) = delete;
  MainThread& operator=(const MainThread&) = delete;

  HWND window() const { return window_; }
  // Whether the thread has ended within `timeout_ms`: its loop got the quit
  // message and the handler was removed.
  bool Ended(DWORD timeout_ms) const {
    return WaitForSingleObject(handle_.get(), timeout_ms) == WAIT_OBJECT_0;
  }
  WPARAM quit_code() const { return quit_code_; }

 private:
  void Run() {
    thread_id_ = GetCurrentThreadId();
    Win32Window window;
    if (window.Create(L"console close", {10, 10}, {200, 100})) {
      window.SetQuitOnClose(true);
      window_ = window.GetHandle();
      InstallConsoleCloseHandler(window_);
    }
    SetEvent(ready_.get());
    if (window_ == nullptr) return;
    MSG message;
    while (GetMessageW(&message, nullptr, 0, 0)) DispatchMessageW(&message);
    quit_code_ = message.wParam;
    RemoveConsoleCloseHandler();
  }

  quillet::win::UniqueHandle ready_;
  HWND window_ = nullptr;
  DWORD thread_id_ = 0;
  WPARAM quit_code_ = 99;
  quillet::win::UniqueHandle handle_;
  std::thread thread_;
};

TEST(ConsoleClose, EachConsoleEventClosesTheMainWindowAsAUserWould) {
  const struct {
    const char* name;
    DWORD event;
    // Whether the handler returns only once the main thread has ended.
    bool waits;
  } rows[] = {
      {"Ctrl+C", CTRL_C_EVENT, false},
      {"Ctrl+Break", CTRL_BREAK_EVENT, false},
      // The system ends the process once the handler returns.
      {"console closed", CTRL_CLOSE_EVENT, true},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    MainThread main_thread;
    ASSERT_NE(main_thread.window(), nullptr);
    EXPECT_TRUE(HandleConsoleEvent(row.event));
    if (row.waits) {
      EXPECT_TRUE(main_thread.Ended(0));
    }
    ASSERT_TRUE(main_thread.Ended(kWaitMs));
    EXPECT_EQ(main_thread.quit_code(), 0u);
  }
}

TEST(ConsoleClose, OtherEventsAndEventsWithoutAWindowAreTheSystems) {
  EXPECT_FALSE(HandleConsoleEvent(CTRL_C_EVENT)) << "no window installed";
  MainThread main_thread;
  ASSERT_NE(main_thread.window(), nullptr);
  EXPECT_FALSE(HandleConsoleEvent(CTRL_LOGOFF_EVENT));
  EXPECT_FALSE(main_thread.Ended(0));
  EXPECT_TRUE(IsWindow(main_thread.window()));
}

}  // namespace
}  // namespace host
}  // namespace quillet
