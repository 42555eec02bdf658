#include "embedding/dll/testing/embedding_test_util.h"

#include <utility>

#include "base/testing/files.h"
#include "base/win/unique_resource.h"

namespace quillet {
namespace testing {

bool PumpUntil(const std::function<bool()>& done, DWORD timeout_ms) {
  const ULONGLONG deadline = GetTickCount64() + timeout_ms;
  for (;;) {
    MSG message;
    while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
      TranslateMessage(&message);
      DispatchMessageW(&message);
    }
    if (done()) return true;
    if (GetTickCount64() >= deadline) return false;
    // Wakes early for new messages; the 20 ms cap rechecks `done` for
    // conditions other threads make true without posting anything.
    MsgWaitForMultipleObjects(0, nullptr, FALSE, 20, QS_ALLINPUT);
  }
}

HostWindow::HostWindow() {
  // Registered once for the process and never unregistered: windows of the
  // class may be made by any later test.
  static const ATOM registered = [] {
    WNDCLASSEXW window_class = {};
    window_class.cbSize = sizeof(window_class);
    window_class.lpfnWndProc = [](HWND hwnd, UINT message, WPARAM wparam,
                                  LPARAM lparam) -> LRESULT {
      if (message == WM_CLOSE) {
        auto* self = reinterpret_cast<HostWindow*>(
            GetWindowLongPtrW(hwnd, GWLP_USERDATA));
        ++self->closes_;
        return 0;
      }
      return DefWindowProcW(hwnd, message, wparam, lparam);
    };
    window_class.hInstance = GetModuleHandleW(nullptr);
    window_class.lpszClassName = L"QuilletTestHost";
    return RegisterClassExW(&window_class);
  }();
  EXPECT_NE(registered, 0);
  // Without WS_VISIBLE: the window never shows.
  hwnd_ = CreateWindowExW(0, L"QuilletTestHost", L"host", WS_OVERLAPPEDWINDOW,
                          0, 0, 400, 300, nullptr, nullptr,
                          GetModuleHandleW(nullptr), nullptr);
  SetWindowLongPtrW(hwnd_, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
}

HostWindow::~HostWindow() { DestroyWindow(hwnd_); }

std::vector<uint8_t> Send(const QuilletEngineApi* api, const char* channel,
                          const std::vector<uint8_t>& bytes,
                          QuilletSendResult* result) {
  std::vector<uint8_t> reply;
  QuilletSendResult sent = api->send_message(
      api->engine, channel, bytes.data(), bytes.size(),
      [](const uint8_t* data, size_t size, void* user_data) {
        static_cast<std::vector<uint8_t>*>(user_data)->assign(data,
                                                              data + size);
      },
      &reply);
  if (result != nullptr) *result = sent;
  return reply;
}

TestAppSetBodyFunction TestAppFixture::set_body_ = nullptr;

void TestAppFixture::SetUpTestSuite() {
  // Never freed: the engine loads the same module, and the bodies it runs
  // live in the test program.
  quillet::win::UniqueModule module(
      LoadLibraryW(TestDataPath(L"app.so").c_str()));
  ASSERT_TRUE(module);
  set_body_ = reinterpret_cast<TestAppSetBodyFunction>(
      reinterpret_cast<void*>(GetProcAddress(module.get(), "TestAppSetBody")));
  ASSERT_NE(set_body_, nullptr);
  module.release();
}

void TestAppFixture::TearDown() { set_body_(nullptr, nullptr); }

std::wstring TestAppFixture::TestDataPath(const std::wstring& name) {
  return (quillet::testing::ExecutableDirectory() / L"test_data" / name)
      .wstring();
}

void TestAppFixture::SetBody(AppBody body) {
  body_ = std::move(body);
  set_body_(
      [](const QuilletEngineApi* api, int argc, const char* const* argv,
         void* context) {
        std::vector<std::string> args(argv, argv + argc);
        return (*static_cast<AppBody*>(context))(api, args);
      },
      &body_);
}

}  // namespace testing
}  // namespace quillet
