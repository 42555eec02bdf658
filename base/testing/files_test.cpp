#include "base/testing/files.h"

#if defined(_WIN32)
#include <windows.h>
#else
#include <sys/stat.h>
#endif

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>

namespace quillet {
namespace testing {
namespace {

using ::testing::ElementsAre;

// "é", "日" and U+1F600, which the ANSI code page cannot all hold.
constexpr char kNonAsciiName[] = "caf\xC3\xA9-\xE6\x97\xA5-\xF0\x9F\x98\x80";

#if defined(_WIN32)
constexpr char kSeparator[] = "\\";
#else
constexpr char kSeparator[] = "/";
#endif

// Takes the write permission away from a file, as a read-only attribute
// does on Windows.
bool MakeReadOnly(const std::filesystem::path& file) {
#if defined(_WIN32)
  return SetFileAttributesW(file.c_str(), FILE_ATTRIBUTE_READONLY) != 0;
#else
  return chmod(file.c_str(), 0444) == 0;
#endif
}

TEST(TestFiles, Utf8PathsReachTheSystemAsTheirCharacters) {
  const ScopedTempDir temp;
  const std::filesystem::path file =
      temp.path() / PathFromUtf8(std::string(kNonAsciiName) + ".txt");
  EXPECT_EQ(PathToUtf8(file),
            PathToUtf8(temp.path()) + kSeparator + kNonAsciiName + ".txt");
  ASSERT_TRUE(WriteFileBytes(file, "x"));
  // The system lists the name it was given, read back as UTF-16.
  EXPECT_THAT(ListFolder(temp.path()),
              ElementsAre(std::string(kNonAsciiName) + ".txt"));
#if defined(_WIN32)
  EXPECT_EQ(file.filename().wstring(), L"caf\u00E9-\u65E5-\U0001F600.txt");
#else
  EXPECT_EQ(file.filename().native(), std::string(kNonAsciiName) + ".txt");
#endif
}

TEST(TestFiles, BytesRoundTripAndFailuresAreValues) {
  const ScopedTempDir temp;
  const std::filesystem::path file = temp.path() / "bytes.bin";
  std::string bytes(200000, '\0');
  for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<char>(i);
  ASSERT_TRUE(WriteFileBytes(file, bytes));
  EXPECT_EQ(ReadFileBytes(file), bytes);
  // A second write replaces the file, it does not append or keep a tail.
  ASSERT_TRUE(WriteFileBytes(file, "ab"));
  EXPECT_EQ(ReadFileBytes(file), "ab");
  ASSERT_TRUE(WriteFileBytes(file, ""));
  EXPECT_EQ(ReadFileBytes(file), "");

  EXPECT_EQ(ReadFileBytes(temp.path() / "missing"), std::nullopt);
  EXPECT_FALSE(WriteFileBytes(temp.path() / "missing" / "file", "x"));
  EXPECT_FALSE(PathExists(temp.path() / "missing"));
}

TEST(TestFiles, ATemporaryFolderIsNewAndGoesWithAllItHolds) {
  std::filesystem::path kept;
  {
    const ScopedTempDir first;
    const ScopedTempDir second;
    EXPECT_NE(first.path(), second.path());
    EXPECT_TRUE(IsDirectory(first.path()));
    EXPECT_TRUE(ListFolder(first.path()).empty());
    kept = first.path();
    ASSERT_TRUE(MakeFolder(kept / "nested"));
    const std::filesystem::path read_only = kept / "nested" / "read-only";
    ASSERT_TRUE(WriteFileBytes(read_only, "x"));
    ASSERT_TRUE(MakeReadOnly(read_only));
  }
  EXPECT_FALSE(PathExists(kept));
  RemovePath(kept);  // quiet when nothing is there
}

}  // namespace
}  // namespace testing
}  // namespace quillet
