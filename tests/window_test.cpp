// Quillet's main window seen from another process: its DPI-scaled
// rectangle, the view filling its client area before and after a resize,
// visibility after the first frame, closing with WM_CLOSE, and a
// screenshot of the demo kept as a test artefact.
#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <set>
#include <sstream>
#include <string>

#include "base/testing/files.h"
#include "tests/testing/png_file.h"
#include "tests/testing/quillet_process.h"
#include "tests/testing/script_run.h"
#include "tests/testing/window_capture.h"

namespace quillet {
namespace testing {
namespace {

constexpr DWORD kWindowTimeoutMs = 30000;
// Long enough for every check below; the application closes the window
// itself afterwards, but the tests close it first.
constexpr unsigned kKeepAliveMs = 20000;
constexpr DWORD kCloseTimeoutMs = 10000;

constexpr wchar_t kDesktopKey[] = L"Control Panel\\Desktop";
constexpr wchar_t kLogPixels[] = L"LogPixels";

// Sets the prefix's DPI for programs started from now on, and puts the
// previous value back (or removes the value again) at the end of the scope.
class ScopedLogPixels {
 public:
  explicit ScopedLogPixels(DWORD dpi) {
    DWORD size = sizeof(previous_);
    had_value_ = RegGetValueW(HKEY_CURRENT_USER, kDesktopKey, kLogPixels,
                              RRF_RT_REG_DWORD, nullptr, &previous_,
                              &size) == ERROR_SUCCESS;
    set_ = RegSetKeyValueW(HKEY_CURRENT_USER, kDesktopKey, kLogPixels,
                           REG_DWORD, &dpi, sizeof(dpi)) == ERROR_SUCCESS;
  }
  ~ScopedLogPixels() {
    if (had_value_) {
      RegSetKeyValueW(HKEY_CURRENT_USER, kDesktopKey, kLogPixels, REG_DWORD,
                      &previous_, sizeof(previous_));
    } else {
      RegDeleteKeyValueW(HKEY_CURRENT_USER, kDesktopKey, kLogPixels);
    }
  }
  ScopedLogPixels(const ScopedLogPixels&) = delete;
  ScopedLogPixels& operator=(const ScopedLogPixels&) = delete;

  bool set() const { return set_; }

 private:
  bool had_value_ = false;
  DWORD previous_ = 0;
  bool set_ = false;
};

std::string Describe(const RECT& rect) {
  std::ostringstream out;
  out << "(" << rect.left << ", " << rect.top << ") " << rect.right - rect.left
      << "x" << rect.bottom - rect.top;
  return out.str();
}

// Empty when `window` has exactly one child window and it covers the
// client area exactly; else what is wrong.
std::string ViewMismatch(HWND window) {
  HWND view = GetWindow(window, GW_CHILD);
  if (view == nullptr) return "no child window";
  if (GetWindow(view, GW_HWNDNEXT) != nullptr) return "more than one child";
  RECT client = {};
  GetClientRect(window, &client);
  RECT view_rect = {};
  GetWindowRect(view, &view_rect);
  MapWindowPoints(HWND_DESKTOP, window, reinterpret_cast<POINT*>(&view_rect),
                  2);
  if (EqualRect(&client, &view_rect) && client.right > 0 && client.bottom > 0) {
    return std::string();
  }
  return "view " + Describe(view_rect) + ", client area " + Describe(client);
}

// ViewMismatch, asked again for a while in case the resize is still on its
// way.
std::string WaitForViewToCover(HWND window) {
  std::string mismatch;
  for (int attempt = 0; attempt < 100; ++attempt) {
    mismatch = ViewMismatch(window);
    if (mismatch.empty()) break;
    Sleep(50);
  }
  return mismatch;
}

// Starts Quillet with a script that only waits, so that the test decides
// when the window closes.
bool StartKeptAlive(const std::filesystem::path& folder, ChildProcess* child,
                    std::string* error) {
  const std::filesystem::path script = folder / "script.txt";
  ChannelScript keep_alive;
  keep_alive.Sleep(kKeepAliveMs);
  if (!quillet::testing::WriteFileBytes(script, keep_alive.text())) {
    *error = "cannot write the script";
    return false;
  }
  ProcessOptions options = QuilletOptions();
  options.working_directory = folder;
  options.environment = ScriptEnvironment(script, folder / "replies.txt");
  return child->Start(options, error);
}

struct DpiCase {
  const char* name;
  DWORD dpi;
  // Origin (10, 10) and size 1280 by 720 in logical pixels, scaled.
  RECT expected;
};

// Names the case in failure messages.
void PrintTo(const DpiCase& dpi_case, std::ostream* out) {
  *out << dpi_case.name;
}

class MainWindowTest : public ::testing::TestWithParam<DpiCase> {};

TEST_P(MainWindowTest, IsScaledKeepsItsViewCoveringAndClosesWithZero) {
  const DpiCase& dpi_case = GetParam();
  ScopedLogPixels dpi(dpi_case.dpi);
  ASSERT_TRUE(dpi.set());
  ScopedTempDir folder;
  ChildProcess quillet;
  std::string error;
  ASSERT_TRUE(StartKeptAlive(folder.path(), &quillet, &error)) << error;

  // The window is shown once the first frame is drawn.
  HWND window = WaitForMainWindow(quillet.id(), true, kWindowTimeoutMs);
  ASSERT_NE(window, nullptr) << "no visible main window";

  RECT rect = {};
  ASSERT_TRUE(GetWindowRect(window, &rect));
  EXPECT_TRUE(EqualRect(&rect, &dpi_case.expected))
      << Describe(rect) << ", expected " << Describe(dpi_case.expected);
  EXPECT_EQ(WaitForViewToCover(window), "");

  // SetWindowPos on another process's window: the owner's thread handles
  // the move before the call returns.
  ASSERT_TRUE(SetWindowPos(window, nullptr, 0, 0, 900, 640,
                           SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE));
  ASSERT_TRUE(GetWindowRect(window, &rect));
  EXPECT_EQ(rect.right - rect.left, 900);
  EXPECT_EQ(rect.bottom - rect.top, 640);
  EXPECT_EQ(WaitForViewToCover(window), "");

  ASSERT_TRUE(PostMessageW(window, WM_CLOSE, 0, 0));
  ASSERT_TRUE(quillet.WaitForExit(kCloseTimeoutMs))
      << "Quillet did not end after WM_CLOSE";
  EXPECT_EQ(quillet.exit_code(), 0u) << quillet.standard_error();
  EXPECT_FALSE(IsWindow(window));
}

INSTANTIATE_TEST_SUITE_P(
    Dpi, MainWindowTest,
    ::testing::Values(DpiCase{"Dpi96", 96, {10, 10, 10 + 1280, 10 + 720}},
                      // 12.5 truncates to 12.
                      DpiCase{"Dpi120", 120, {12, 12, 12 + 1600, 12 + 900}},
                      DpiCase{"Dpi144", 144, {15, 15, 15 + 1920, 15 + 1080}}),
    [](const ::testing::TestParamInfo<DpiCase>& info) {
      return std::string(info.param.name);
    });

// The view's pixels in the client area of `window` that are not the view's
// background (0xFA, 0xFA, 0xFA): none once the view has painted all of it.
// Empty when there are none; else how many, and one of them.
std::string UnpaintedPixels(HWND window) {
  RECT client = {};
  GetClientRect(window, &client);
  MapWindowPoints(window, HWND_DESKTOP, reinterpret_cast<POINT*>(&client), 2);
  RgbImage image;
  std::string error;
  if (!CaptureScreenRect(client, &image, &error)) return error;
  size_t count = 0;
  std::string example;
  for (int y = 0; y < image.height; ++y) {
    for (int x = 0; x < image.width; ++x) {
      const uint8_t* pixel =
          &image.rgb[(static_cast<size_t>(y) * image.width + x) * 3];
      if (pixel[0] == 0xFA && pixel[1] == 0xFA && pixel[2] == 0xFA) continue;
      if (count++ == 0) {
        std::ostringstream out;
        out << "(" << x << ", " << y << ") is " << int{pixel[0]} << ","
            << int{pixel[1]} << "," << int{pixel[2]};
        example = out.str();
      }
    }
  }
  if (count == 0) return std::string();
  return std::to_string(count) + " pixels not the background, " + example;
}

// Growing the window shows the view over the new area too, not what the
// screen held there (black on a bare virtual display). The script's
// application draws nothing, so the view is its background all over.
TEST(MainWindowResizeTest, GrowingTheWindowPaintsTheViewOverTheNewArea) {
  ScopedTempDir folder;
  ChildProcess quillet;
  std::string error;
  ASSERT_TRUE(StartKeptAlive(folder.path(), &quillet, &error)) << error;
  HWND window = WaitForMainWindow(quillet.id(), true, kWindowTimeoutMs);
  ASSERT_NE(window, nullptr) << "no visible main window";

  ASSERT_TRUE(SetWindowPos(window, nullptr, 0, 0, 1600, 1000,
                           SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE));
  EXPECT_EQ(WaitForViewToCover(window), "");
  // Painting follows the resize through the message loop: asked again for
  // a while.
  std::string unpainted;
  for (int attempt = 0; attempt < 100; ++attempt) {
    unpainted = UnpaintedPixels(window);
    if (unpainted.empty()) break;
    Sleep(50);
  }
  EXPECT_EQ(unpainted, "");

  ASSERT_TRUE(PostMessageW(window, WM_CLOSE, 0, 0));
  ASSERT_TRUE(quillet.WaitForExit(kCloseTimeoutMs));
  EXPECT_EQ(quillet.exit_code(), 0u) << quillet.standard_error();
}

TEST(DemoScreenshotTest, SavesAPngOfTheDemoWindowThatIsNotFlat) {
  ScopedTempDir folder;
  // The demo's default app takes its options from the configuration file.
  std::filesystem::copy_file(quillet::testing::TestDataPath(
                                 "google-services/classic-single-client.json"),
                             folder.path() / "google-services.json");
  ChildProcess quillet;
  ProcessOptions demo = QuilletOptions();
  demo.working_directory = folder.path();
  std::string error;
  ASSERT_TRUE(quillet.Start(demo, &error)) << error;

  HWND window = WaitForMainWindow(quillet.id(), true, kWindowTimeoutMs);
  ASSERT_NE(window, nullptr) << "no visible main window";
  RECT window_rect = {};
  RECT client = {};
  ASSERT_TRUE(GetWindowRect(window, &window_rect));
  ASSERT_TRUE(GetClientRect(window, &client));
  MapWindowPoints(window, HWND_DESKTOP, reinterpret_cast<POINT*>(&client), 2);
  OffsetRect(&client, -window_rect.left, -window_rect.top);

  const std::filesystem::path artifact =
      ExecutableDirectory() / "artifacts" / "demo.png";
  quillet::testing::RemovePath(artifact);  // absent on the first run
  ProcessOptions screenshot;
  screenshot.executable = ExecutableDirectory() / "quillet_screenshot.exe";
  screenshot.arguments = {L"--pid",       std::to_wstring(quillet.id()),
                          L"--settle-ms", L"1000",
                          L"--close",     artifact.wstring()};
  const ProcessResult tool = RunProcess(screenshot);
  ASSERT_TRUE(tool.started) << tool.start_error;
  EXPECT_EQ(tool.exit_code, 0u) << tool.standard_error;
  EXPECT_NE(tool.standard_output.find(quillet::testing::PathToUtf8(artifact)),
            std::string::npos)
      << tool.standard_output;

  // The tool closed the window.
  ASSERT_TRUE(quillet.WaitForExit(kCloseTimeoutMs));
  EXPECT_EQ(quillet.exit_code(), 0u) << quillet.standard_error();
  EXPECT_NE(quillet.standard_output().find(
                "demo: Default app \"__FIRAPP_DEFAULT\" initialised."),
            std::string::npos)
      << quillet.standard_output();

  const std::string png = ReadFileBytes(artifact).value_or(std::string());
  RgbImage image;
  ASSERT_TRUE(
      DecodePng(std::vector<uint8_t>(png.begin(), png.end()), &image, &error))
      << error;
  EXPECT_EQ(image.width, window_rect.right - window_rect.left);
  EXPECT_EQ(image.height, window_rect.bottom - window_rect.top);

  // The view's pixels, inside the frame, are more than one colour.
  const int left = std::max<int>(0, client.left);
  const int top = std::max<int>(0, client.top);
  const int right = std::min<int>(image.width, client.right);
  const int bottom = std::min<int>(image.height, client.bottom);
  std::set<uint32_t> colours;
  for (int y = top; y < bottom; ++y) {
    for (int x = left; x < right; ++x) {
      const uint8_t* pixel =
          &image.rgb[(static_cast<size_t>(y) * image.width + x) * 3];
      colours.insert((pixel[0] << 16) | (pixel[1] << 8) | pixel[2]);
    }
  }
  EXPECT_GT(colours.size(), 1u) << "the view is one flat colour";
}

}  // namespace
}  // namespace testing
}  // namespace quillet
