// The application runner, compiled into the test, with a copy of the test
// application that nothing but the runner holds: the fixture's own copy
// stays loaded for the whole process, which would hide an unload.
#include "embedding/dll/app_runner.h"

#include <windows.h>

#include <filesystem>
#include <memory>

#include "base/testing/files.h"
#include "base/win/unique_resource.h"
#include "embedding/dll/testing/test_app.h"
#include "gtest/gtest.h"

namespace quillet {
namespace embedder {
namespace {

// Events of an application that ignores the engine's stop.
struct StuckApp {
  quillet::win::UniqueHandle entered{
      CreateEventW(nullptr, TRUE, FALSE, nullptr)};
  quillet::win::UniqueHandle may_return{
      CreateEventW(nullptr, TRUE, FALSE, nullptr)};
  quillet::win::UniqueHandle returning{
      CreateEventW(nullptr, TRUE, FALSE, nullptr)};
};

int RunStuck(const QuilletEngineApi*, int, const char* const*, void* context) {
  auto* app = static_cast<StuckApp*>(context);
  SetEvent(app->entered.get());
  WaitForSingleObject(app->may_return.get(), INFINITE);
  SetEvent(app->returning.get());
  return 0;
}

TEST(AppRunner, KeepsTheModuleOfAnApplicationThatDoesNotStop) {
  const std::filesystem::path path = quillet::testing::ExecutableDirectory() /
                                     "test_data" / "app_runner_test_app.so";
  // Replaced whole: no run of this test holds it any more.
  quillet::testing::RemovePath(path);
  std::filesystem::copy_file(
      quillet::testing::ExecutableDirectory() / "test_data" / "app.so", path);
  quillet::win::UniqueModule module(LoadLibraryW(path.c_str()));
  ASSERT_TRUE(module);
  auto set_body = reinterpret_cast<TestAppSetBodyFunction>(
      reinterpret_cast<void*>(GetProcAddress(module.get(), "TestAppSetBody")));
  auto entry = reinterpret_cast<QuilletAppMainFunction>(reinterpret_cast<void*>(
      GetProcAddress(module.get(), QUILLET_APP_ENTRY_SYMBOL)));
  ASSERT_TRUE(set_body != nullptr && entry != nullptr);
  // Outlives the test: the application's thread may still use it.
  static StuckApp* const app = new StuckApp();
  set_body(RunStuck, app);

  {
    AppRunner runner(std::move(module), entry,
                     std::make_shared<AppChannel>(nullptr, WM_APP), "assets");
    ASSERT_TRUE(runner.Start({}, "main"));
    ASSERT_EQ(WaitForSingleObject(app->entered.get(), 10000), WAIT_OBJECT_0);
    EXPECT_FALSE(runner.Stop(100));
  }
  // The runner is gone, the application's code still runs: its module stays.
  EXPECT_NE(GetModuleHandleW(path.c_str()), nullptr);

  // Let the thread return through the module's code and end.
  SetEvent(app->may_return.get());
  EXPECT_EQ(WaitForSingleObject(app->returning.get(), 10000), WAIT_OBJECT_0);
}

}  // namespace
}  // namespace embedder
}  // namespace quillet
