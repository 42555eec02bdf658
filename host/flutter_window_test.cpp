// FlutterWindow over the real embedding, running the embedding's test
// application (test_data/app.so beside this test) with bodies set here.
#include "host/flutter_window.h"

#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <vector>

#include "embedding/dll/testing/embedding_test_util.h"
#include "firebase_core/firebase_core_plugin_c_api.h"

namespace {

using quillet::testing::PumpUntil;
using quillet::testing::Send;

class FlutterWindowTest : public quillet::testing::TestAppFixture {
 protected:
  flutter::EngineProject Project() const {
    return flutter::EngineProject(TestDataPath(L"").substr(
        0, TestDataPath(L"").find_last_not_of(L"\\/") + 1));
  }
};

bool CoversClientArea(HWND window, HWND child) {
  RECT client = {};
  GetClientRect(window, &client);
  RECT child_rect = {};
  GetWindowRect(child, &child_rect);
  MapWindowPoints(nullptr, window, reinterpret_cast<POINT*>(&child_rect), 2);
  return EqualRect(&client, &child_rect) != FALSE;
}

TEST_F(FlutterWindowTest, StaysHiddenUntilTheFirstFrameWithTheViewFillingIt) {
  SetBody([](const QuilletEngineApi* api, const std::vector<std::string>&) {
    api->wait_for_stop(api->engine, 20000);
    return 0;
  });
  FlutterWindow window(Project());
  ASSERT_TRUE(window.Create(L"Quillet", {10, 10}, {400, 300}));
  HWND handle = window.GetHandle();
  // The frame callback runs from the message loop: nothing has shown the
  // window yet.
  EXPECT_FALSE(IsWindowVisible(handle));
  ASSERT_TRUE(PumpUntil([&] { return IsWindowVisible(handle) != FALSE; }));

  HWND view = GetWindow(handle, GW_CHILD);
  ASSERT_NE(view, nullptr);
  EXPECT_EQ(GetWindow(view, GW_HWNDNEXT), nullptr);  // the only child
  EXPECT_TRUE(CoversClientArea(handle, view));
  SetWindowPos(handle, nullptr, 0, 0, 640, 480, SWP_NOMOVE | SWP_NOZORDER);
  EXPECT_TRUE(CoversClientArea(handle, view));
}

TEST_F(FlutterWindowTest, FontChangeReloadsTheEnginesFonts) {
  std::atomic<bool> font_changed{false};
  std::atomic<bool> asked{false};
  std::string reloads;
  SetBody([&](const QuilletEngineApi* api, const std::vector<std::string>&) {
    while (!font_changed && !api->wait_for_stop(api->engine, 10)) {
    }
    const std::string question = "font-reloads";
    std::vector<uint8_t> reply =
        Send(api, QUILLET_EMBEDDING_CHANNEL,
             std::vector<uint8_t>(question.begin(), question.end()));
    reloads.assign(reply.begin(), reply.end());
    asked = true;
    api->wait_for_stop(api->engine, 20000);
    return 0;
  });
  FlutterWindow window(Project());
  ASSERT_TRUE(window.Create(L"Quillet", {10, 10}, {400, 300}));
  SendMessageW(window.GetHandle(), WM_FONTCHANGE, 0, 0);
  font_changed = true;
  ASSERT_TRUE(PumpUntil([&] { return asked.load(); }));
  EXPECT_EQ(reloads, "1");
}

TEST_F(FlutterWindowTest, ClosingShutsTheEngineDownBeforeTheQuitMessage) {
  std::atomic<bool> stopped{false};
  SetBody([&](const QuilletEngineApi* api, const std::vector<std::string>&) {
    stopped = api->wait_for_stop(api->engine, 20000);
    return 0;
  });
  FlutterWindow window(Project());
  ASSERT_TRUE(window.Create(L"Quillet", {10, 10}, {400, 300}));
  window.SetQuitOnClose(true);
  ASSERT_TRUE(
      PumpUntil([&] { return IsWindowVisible(window.GetHandle()) != FALSE; }));

  DestroyWindow(window.GetHandle());
  // The application saw the engine stop while the window went away, and the
  // quit message came after that.
  EXPECT_TRUE(stopped);
  MSG message;
  EXPECT_TRUE(PeekMessageW(&message, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE));
}

// The compiled-in plugin's registration, as the plugin list calls it, with
// no registrar to register with (an engine that could not give one): it
// returns without touching one.
TEST(FirebaseCorePluginCApi, ANullRegistrarIsRefused) {
  FirebaseCorePluginCApiRegisterWithRegistrar(nullptr);
}

TEST_F(FlutterWindowTest, CreateFailsWithoutTheApplication) {
  FlutterWindow window(flutter::EngineProject(L"no_such_data"));
  EXPECT_FALSE(window.Create(L"Quillet", {10, 10}, {400, 300}));
}

}  // namespace
