#include "base/platform_util.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#if defined(_WIN32)
#include <windows.h>
#endif

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "base/file_util.h"
#include "base/testing/files.h"

namespace firebase {
namespace {

using quillet::testing::IsDirectory;
using quillet::testing::PathExists;
using quillet::testing::PathFromUtf8;
using quillet::testing::PathToUtf8;
using quillet::testing::RemovePath;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

// Preset in an error string before a call that should succeed. Still finding it afterwards shows
// that nothing was written, which an empty string could not tell from a function that clears the
// text.
constexpr char kUntouched[] = "untouched";

// The UTF-8 path of the local application-data folder, where AppDataDir
// creates its folders: these tests use the real one, as that is what the
// function finds.
std::string LocalAppData() {
  return PathToUtf8(quillet::testing::LocalAppDataPath());
}

// Removes a folder below the local application-data folder before the test
// makes it and again at the end of the test, even when the test fails.
class ScopedAppDataFolder {
 public:
  // Joins with "/" just as AppDataDir does, so the stored path also serves, byte for byte, as the
  // expected return value.
  explicit ScopedAppDataFolder(const std::string& name)
      : path_utf8_(LocalAppData() + "/" + name) {
    RemovePath(PathFromUtf8(path_utf8_));
  }
  ~ScopedAppDataFolder() { RemovePath(PathFromUtf8(path_utf8_)); }

  // A copy would remove the folder in its own destructor while the first guard still needs it.
  ScopedAppDataFolder(const ScopedAppDataFolder&) = delete;
  ScopedAppDataFolder& operator=(const ScopedAppDataFolder&) = delete;

  const std::string& path_utf8() const { return path_utf8_; }

 private:
  std::string path_utf8_;
};

TEST(AppDataDir, CreatesTheFolderOnceAndFindsItAfterwards) {
  // With an empty root the guard below would build "/quillet-appdata-once" and remove that path
  // instead, so the test stops before the guard exists.
  ASSERT_FALSE(LocalAppData().empty());
  const ScopedAppDataFolder folder("quillet-appdata-once");
  const std::string& expected = folder.path_utf8();

  std::string error = kUntouched;
  EXPECT_EQ(AppDataDir("quillet-appdata-once", &error), expected);
  EXPECT_EQ(error, kUntouched);
  EXPECT_TRUE(IsDirectory(PathFromUtf8(expected)));

  // This call meets an existing folder: CreateFolder gets "already exists" from the system, sees
  // that the entry is a folder and still reports kFolder.
  EXPECT_EQ(AppDataDir("quillet-appdata-once", &error), expected);
  EXPECT_EQ(error, kUntouched);
}

TEST(AppDataDir, CreatesNestedLevelsJoinedWithForwardSlashes) {
  const std::string root = LocalAppData();
  const ScopedAppDataFolder folder("quillet-appdata-nested");
  const std::string& top = folder.path_utf8();
  // Empty pieces vanish when the name is split: "quillet-appdata-nested//a//b" gives three levels,
  // rejoined with single slashes. "///" gives no level at all, so the root comes back as it is.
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
    // Each case starts without the folder, so a level found afterwards was made by this case's
    // call and not by the one before.
    RemovePath(PathFromUtf8(top));
    std::string error = kUntouched;
    EXPECT_EQ(AppDataDir(c.name, &error), c.expected);
    EXPECT_EQ(error, kUntouched);
    EXPECT_TRUE(IsDirectory(PathFromUtf8(c.expected)));
  }
}

// A link or junction in place of a folder it would make is that folder, as
// for a user who moved the folder elsewhere and left a link behind: the
// levels below it are made where it leads.
TEST(AppDataDir, TakesALinkToAFolderAsTheFolder) {
  // Declared first because its constructor frees the name that the link then takes. Destruction
  // runs in reverse: the link goes first, then the folder it leads to, then this guard.
  const ScopedAppDataFolder folder("quillet-appdata-link");
  const quillet::testing::ScopedTempDir elsewhere;
  const quillet::testing::ScopedSymbolicLink link(
      elsewhere.path(), PathFromUtf8(folder.path_utf8()));
  ASSERT_TRUE(link.made());
  std::string error = kUntouched;
  EXPECT_EQ(AppDataDir("quillet-appdata-link/inner", &error),
            folder.path_utf8() + "/inner");
  EXPECT_EQ(error, kUntouched);
  // Looks from the target's side: had the link been replaced by a real folder, the returned path
  // would be the same but nothing would appear here.
  EXPECT_TRUE(IsDirectory(elsewhere.path() / "inner"));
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
    // Traces the error text, not the name, because the first case's name is null.
    SCOPED_TRACE(c.error);
    std::string error;
    EXPECT_EQ(AppDataDir(c.name, &error), "");
    EXPECT_EQ(error, c.error);
    EXPECT_EQ(AppDataDir(c.name), "");  // No error text: same result.
  }
  // In "quillet/..\\..\\x" the first level alone would be a good name, so this shows that the
  // whole name is checked before any level is made. It relies on no "quillet" entry being there
  // beforehand.
  EXPECT_FALSE(PathExists(PathFromUtf8(LocalAppData() + "/quillet")));
}

TEST(AppDataDir, StopsAtAFileThatHoldsTheFolderName) {
  const ScopedAppDataFolder folder("quillet-appdata-clash");
  const std::string& top = folder.path_utf8();
  ASSERT_TRUE(quillet::testing::MakeFolder(PathFromUtf8(top)));
  ASSERT_TRUE(quillet::testing::WriteFileBytes(PathFromUtf8(top + "/a"),
                                               "not a folder"));

  std::string error;
  EXPECT_EQ(AppDataDir("quillet-appdata-clash/a/b", &error), "");
  // The top folder exists and passes; level "a" is a file, so CreateFolder answers kNotAFolder,
  // which adds the suffix after the path. The walk ends there and "b" is never tried.
  EXPECT_EQ(error, "Could not create directory " + top +
                       "/a: non-directory already exists");
  EXPECT_FALSE(PathExists(PathFromUtf8(top + "/a/b")));
}

TEST(MakeDirectory, ReportsAMissingParent) {
  const quillet::testing::ScopedTempDir temp;
  // Two levels are missing and MakeDirectory makes only one, so the system refuses. That is
  // kFailed, not kNotAFolder, hence a message without a suffix.
  const std::string path = PathToUtf8(temp.path()) + "/no-such-parent/child";
  std::string error;
  EXPECT_FALSE(MakeDirectory(Utf8ToNative(path), &error));
  EXPECT_EQ(error, "Could not create directory " + path);
}

TEST(Utf8Conversion, RoundTripsTextWithoutUnpairedSurrogates) {
  // The embedded nul case passes its length of 3 explicitly; built from the bare literal, the
  // strings would end after "a".
  const struct {
    const char* name;
    std::string utf8;
    std::wstring utf16;
  } cases[] = {
      {"ascii", "heartbeat", L"heartbeat"},
      {"two-byte", "caf\xC3\xA9", L"caf\u00E9"},
      {"three-byte", "\xE6\x97\xA5\xE6\x9C\xAC", L"\u65E5\u672C"},
      // A surrogate pair in UTF-16, one element where wchar_t holds a code
      // point (the native build).
      {"beyond the BMP", "x\xF0\x9F\x98\x80y", L"x\U0001F600y"},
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
  // 0xD800 is a high surrogate with no partner and becomes U+FFFD, in UTF-8 EF BF BD. The literals
  // are split because "b" is a hex digit and would otherwise join the escape.
  EXPECT_EQ(NativeToUtf8(std::wstring(L"a\xD800"
                                      L"b"),
                         &error),
            "a\xEF\xBF\xBD"
            "b");
}

TEST(Utf8Conversion, StrictTakesEveryScalarValueAndRefusesEverythingElse) {
  // Most of these would yield a number if decoded carelessly: C0 AF gives 0x2F, a plain "/", ED A0
  // 80 gives U+D800 and F4 90 80 80 gives 0x110000. The others have a byte that cannot start a
  // sequence, or lack a continuation byte.
  const struct {
    const char* name;
    std::string utf8;
  } refused[] = {
      {"stray continuation byte", "a\x80"},
      {"lead byte never used", "a\xFF"},
      {"lead byte above U+10FFFF", "\xF5\x80\x80\x80"},
      {"overlong two bytes", "\xC0\xAF"},
      {"overlong three bytes", "\xE0\x80\xAF"},
      {"overlong four bytes", "\xF0\x80\x80\xAF"},
      {"encoded high surrogate", "\xED\xA0\x80"},
      {"encoded low surrogate", "\xED\xBF\xBF"},
      {"above U+10FFFF", "\xF4\x90\x80\x80"},
      {"continuation missing inside", "\xE6\x97x"},
      {"continuation missing at the end", "x\xF0\x9F\x98"},
  };
  for (const auto& c : refused) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(Utf8ToNativeStrict(c.utf8), std::nullopt);
  }
  // The edges of each range are taken, and come back unchanged.
  for (const std::string& edge :
       {std::string("\x7F"), std::string("\xC2\x80"), std::string("\xDF\xBF"),
        std::string("\xE0\xA0\x80"), std::string("\xED\x9F\xBF"),
        std::string("\xEE\x80\x80"), std::string("\xEF\xBF\xBF"),
        std::string("\xF0\x90\x80\x80"), std::string("\xF4\x8F\xBF\xBF")}) {
    // The edges are U+007F, U+0080, U+07FF, U+0800, U+D7FF and U+E000 on both sides of the
    // surrogates, U+FFFF, U+10000 and U+10FFFF.
    const std::optional<std::wstring> converted = Utf8ToNativeStrict(edge);
    // Must be an ASSERT, since the next line dereferences the optional.
    ASSERT_TRUE(converted.has_value()) << ::testing::PrintToString(edge);
    EXPECT_EQ(NativeToUtf8(*converted), edge);
  }
  // An empty result that holds a value, as opposed to the nullopt of a refusal.
  EXPECT_EQ(Utf8ToNativeStrict(""), std::wstring());
}

#if defined(_WIN32)
// The system's conversion never disagrees with itself on demand, so these
// script the two calls that NativeToUtf8 makes: the length query (no
// buffer) and the conversion into a buffer of that length.
struct ScriptedConversion {
  const char* name;
  int length;                 // the query's answer
  unsigned long error;        // its last-error code when it fails
  int count;                  // the conversion's answer
  bool overwrite_terminator;  // writes one byte past the length it was given
  const char* expected_error;
};
// The hook is a plain function pointer and cannot carry state, so the current case reaches it
// through this global. It must be set before any conversion runs with the hook in place.
const ScriptedConversion* g_script = nullptr;

int ScriptedWideToMultiByte(unsigned int, unsigned long, const wchar_t*, int,
                            char* output, int output_size, const char*, int*) {
  // A null buffer marks the length query. The error code is set only when the query fails, for
  // NativeToUtf8 to read with GetLastError.
  if (output == nullptr) {
    if (g_script->length <= 0) ::SetLastError(g_script->error);
    return g_script->length;
  }
  for (int i = 0; i < output_size; ++i) output[i] = 'a';
  // Within bounds only because NativeToUtf8 allocates one byte more than it announces: for a
  // length of 3 the buffer has 4 bytes, and index 3 is the one that must stay 0.
  if (g_script->overwrite_terminator) output[output_size] = 'a';
  return g_script->count;
}

TEST(Utf8Conversion, NativeToUtf8ReportsWhichSystemCallFailed) {
  const ScriptedConversion cases[] = {
      {"length query fails", 0, ERROR_NO_UNICODE_TRANSLATION, 3, false,
       "NativeToUtf8 failed with code 1113"},
      {"length query negative", -1, ERROR_INVALID_PARAMETER, 3, false,
       "NativeToUtf8 failed with code 87"},
      {"conversion returns 0", 3, 0, 0, false,
       "NativeToUtf8 failed: WideCharToMultiByte returned 0"},
      {"conversion returns a negative count", 3, 0, -5, false,
       "NativeToUtf8 failed: WideCharToMultiByte returned -5"},
      {"conversion claims more than the length", 3, 0, 4, false,
       "NativeToUtf8 failed: WideCharToMultiByte returned 4"},
      {"conversion overwrites the terminator", 3, 0, 3, true,
       "NativeToUtf8 failed: WideCharToMultiByte returned 3"},
      {"conversion agrees", 3, 0, 3, false, nullptr},
      {"conversion gives fewer bytes", 3, 0, 2, false, nullptr},
  };
  for (const ScriptedConversion& c : cases) {
    SCOPED_TRACE(c.name);
    g_script = &c;
    // Null means the system's function was in place, so this also checks that the previous pass
    // restored it.
    EXPECT_EQ(internal::SetWideToMultiByteForTesting(&ScriptedWideToMultiByte),
              nullptr);
    std::string error = kUntouched;
    const std::string output = NativeToUtf8(std::wstring(L"abc"), &error);
    EXPECT_EQ(internal::SetWideToMultiByteForTesting(nullptr),
              &ScriptedWideToMultiByte);
    if (c.expected_error != nullptr) {
      EXPECT_EQ(output, "");
      EXPECT_EQ(error, c.expected_error);
    } else {
      // The hook fills all 3 bytes whatever count it returns, so a count of 2 must give "aa": the
      // output is cut to the count, not left at the measured length.
      EXPECT_EQ(output, std::string(static_cast<size_t>(c.count), 'a'));
      EXPECT_EQ(error, kUntouched);
    }
  }
  // The pointer refers to an element of the local array and would dangle once the test returns.
  g_script = nullptr;
  // The system's conversion is back.
  EXPECT_EQ(NativeToUtf8(std::wstring(L"caf\u00E9")), "caf\xC3\xA9");
}
#endif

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
