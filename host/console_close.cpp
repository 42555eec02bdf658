#include "host/console_close.h"

#include <atomic>

#include "base/win/unique_resource.h"

namespace quillet {
namespace host {
namespace {

// Longer than the system waits for a closing console (about 5 seconds).
constexpr DWORD kCloseWaitMs = 30000;

std::atomic<HWND> g_window{nullptr};
std::atomic<DWORD> g_main_thread_id{0};

}  // namespace

void InstallConsoleCloseHandler(HWND window) {
  g_main_thread_id = GetCurrentThreadId();
  g_window = window;
  SetConsoleCtrlHandler(HandleConsoleEvent, TRUE);
}

void RemoveConsoleCloseHandler() {
  SetConsoleCtrlHandler(HandleConsoleEvent, FALSE);
  g_window = nullptr;
}

BOOL WINAPI HandleConsoleEvent(DWORD event) {
  if (event != CTRL_C_EVENT && event != CTRL_BREAK_EVENT &&
      event != CTRL_CLOSE_EVENT) {
    return FALSE;
  }
  const HWND window = g_window;
  if (window == nullptr || !PostMessageW(window, WM_CLOSE, 0, 0)) {
    return FALSE;
  }
  if (event == CTRL_CLOSE_EVENT) {
    // The system ends the process as soon as this returns: the close runs
    // its course on the main thread meanwhile, and the process's normal exit
    // ends this thread. The thread is opened here rather than kept open, so
    // that nothing is closed under a wait.
    const win::UniqueHandle main_thread(
        OpenThread(SYNCHRONIZE, FALSE, g_main_thread_id));
    if (main_thread) WaitForSingleObject(main_thread.get(), kCloseWaitMs);
  }
  return TRUE;
}

}  // namespace host
}  // namespace quillet
