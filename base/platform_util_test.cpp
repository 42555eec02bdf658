#include "base/platform_util.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/testing/utf8_files.h"

namespace firebase {
namespace {

using ::testing::ElementsAre;
using testing::IsDirectory;
using ::testing::IsEmpty;
using testing::LocalAppDataPath;
using testing::RemovePath;

constexpr char kUntouched[] = "untouched";

TEST(AppDataDir, CreatesTheFolderOnceAndFindsItAfterwards) {
  const std::string expected = LocalAppDataPath() + "/quillet-appdata-once";
  RemovePath(expected);
  ASSERT_FALSE(LocalAppDataPath().empty());

  std::string error = kUntouched;
  EXPECT_EQ(AppDataDir("quillet-appdata-once", &error), expected);
  EXPECT_EQ(error, kUntouched);
  EXPECT_TRUE(IsDirectory(expected));

  EXPECT_EQ(AppDataDir("quillet-appdata-once", &error), expected);
  EXPECT_EQ(error, kUntouched);
  RemovePath(expected);
}

TEST(AppDataDir, CreatesNestedLevelsJoinedWithForwardSlashes) {
  const std::string root = LocalAppDataPath();
  const std::string top = root + "/quillet-appdata-nested";
  const struct {
    const char* name;
    std::string expected;
  } cases[] = {
      {"quillet-appdata-nested/a/b", top + "/a/b"},
      {"quillet-appdata-nested//a//b", top + "/a/b"},
      {"/quillet-appdata-nested/a/b/", top + "/a/b"},
      {"///", root},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    RemovePath(top);
    std::string error = kUntouched;
    EXPECT_EQ(AppDataDir(c.name, &error), c.expected);
    EXPECT_EQ(error, kUntouched);
    EXPECT_TRUE(IsDirectory(c.expected));
  }
  RemovePath(top);
}

TEST(AppDataDir, RefusesBadNamesWithoutTouchingTheDisk) {
  const struct {
    const char* name;
    const char* error;
  } cases[] = {
      {nullptr, "AppDataDir failed: no app_name provided"},
      {"", "AppDataDir failed: no app_name provided"},
      {"quillet\\x",
       "AppDataDir failed: app_name should not contain backward slashes"},
      {"quillet/..\\..\\x",
       "AppDataDir failed: app_name should not contain backward slashes"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.error);
    std::string error;
    EXPECT_EQ(AppDataDir(c.name, &error), "");
    EXPECT_EQ(error, c.error);
    EXPECT_EQ(AppDataDir(c.name), "");  // No error text: same result.
  }
  EXPECT_FALSE(testing::PathExists(LocalAppDataPath() + "/quillet"));
}

TEST(AppDataDir, StopsAtAFileThatHoldsTheFolderName) {
  const std::string top = LocalAppDataPath() + "/quillet-appdata-clash";
  RemovePath(top);
  ASSERT_TRUE(testing::MakeFolder(top));
  ASSERT_TRUE(testing::WriteFileBytes(top + "/a", "not a folder"));

  std::string error;
  EXPECT_EQ(AppDataDir("quillet-appdata-clash/a/b", &error), "");
  EXPECT_EQ(error, "Could not create directory " + top +
                       "/a: non-directory already exists");
  EXPECT_FALSE(testing::PathExists(top + "/a/b"));
  RemovePath(top);
}

TEST(MakeDirectory, ReportsAMissingParent) {
  const std::string path = LocalAppDataPath() + "/quillet-no-such-parent/child";
  std::string error;
  EXPECT_FALSE(MakeDirectory(Utf8ToNative(path), &error));
  EXPECT_EQ(error, "Could not create directory " + path);
}

TEST(Utf8Conversion, RoundTripsTextWithoutUnpairedSurrogates) {
  const struct {
    const char* name;
    std::string utf8;
    std::wstring utf16;
  } cases[] = {
      {"ascii", "heartbeat", L"heartbeat"},
      {"two-byte", "caf\xC3\xA9", L"caf\u00E9"},
      {"three-byte", "\xE6\x97\xA5\xE6\x9C\xAC", L"\u65E5\u672C"},
      {"surrogate pair", "x\xF0\x9F\x98\x80y", L"x\xD83D\xDE00y"},
      {"embedded nul", std::string("a\0b", 3), std::wstring(L"a\0b", 3)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(Utf8ToNative(c.utf8), c.utf16);
    std::string error = kUntouched;
    EXPECT_EQ(NativeToUtf8(c.utf16, &error), c.utf8);
    EXPECT_EQ(error, kUntouched);
  }
}

TEST(Utf8Conversion, EmptyInputAndSubstitution) {
  std::string error = kUntouched;
  EXPECT_EQ(NativeToUtf8(std::wstring(), &error), "");
  EXPECT_EQ(NativeToUtf8(nullptr, 0, &error), "");
  EXPECT_EQ(error, kUntouched);
  EXPECT_EQ(Utf8ToNative(""), L"");
  // With flags 0 the system substitutes U+FFFD rather than failing.
  EXPECT_EQ(Utf8ToNative("a\xFF"
                         "b"),
            L"a\uFFFDb");
  EXPECT_EQ(NativeToUtf8(std::wstring(L"a\xD800"
                                      L"b"),
                         &error),
            "a\xEF\xBF\xBD"
            "b");
}

TEST(SplitString, KeepsOnlyNonEmptyPieces) {
  EXPECT_THAT(SplitString("a/b", '/'), ElementsAre("a", "b"));
  EXPECT_THAT(SplitString("//a//b/", '/'), ElementsAre("a", "b"));
  EXPECT_THAT(SplitString("firebase-heartbeat", '/'),
              ElementsAre("firebase-heartbeat"));
  EXPECT_THAT(SplitString("///", '/'), IsEmpty());
  EXPECT_THAT(SplitString("", '/'), IsEmpty());
}

}  // namespace
}  // namespace firebase
