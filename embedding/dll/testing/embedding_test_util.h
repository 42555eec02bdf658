// Helpers for tests that run applications through flutter_windows.dll: a
// bounded message pump, a host top-level window that counts close requests,
// the application side of a channel message, and a fixture that loads the
// test application (test_data/app.so beside the test executable) and sets
// the body its entry function runs.
//
// Threads: the embedding runs message handlers, replies and frame callbacks
// from the main thread's message loop, so PumpUntil, HostWindow and the
// fixture belong to the test's main thread. Send belongs to the application
// thread, inside an application body. Bodies should only record what they
// see; the checks run on the main thread once PumpUntil says they are done.
#ifndef QUILLET_EMBEDDING_DLL_TESTING_EMBEDDING_TEST_UTIL_H_
#define QUILLET_EMBEDDING_DLL_TESTING_EMBEDDING_TEST_UTIL_H_

#include <windows.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "embedding/app_interface.h"
#include "embedding/dll/testing/test_app.h"
#include "gtest/gtest.h"

namespace quillet {
namespace testing {

// PumpUntil's default limit in milliseconds: generous, so that a slow
// machine under Wine does not fail a test that would pass.
constexpr DWORD kPumpTimeoutMs = 20000;

// Dispatches the calling thread's messages until `done` returns true or
// `timeout_ms` milliseconds have passed. `done` runs on the calling thread
// after each batch of messages; between batches the thread sleeps until a
// message arrives, at most 20 ms. Returns true once `done` holds, false when
// the time ran out first.
bool PumpUntil(const std::function<bool()>& done,
               DWORD timeout_ms = kPumpTimeoutMs);

// A hidden top-level window (400 x 300, class "QuilletTestHost") that counts
// the WM_CLOSE messages it gets and otherwise ignores them, so the window
// stays. Reparent a view into it to see the application's close requests.
// Create, use and destroy it on the main thread; destroying it destroys its
// child windows too. A failed class registration fails the current test.
class HostWindow {
 public:
  HostWindow();
  ~HostWindow();

  HostWindow(const HostWindow&) = delete;
  HostWindow& operator=(const HostWindow&) = delete;

  HWND hwnd() const { return hwnd_; }
  // WM_CLOSE messages dispatched to the window so far.
  int closes() const { return closes_; }

 private:
  HWND hwnd_ = nullptr;
  int closes_ = 0;
};

// Sends `bytes` on `channel` through the application's engine table and
// waits for the reply. Returns the reply bytes: empty when no handler
// answered or the engine stopped first. Writes the send result to `result`
// when it is not null. Call on the application thread only, from a body:
// the reply comes from the main thread's message loop.
std::vector<uint8_t> Send(const QuilletEngineApi* api, const char* channel,
                          const std::vector<uint8_t>& bytes,
                          QuilletSendResult* result = nullptr);

// What the test application's entry function runs, on the application
// thread, with the engine's table and the entry-point arguments (UTF-8).
// Its result is the entry function's.
using AppBody = std::function<int(const QuilletEngineApi* api,
                                  const std::vector<std::string>& args)>;

// A fixture for tests whose engines run the test application. The test
// program loads the same module as the engine, so the body set here is the
// one the engine's application thread runs. Derived fixtures that stop their
// engines in TearDown do so before calling TestAppFixture::TearDown.
class TestAppFixture : public ::testing::Test {
 protected:
  // Loads test_data/app.so and finds its TestAppSetBody; either failing
  // fails the suite's set-up. The module stays loaded for the process.
  static void SetUpTestSuite();

  // Clears the body: an engine started later runs an application that
  // returns 0 at once.
  void TearDown() override;

  // The absolute path of `name` in the test_data folder beside the test
  // executable.
  static std::wstring TestDataPath(const std::wstring& name);

  // Makes `body` what the test application runs from now on. The fixture
  // keeps the body until the next SetBody or the end of the test; set it
  // before the engine runs, as the application thread may call it at once.
  void SetBody(AppBody body);

 private:
  static TestAppSetBodyFunction set_body_;
  AppBody body_;
};

}  // namespace testing
}  // namespace quillet

#endif  // QUILLET_EMBEDDING_DLL_TESTING_EMBEDDING_TEST_UTIL_H_
