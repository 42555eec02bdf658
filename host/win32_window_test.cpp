/*
 * Exercises Win32Window with real windows and the real registry value of the current user; only
 * the call that sets the frame attribute is replaced, by a recorder that appends to a global list.
 * Tests send the window messages themselves with SendMessageW, which returns after the window has
 * handled them, so results can be checked on the next line. The class registration is shared by
 * the whole process, so a test that checks it depends on no other window object being alive.
 * ToUtf8 is checked here as well.
 */
#include "host/win32_window.h"

#include <gtest/gtest.h>

#include <vector>

#include "host/utils.h"

namespace {

// Must equal the name in win32_window.cpp, which is private to that file; otherwise
// ClassRegistered looks for a different class.
constexpr wchar_t kClassName[] = L"FLUTTER_RUNNER_WIN32_WINDOW";
constexpr wchar_t kThemeKey[] =
    L"Software\\Microsoft\\Windows\\CurrentVersion\\Themes\\Personalize";

struct AttributeCall {
  HWND window;
  DWORD attribute;
  BOOL value;
};
// Global because the replaced setter is a plain function pointer and cannot carry state.
std::vector<AttributeCall> g_attribute_calls;

HRESULT WINAPI RecordAttribute(HWND window, DWORD attribute, LPCVOID value,
                               DWORD size) {
  // Stays -1 when the size is not that of a BOOL. That is neither TRUE nor FALSE, so the
  // comparison with the expected values fails.
  BOOL flag = -1;
  if (size == sizeof(BOOL)) flag = *static_cast<const BOOL*>(value);
  g_attribute_calls.push_back({window, attribute, flag});
  return S_OK;
}

// Sets "AppsUseLightTheme" for the test's user, or removes it.
void SetLightTheme(const DWORD* value) {
  // The result is ignored, since the value may already be absent: a test's last row can remove it
  // and TearDown then does so again.
  if (value == nullptr) {
    RegDeleteKeyValueW(HKEY_CURRENT_USER, kThemeKey, L"AppsUseLightTheme");
    return;
  }
  // A failed assertion leaves only this helper; the calling test is marked failed but runs on.
  ASSERT_EQ(RegSetKeyValueW(HKEY_CURRENT_USER, kThemeKey, L"AppsUseLightTheme",
                            REG_DWORD, value, sizeof(*value)),
            ERROR_SUCCESS);
}

bool ClassRegistered() {
  WNDCLASSEXW info = {};
  info.cbSize = sizeof(info);
  return GetClassInfoExW(GetModuleHandleW(nullptr), kClassName, &info) != FALSE;
}

// Handles every message the way the base does, so tests see the base's
// behaviour through a concrete object.
class TestWindow : public Win32Window {
 public:
  using Win32Window::HandleMessage;
};

class Win32WindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    g_attribute_calls.clear();
    Win32Window::SetWindowAttributeSetterForTesting(RecordAttribute);
  }
  void TearDown() override {
    // Null puts the system's setter back.
    Win32Window::SetWindowAttributeSetterForTesting(nullptr);
    SetLightTheme(nullptr);
  }
};

TEST_F(Win32WindowTest, DarkFrameFollowsTheAppTheme) {
  const struct {
    const char* name;
    bool set;
    DWORD light_theme;
    std::vector<BOOL> expected;  // values passed for attribute 20
  } rows[] = {
      {"dark", true, 0, {TRUE}},
      {"light", true, 1, {FALSE}},
      {"any other value is light", true, 2, {FALSE}},
      {"unreadable: frame left alone", false, 0, {}},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    SetLightTheme(row.set ? &row.light_theme : nullptr);
    g_attribute_calls.clear();
    // Lives for one row. As the only object, it unregisters the window class when it goes, so each
    // row also registers the class afresh.
    TestWindow window;
    ASSERT_TRUE(window.Create(L"theme", {10, 10}, {200, 100}));
    std::vector<BOOL> values;
    for (const AttributeCall& call : g_attribute_calls) {
      EXPECT_EQ(call.window, window.GetHandle());
      EXPECT_EQ(call.attribute, 20u);
      values.push_back(call.value);
    }
    // Compares the whole list, so a second call during Create would fail a row just as a missing
    // one would.
    EXPECT_EQ(values, row.expected);
  }
}

TEST_F(Win32WindowTest, ThemeChangeWhileRunningIsApplied) {
  const DWORD light = 1;
  SetLightTheme(&light);
  TestWindow window;
  ASSERT_TRUE(window.Create(L"theme", {10, 10}, {200, 100}));
  const DWORD dark = 0;
  SetLightTheme(&dark);
  // Drops the call made by Create, so that the one counted below comes from the message.
  g_attribute_calls.clear();
  SendMessageW(window.GetHandle(), WM_DWMCOLORIZATIONCOLORCHANGED, 0, 0);
  ASSERT_EQ(g_attribute_calls.size(), 1u);
  EXPECT_EQ(g_attribute_calls[0].value, TRUE);
}

TEST_F(Win32WindowTest, CreatesAHiddenWindowAtTheGivenPlaceAtNormalDpi) {
  TestWindow window;
  ASSERT_TRUE(window.Create(L"Quillet", {10, 10}, {1280, 720}));
  HWND handle = window.GetHandle();
  RECT rect = {};
  GetWindowRect(handle, &rect);
  // The test prefix runs at 96 DPI: logical and physical pixels agree.
  EXPECT_EQ(rect.left, 10);
  EXPECT_EQ(rect.top, 10);
  EXPECT_EQ(rect.right - rect.left, 1280);
  EXPECT_EQ(rect.bottom - rect.top, 720);
  EXPECT_FALSE(IsWindowVisible(handle));
  wchar_t title[32] = {};
  GetWindowTextW(handle, title, 32);
  EXPECT_STREQ(title, L"Quillet");
  // Masked, because the system may add style bits of its own.
  EXPECT_EQ(GetWindowLongW(handle, GWL_STYLE) & WS_OVERLAPPEDWINDOW,
            static_cast<LONG>(WS_OVERLAPPEDWINDOW));
}

TEST_F(Win32WindowTest, ContentFillsTheClientAreaFollowsResizesAndTakesFocus) {
  TestWindow window;
  ASSERT_TRUE(window.Create(L"content", {10, 10}, {400, 300}));
  window.Show();
  HWND child = CreateWindowExW(0, L"STATIC", L"", WS_CHILD | WS_VISIBLE, 0, 0,
                               10, 10, window.GetHandle(), nullptr,
                               GetModuleHandleW(nullptr), nullptr);
  ASSERT_NE(child, nullptr);
  window.SetContent(child);
  EXPECT_EQ(GetParent(child), window.GetHandle());

  // These are outer sizes, frame included, so the child is compared with ClientArea and not with
  // them. At 96 DPI the first equals the size at creation and checks the placement done by
  // SetContent; the others go through WM_SIZE.
  for (const SIZE size : {SIZE{400, 300}, SIZE{640, 480}, SIZE{320, 200}}) {
    SetWindowPos(window.GetHandle(), nullptr, 0, 0, size.cx, size.cy,
                 SWP_NOMOVE | SWP_NOZORDER);
    RECT client = window.ClientArea();
    RECT child_rect = {};
    GetWindowRect(child, &child_rect);
    // The child's rectangle is in screen coordinates. Its two corners are mapped as two points to
    // the parent's client coordinates, which ClientArea uses.
    MapWindowPoints(nullptr, window.GetHandle(),
                    reinterpret_cast<POINT*>(&child_rect), 2);
    EXPECT_TRUE(EqualRect(&client, &child_rect))
        << "client " << client.right << "x" << client.bottom << ", child "
        << child_rect.left << "," << child_rect.top << " " << child_rect.right
        << "x" << child_rect.bottom;
  }

  // SetContent already focused the child; without this the check would pass even if WM_ACTIVATE
  // did nothing.
  SetFocus(nullptr);
  SendMessageW(window.GetHandle(), WM_ACTIVATE, WA_ACTIVE, 0);
  EXPECT_EQ(GetFocus(), child);
}

TEST_F(Win32WindowTest, DpiChangeAppliesTheSuggestedRectangle) {
  TestWindow window;
  ASSERT_TRUE(window.Create(L"dpi", {10, 10}, {400, 300}));
  // 600 by 450 is 400 by 300 at 144 DPI, 1.5 times 96. The handler takes the rectangle as given
  // and scales nothing itself.
  RECT suggested = {30, 40, 30 + 600, 40 + 450};
  SendMessageW(window.GetHandle(), WM_DPICHANGED, MAKEWPARAM(144, 144),
               reinterpret_cast<LPARAM>(&suggested));
  RECT rect = {};
  GetWindowRect(window.GetHandle(), &rect);
  EXPECT_TRUE(EqualRect(&rect, &suggested));
}

TEST_F(Win32WindowTest,
       DestroyPostsQuitOnlyWhenAskedAndTheLastObjectUnregisters) {
  MSG message;
  {
    TestWindow first;
    TestWindow second;
    ASSERT_TRUE(first.Create(L"first", {10, 10}, {200, 100}));
    ASSERT_TRUE(second.Create(L"second", {10, 10}, {200, 100}));

    DestroyWindow(second.GetHandle());
    EXPECT_EQ(second.GetHandle(), nullptr);
    EXPECT_FALSE(PeekMessageW(&message, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE));
    EXPECT_TRUE(ClassRegistered());  // objects remain

    first.SetQuitOnClose(true);
    DestroyWindow(first.GetHandle());
    ASSERT_TRUE(PeekMessageW(&message, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE));
    EXPECT_EQ(message.wParam, 0u);
    // Both windows are gone, but both objects still count, so the class stays until the scope
    // ends.
    EXPECT_TRUE(ClassRegistered());
  }
  EXPECT_EQ(Win32Window::active_window_count(), 0);
  EXPECT_FALSE(ClassRegistered());

  // A new window registers the class again.
  TestWindow again;
  EXPECT_TRUE(again.Create(L"again", {10, 10}, {200, 100}));
}

TEST(ToUtf8, ConvertsAndRejectsInvalidText) {
  EXPECT_EQ(ToUtf8(nullptr), "");
  EXPECT_EQ(ToUtf8(L""), "");
  // One, two and four bytes: U+1F600 is a surrogate pair in UTF-16 and a single four-byte sequence
  // in UTF-8.
  EXPECT_EQ(ToUtf8(L"a\u00e9\U0001F600"), "a\xC3\xA9\xF0\x9F\x98\x80");
  // 0xD800 needs a low surrogate after it and gets 'b'. The whole text is rejected; the leading
  // 'a' is not kept.
  const wchar_t unpaired[] = {L'a', 0xD800, L'b', 0};
  EXPECT_EQ(ToUtf8(unpaired), "");
}

}  // namespace
