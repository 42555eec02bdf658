// Tests of the wrapper's Windows classes over the real flutter_windows.dll,
// with the embedding's test application (test_data/app.so beside this test).
#include <windows.h>

#include <atomic>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "embedding/app_interface.h"
#include "embedding/dll/testing/embedding_test_util.h"
#include "embedding/windows/engine_project.h"
#include "embedding/windows/flutter_engine.h"
#include "embedding/windows/flutter_view_controller.h"
#include "embedding/windows/plugin_registrar_windows.h"
#include "embedding/windows/plugin_registry.h"
#include "gtest/gtest.h"

namespace flutter {
namespace {

using Bytes = std::vector<uint8_t>;
using quillet::testing::PumpUntil;
using quillet::testing::Send;
using quillet::testing::TestAppFixture;

using ::testing::internal::CaptureStderr;
using ::testing::internal::GetCapturedStderr;

// Each test's engines are gone by the end of its body, before the fixture
// clears the application's body.
class WrapperTest : public TestAppFixture {};

// The constructor only joins strings and never looks at the disk, so this test needs no project
// files and no engine.
TEST_F(WrapperTest, EngineProjectNamesTheFilesUnderItsBase) {
  EngineProject project(L"data");
  EXPECT_EQ(project.assets_path, L"data\\flutter_assets");
  EXPECT_EQ(project.icu_data_path, L"data\\icudtl.dat");
  EXPECT_EQ(project.aot_library_path, L"data\\app.so");
  EXPECT_EQ(project.dart_entrypoint, "");
  EXPECT_TRUE(project.dart_entrypoint_arguments.empty());
  EXPECT_EQ(project.gpu_preference, 0);
  EXPECT_EQ(project.ui_thread_policy, 0);
  EXPECT_EQ(project.reserved, 0);
}

// The missing folder makes engine creation fail, so RelinquishEngine passes null on to the view
// controller creation, which fails in turn. The constructor then writes its line and drops the
// FlutterEngine wrapper, which is why engine() is null and not merely invalid.
TEST_F(WrapperTest, ViewControllerWithoutProjectFilesSaysSoAndHasNoView) {
  CaptureStderr();
  FlutterViewController controller(100, 100, EngineProject(L"no_data"));
  const std::string errors = GetCapturedStderr();
  EXPECT_EQ(controller.engine(), nullptr);
  EXPECT_EQ(controller.view(), nullptr);
  EXPECT_NE(errors.find("Failed to create view controller.\n"),
            std::string::npos)
      << errors;
  // With a null controller_ both calls return early; the window procedure yields an empty
  // optional, which converts to false.
  controller.ForceRedraw();
  EXPECT_FALSE(controller.HandleTopLevelWindowProc(nullptr, WM_SIZE, 0, 0));
}

TEST_F(WrapperTest, ViewControllerRunsTheApplicationWithItsArguments) {
  std::mutex mutex;
  std::vector<std::string> received;
  Bytes reply;
  std::atomic<bool> done{false};
  SetBody(
      [&](const QuilletEngineApi* api, const std::vector<std::string>& args) {
        // Runs on the application's thread and returns only with the answer, so the main thread
        // has to pump messages for the body to get any further.
        Bytes answer = Send(api, "wrapper/echo", {4, 5});
        std::lock_guard<std::mutex> lock(mutex);
        received = args;
        reply = answer;
        // Set last, after both results are stored, because the main thread starts to check them as
        // soon as it sees the flag.
        done = true;
        return 0;
      });
  EngineProject project(L"test_data");
  // The second argument is a two-byte UTF-8 character and the third is empty, so the test notices
  // both a changed encoding and a dropped empty argument.
  project.dart_entrypoint_arguments = {"a", "\xC3\xA9", ""};
  auto controller = std::make_unique<FlutterViewController>(300, 150, project);
  ASSERT_NE(controller->engine(), nullptr);
  ASSERT_NE(controller->view(), nullptr);
  HWND view = controller->view()->GetNativeWindow();
  ASSERT_TRUE(IsWindow(view));
  RECT client;
  GetClientRect(view, &client);
  EXPECT_EQ(client.right, 300);
  EXPECT_EQ(client.bottom, 150);
  // The application is already running here, but its message reaches the main thread only through
  // the message loop. Installing the handler before PumpUntil is therefore early enough, even if
  // the body has sent by now.
  controller->engine()->messenger()->SetMessageHandler(
      "wrapper/echo",
      [](const uint8_t* message, size_t size, BinaryReply reply) {
        // The message is valid only during this call, so its bytes are copied: {4, 5} becomes {4,
        // 5, 4, 5}, which shows that the handler's own answer came back and not an echo.
        Bytes doubled(message, message + size);
        doubled.insert(doubled.end(), message, message + size);
        reply(doubled.data(), doubled.size());
      });
  ASSERT_TRUE(PumpUntil([&] { return done.load(); }));
  std::lock_guard<std::mutex> lock(mutex);
  EXPECT_EQ(received, (std::vector<std::string>{"a", "\xC3\xA9", ""}));
  EXPECT_EQ(reply, (Bytes{4, 5, 4, 5}));
  // Destroying the controller must take the child window with it, so the saved HWND no longer
  // names a window afterwards.
  controller.reset();
  EXPECT_FALSE(IsWindow(view));
}

// Covers the three fates of a kept reply function: its first call answers, a second call through a
// copy is refused, and a call after shutdown sends nothing.
TEST_F(WrapperTest, RepliesGoOnceAndNotAfterShutdown) {
  std::atomic<int> answered{0};
  Bytes first;
  SetBody([&](const QuilletEngineApi* api, const std::vector<std::string>&) {
    first = Send(api, "wrapper/keep", {1});
    answered = 1;
    Send(api, "wrapper/keep", {2});  // answered empty at shutdown
    answered = 2;
    return 0;
  });
  auto controller = std::make_unique<FlutterViewController>(
      100, 100, EngineProject(L"test_data"));
  ASSERT_NE(controller->engine(), nullptr);
  std::vector<BinaryReply> kept;
  controller->engine()->messenger()->SetMessageHandler(
      "wrapper/keep", [&](const uint8_t*, size_t, BinaryReply reply) {
        // Keeping the reply unanswered leaves the application's Send waiting, so the test decides
        // when each answer goes out.
        kept.push_back(std::move(reply));
      });
  ASSERT_TRUE(PumpUntil([&] { return kept.size() == 1; }));
  const uint8_t value = 7;
  {
    CaptureStderr();
    // Copies of a reply function share one PendingReply and its replied_ flag. The call through
    // kept[0] sets the flag, so the call through the copy finds it set and only writes the error
    // line.
    BinaryReply copy = kept[0];
    kept[0](&value, 1);
    copy(&value, 1);
    EXPECT_EQ(GetCapturedStderr(),
              "Error: Response can be set only once. Ignoring duplicate "
              "response.\n");
  }
  // The second message is sent only after the first Send has stored its answer, so first can be
  // read here without a lock.
  ASSERT_TRUE(PumpUntil([&] { return kept.size() == 2; }));
  EXPECT_EQ(first, Bytes{7});
  // Shutdown answers the waiting second Send with zero bytes and stops the application thread, so
  // the body has reached answered = 2 by the time this returns.
  controller.reset();
  EXPECT_EQ(answered, 2);
  // The reply function keeps the messenger alive and finds it unavailable.
  kept[1](&value, 1);
  kept.clear();
}

// A message to the application with a reply function: the messenger keeps
// the function until it has run, once, and then lets it go.
TEST_F(WrapperTest, AReplyFunctionLivesUntilItsOneRun) {
  FlutterEngine engine(EngineProject(L"test_data"));
  ASSERT_TRUE(engine.valid());
  ASSERT_TRUE(engine.Run());
  int runs = 0;
  // Starts at a value other than the expected 0, so the later check proves that the reply function
  // really stored the size.
  size_t reply_size = 99;
  auto capture = std::make_shared<int>(0);
  const std::weak_ptr<int> held = capture;
  const uint8_t message[] = {1, 2};
  engine.messenger()->Send(
      "wrapper/host", message, sizeof(message),
      [&runs, &reply_size, capture](const uint8_t*, size_t size) {
        ++runs;
        reply_size = size;
      });
  // From here on only the reply function holds the shared int, so the weak pointer expires exactly
  // when that function is destroyed.
  capture.reset();
  EXPECT_FALSE(held.expired()) << "the reply function went before it ran";
  ASSERT_TRUE(PumpUntil([&] { return runs == 1; }));
  EXPECT_EQ(reply_size, 0u);  // the application answers host messages empty
  // ForwardReply owns the function through a unique_ptr during the call and frees it on return, so
  // nothing holds the int any more.
  EXPECT_TRUE(held.expired()) << "the reply function outlived its run";
}

// Appends its name to a borrowed log when destroyed, which turns the order of plugin destruction
// into something a test can compare.
class RecordingPlugin : public Plugin {
 public:
  RecordingPlugin(std::vector<std::string>* log, std::string name)
      : log_(log), name_(std::move(name)) {}
  ~RecordingPlugin() override { log_->push_back(name_); }

 private:
  std::vector<std::string>* log_;
  std::string name_;
};

TEST_F(WrapperTest, RegistrarsAreKeptPerHandleAndOwnTheirPlugins) {
  std::atomic<bool> go{false};
  std::atomic<bool> done{false};
  Bytes plugin_reply;
  Bytes registrars;
  SetBody([&](const QuilletEngineApi* api, const std::vector<std::string>&) {
    // Holds the body back until the registrars and the ping handler exist. Each wait also notices
    // a stop request, so the thread can still end if go is never set.
    while (!go) {
      if (api->wait_for_stop(api->engine, 5)) return 1;
    }
    plugin_reply = Send(api, "plugin/ping", {});
    registrars = Send(api, QUILLET_EMBEDDING_CHANNEL,
                      Bytes{'r', 'e', 'g', 'i', 's', 't', 'r', 'a', 'r', 's'});
    done = true;
    return 0;
  });
  auto controller = std::make_unique<FlutterViewController>(
      120, 80, EngineProject(L"test_data"));
  ASSERT_NE(controller->engine(), nullptr);
  PluginRegistry& registry = *controller->engine();
  FlutterDesktopPluginRegistrarRef first =
      registry.GetRegistrarForPlugin("FirstPlugin");
  FlutterDesktopPluginRegistrarRef second =
      registry.GetRegistrarForPlugin("SecondPlugin");
  ASSERT_TRUE(first != nullptr && second != nullptr && first != second);
  // Asking again for a known name returns the same registrar and, as the list checked below shows,
  // adds no second entry.
  EXPECT_EQ(registry.GetRegistrarForPlugin("FirstPlugin"), first);

  PluginRegistrarManager* manager = PluginRegistrarManager::GetInstance();
  // The manager gives null for a null handle, one lasting wrapper for each registrar handle, and
  // different wrappers for different handles.
  EXPECT_EQ(manager->GetRegistrar<PluginRegistrarWindows>(nullptr), nullptr);
  PluginRegistrarWindows* registrar =
      manager->GetRegistrar<PluginRegistrarWindows>(first);
  ASSERT_NE(registrar, nullptr);
  EXPECT_EQ(manager->GetRegistrar<PluginRegistrarWindows>(first), registrar);
  PluginRegistrarWindows* other =
      manager->GetRegistrar<PluginRegistrarWindows>(second);
  EXPECT_NE(other, registrar);
  ASSERT_NE(registrar->GetView(), nullptr);
  // The windows are compared, not the FlutterView objects, since such an object only names a view
  // and several may name the same one.
  EXPECT_EQ(registrar->GetView()->GetNativeWindow(),
            controller->view()->GetNativeWindow());
  EXPECT_NE(registrar->texture_registrar(), nullptr);

  std::vector<std::string> destroyed;
  registrar->AddPlugin(std::make_unique<RecordingPlugin>(&destroyed, "one"));
  registrar->AddPlugin(std::make_unique<RecordingPlugin>(&destroyed, "two"));
  other->AddPlugin(std::make_unique<RecordingPlugin>(&destroyed, "three"));
  registrar->messenger()->SetMessageHandler(
      "plugin/ping", [](const uint8_t*, size_t, BinaryReply reply) {
        const uint8_t pong[] = {'p', 'o', 'n', 'g'};
        reply(pong, sizeof(pong));
      });
  go = true;
  ASSERT_TRUE(PumpUntil([&] { return done.load(); }));
  EXPECT_EQ(plugin_reply, (Bytes{'p', 'o', 'n', 'g'}));
  // The names come in creation order, each ended by a newline; the repeated request for
  // FirstPlugin leaves no trace.
  EXPECT_EQ(std::string(registrars.begin(), registrars.end()),
            "FirstPlugin\nSecondPlugin\n");
  EXPECT_TRUE(destroyed.empty());

  // Engine shutdown drops the registrar objects with their plugins, the
  // newest plugin of a registrar first.
  controller.reset();
  // The first registrar goes first and drops "two" before "one"; the second registrar follows with
  // "three".
  EXPECT_EQ(destroyed, (std::vector<std::string>{"two", "one", "three"}));
}

TEST_F(WrapperTest, NextFrameCallbackRunsOnceAfterRedraw) {
  FlutterViewController controller(100, 100, EngineProject(L"test_data"));
  ASSERT_NE(controller.engine(), nullptr);
  int shown = 0;
  controller.engine()->SetNextFrameCallback([&] { ++shown; });
  controller.ForceRedraw();
  ASSERT_TRUE(PumpUntil([&] { return shown == 1; }));
  // This frame has no callback waiting, since the first one was taken out when it ran, so shown
  // must stay at 1.
  controller.ForceRedraw();
  controller.engine()->SetNextFrameCallback([&] { shown += 10; });
  controller.ForceRedraw();
  // Only the second callback may add to the count: 1 + 10 = 11. Had the first run again before it,
  // the count would have gone from 2 to 12 and missed 11.
  ASSERT_TRUE(PumpUntil([&] { return shown == 11; }));
}

TEST_F(WrapperTest, EngineWithoutViewRunsAndStopsTheApplication) {
  std::atomic<bool> started{false};
  std::atomic<bool> stopped{false};
  SetBody([&](const QuilletEngineApi* api, const std::vector<std::string>&) {
    started = true;
    // Blocks until the engine asks the application to stop; the result is true for a stop request,
    // which separates a real shutdown from a wait that ran out.
    stopped = api->wait_for_stop(api->engine, 60000);
    return 0;
  });
  {
    FlutterEngine engine(EngineProject(L"test_data"));
    ASSERT_TRUE(engine.valid());
    ASSERT_NE(engine.messenger(), nullptr);
    EXPECT_TRUE(engine.Run());
    EXPECT_FALSE(engine.Run());
    // Without this wait the engine could be destroyed before the body had begun, and the test
    // would say nothing about stopping a running application.
    ASSERT_TRUE(PumpUntil([&] { return started.load(); }));
  }
  // The destructor at the end of the block shut the engine down and stopped the thread, so the
  // flag already has its final value.
  EXPECT_TRUE(stopped);
  // A failed creation leaves an object that can still be used: each call checks for the null
  // engine and reports failure.
  FlutterEngine missing(EngineProject(L"no_data"));
  EXPECT_FALSE(missing.valid());
  EXPECT_EQ(missing.messenger(), nullptr);
  EXPECT_EQ(missing.GetRegistrarForPlugin("x"), nullptr);
  EXPECT_FALSE(missing.Run());
}

}  // namespace
}  // namespace flutter
