// The embedding's helpers, compiled into the test: where the project's
// paths lead, and which DPI a monitor is asked for.
#include "embedding/dll/util.h"

#include <windows.h>

#include <optional>
#include <string>
#include <vector>

#include "gtest/gtest.h"

namespace quillet {
namespace embedder {
namespace {

TEST(ResolveAgainstFolder, JoinsRelativePathsAndRefusesAnUnknownFolder) {
  const struct {
    const char* name;
    const wchar_t* path;
    const wchar_t* folder;
    std::optional<std::wstring> expected;
  } rows[] = {
      {"relative under the folder", L"data\\app.so", L"C:\\Quillet",
       L"C:\\Quillet\\data\\app.so"},
      {"drive-absolute as it is", L"D:\\elsewhere\\app.so", L"C:\\Quillet",
       L"D:\\elsewhere\\app.so"},
      {"rooted as it is", L"\\\\server\\share\\app.so", L"C:\\Quillet",
       L"\\\\server\\share\\app.so"},
      // Joined, these would name \data\app.so on the current drive's root.
      {"relative with no folder", L"data\\app.so", L"", std::nullopt},
      {"absolute needs no folder", L"D:\\app.so", L"", L"D:\\app.so"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    EXPECT_EQ(ResolveAgainstFolder(row.path, row.folder), row.expected);
  }
}

struct DpiRequest {
  HMONITOR monitor;
  int type;
};
std::vector<DpiRequest> g_dpi_requests;

HRESULT WINAPI RecordDpiRequest(HMONITOR monitor, int type, UINT* dpi_x,
                                UINT* dpi_y) {
  g_dpi_requests.push_back({monitor, type});
  *dpi_x = 120;
  *dpi_y = 120;
  return S_OK;
}

TEST(DpiForMonitor, AsksForTheEffectiveDpi) {
  g_dpi_requests.clear();
  SetGetDpiForMonitorForTesting(RecordDpiRequest);
  HMONITOR monitor = MonitorFromPoint(POINT{10, 10}, MONITOR_DEFAULTTONEAREST);
  const UINT dpi = DpiForMonitor(monitor);
  SetGetDpiForMonitorForTesting(nullptr);
  EXPECT_EQ(dpi, 120u);
  ASSERT_EQ(g_dpi_requests.size(), 1u);
  EXPECT_EQ(g_dpi_requests[0].monitor, monitor);
  // MDT_EFFECTIVE_DPI: the DPI of the user's scale setting, not the panel's
  // raw density (MDT_RAW_DPI, 2), which would size everything by the
  // screen's physical inches.
  EXPECT_EQ(g_dpi_requests[0].type, 0);
}

}  // namespace
}  // namespace embedder
}  // namespace quillet
