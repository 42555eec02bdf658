// quillet_screenshot: saves a PNG of Quillet's main window as it is on the
// screen (a virtual display under Xvfb works as well as a real one).
//
//   quillet_screenshot [--pid <id>] [--timeout-ms <n>] [--settle-ms <n>]
//                      [--close] <output.png>
//
// Waits up to --timeout-ms (default 30000) for a visible top-level window of
// class FLUTTER_RUNNER_WIN32_WINDOW (of process --pid when given), then
// --settle-ms (default 1000) more so that the first frames are painted,
// captures the window's rectangle, writes the PNG (creating its folder),
// prints the file's full path and, with --close, asks the window to close
// (WM_CLOSE).
//
// Exit codes: 0 saved; 1 no such window in time; 2 the capture or the file
// failed; 64 bad arguments.
#include <windows.h>

#include <cstdio>
#include <cwchar>
#include <filesystem>
#include <string>

#include "base/win/utf16.h"
#include "tests/testing/png_file.h"
#include "tests/testing/window_capture.h"

namespace {

constexpr int kExitSaved = 0;
constexpr int kExitNoWindow = 1;
constexpr int kExitFailed = 2;
constexpr int kExitUsage = 64;

struct Arguments {
  DWORD process_id = 0;
  DWORD timeout_ms = 30000;
  DWORD settle_ms = 1000;
  bool close = false;
  std::wstring output;
};

bool ParseNumber(const wchar_t* text, DWORD* value) {
  if (text == nullptr || *text == L'\0') return false;
  wchar_t* end = nullptr;
  const unsigned long number = wcstoul(text, &end, 10);
  if (*end != L'\0') return false;
  *value = static_cast<DWORD>(number);
  return true;
}

bool ParseArguments(int argc, wchar_t** argv, Arguments* arguments) {
  for (int i = 1; i < argc; ++i) {
    const std::wstring argument = argv[i];
    const wchar_t* next = i + 1 < argc ? argv[i + 1] : nullptr;
    if (argument == L"--pid" || argument == L"--timeout-ms" ||
        argument == L"--settle-ms") {
      DWORD* target = argument == L"--pid"          ? &arguments->process_id
                      : argument == L"--timeout-ms" ? &arguments->timeout_ms
                                                    : &arguments->settle_ms;
      if (!ParseNumber(next, target)) return false;
      ++i;
    } else if (argument == L"--close") {
      arguments->close = true;
    } else if (!argument.empty() && argument[0] != L'-' &&
               arguments->output.empty()) {
      arguments->output = argument;
    } else {
      return false;
    }
  }
  return !arguments->output.empty();
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
  Arguments arguments;
  if (!ParseArguments(argc, argv, &arguments)) {
    std::fputs(
        "usage: quillet_screenshot [--pid <id>] [--timeout-ms <n>] "
        "[--settle-ms <n>] [--close] <output.png>\n",
        stderr);
    return kExitUsage;
  }
  quillet::testing::MakeProcessDpiAware();

  HWND window = quillet::testing::WaitForMainWindow(arguments.process_id, true,
                                                    arguments.timeout_ms);
  if (window == nullptr) {
    std::fputs("quillet_screenshot: no visible Quillet window appeared\n",
               stderr);
    return kExitNoWindow;
  }
  Sleep(arguments.settle_ms);

  RECT rect = {};
  quillet::testing::RgbImage image;
  std::string error;
  if (!GetWindowRect(window, &rect)) {
    error = "the window went away";
  } else if (quillet::testing::CaptureScreenRect(rect, &image, &error)) {
    std::error_code ignored;  // a missing folder shows as a write failure
    const std::filesystem::path output =
        std::filesystem::absolute(arguments.output);
    std::filesystem::create_directories(output.parent_path(), ignored);
    if (quillet::testing::WritePngFile(output, image, &error)) {
      std::printf("%s\n",
                  quillet::win::Utf16ToUtf8Lossy(output.native()).c_str());
      std::fflush(stdout);
      if (arguments.close) PostMessageW(window, WM_CLOSE, 0, 0);
      return kExitSaved;
    }
  }
  std::fprintf(stderr, "quillet_screenshot: %s\n", error.c_str());
  if (arguments.close) PostMessageW(window, WM_CLOSE, 0, 0);
  return kExitFailed;
}
