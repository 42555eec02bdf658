#include "base/file_util.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#if defined(_WIN32)
#include <windows.h>
#endif

#include <cstdint>
#include <filesystem>
#include <string>
#include <thread>

#include "base/platform_util.h"
#include "base/testing/files.h"
#if defined(_WIN32)
#include "base/win/unique_resource.h"
#endif

namespace quillet {
namespace {

using quillet::testing::IsDirectory;
using quillet::testing::ListFolder;
using quillet::testing::MakeFolder;
using quillet::testing::PathExists;
using quillet::testing::PathToUtf8;
using quillet::testing::ReadFileBytes;
using quillet::testing::ScopedSymbolicLink;
using quillet::testing::ScopedTempDir;
using quillet::testing::WriteFileBytes;
using ::testing::ElementsAre;

// The native path that the file unit takes for `path`.
std::wstring Native(const std::filesystem::path& path) {
  return firebase::Utf8ToNative(PathToUtf8(path));
}

// Bytes that a text-mode read would change: a CR LF pair, a Ctrl-Z (the end
// of a text file to the Windows C runtime) and a NUL.
const std::string kBinary =
    std::string("a\r\nb\x1A", 5) + std::string("c\0d", 3);

TEST(ReadWholeFile, ReadsUpToTheLimitAndReportsEachFailure) {
  const ScopedTempDir temp;
  const std::filesystem::path folder = temp.path() / "folder";
  ASSERT_TRUE(MakeFolder(folder));
  const std::filesystem::path at_limit = temp.path() / "at-limit";
  const std::filesystem::path over_limit = temp.path() / "over-limit";
  const std::filesystem::path empty = temp.path() / "empty";
  const std::filesystem::path binary = temp.path() / "binary";
  ASSERT_TRUE(WriteFileBytes(at_limit, std::string(100, 'x')));
  ASSERT_TRUE(WriteFileBytes(over_limit, std::string(101, 'x')));
  ASSERT_TRUE(WriteFileBytes(empty, ""));
  ASSERT_TRUE(WriteFileBytes(binary, kBinary));

  const struct {
    const char* name;
    std::wstring path;
    ReadFileStatus status;
    std::string contents;
  } cases[] = {
      {"at the limit", Native(at_limit), ReadFileStatus::kOk,
       std::string(100, 'x')},
      {"binary, unchanged", Native(binary), ReadFileStatus::kOk, kBinary},
      {"empty", Native(empty), ReadFileStatus::kOk, ""},
      {"one byte over the limit", Native(over_limit), ReadFileStatus::kTooLarge,
       ""},
      {"missing", Native(temp.path() / "missing"), ReadFileStatus::kCannotOpen,
       ""},
      {"a folder", Native(folder), ReadFileStatus::kCannotOpen, ""},
      {"no path", std::wstring(), ReadFileStatus::kCannotOpen, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    for (const FileSharing sharing :
         {FileSharing::kReadWrite, FileSharing::kReadWriteDelete}) {
      std::string contents = "stale";
      EXPECT_EQ(ReadWholeFile(c.path, 100, sharing, &contents), c.status);
      EXPECT_EQ(contents, c.contents);
    }
  }
}

#if defined(_WIN32)
// The share modes the two kinds of reader ask for, seen from a handle that
// another program holds open: the configuration reader lets others read and
// write, as _SH_DENYNO does, and the heartbeat reader lets them delete too.
TEST(ReadWholeFile, SharesTheFileAsAskedWithOthersWhoHoldItOpen) {
  const ScopedTempDir temp;
  const std::filesystem::path file = temp.path() / "shared";
  ASSERT_TRUE(WriteFileBytes(file, "bytes"));
  constexpr DWORD kAll = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;
  const struct {
    const char* name;
    DWORD access;  // of the other handle
    DWORD share;   // of the other handle
    ReadFileStatus read_write;
    ReadFileStatus read_write_delete;
  } cases[] = {
      {"a writer", GENERIC_WRITE, kAll, ReadFileStatus::kOk,
       ReadFileStatus::kOk},
      {"a writer that shares no deletion", GENERIC_WRITE,
       FILE_SHARE_READ | FILE_SHARE_WRITE, ReadFileStatus::kOk,
       ReadFileStatus::kOk},
      {"one that may delete it", DELETE, kAll, ReadFileStatus::kCannotOpen,
       ReadFileStatus::kOk},
      {"one that shares no reading", GENERIC_WRITE,
       FILE_SHARE_WRITE | FILE_SHARE_DELETE, ReadFileStatus::kCannotOpen,
       ReadFileStatus::kCannotOpen},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const quillet::win::UniqueFileHandle other(
        CreateFileW(file.c_str(), c.access, c.share, nullptr, OPEN_EXISTING,
                    FILE_ATTRIBUTE_NORMAL, nullptr));
    ASSERT_TRUE(other.is_valid()) << GetLastError();
    std::string contents;
    EXPECT_EQ(
        ReadWholeFile(Native(file), 100, FileSharing::kReadWrite, &contents),
        c.read_write);
    EXPECT_EQ(ReadWholeFile(Native(file), 100, FileSharing::kReadWriteDelete,
                            &contents),
              c.read_write_delete);
  }
}
#endif

TEST(TouchFile, CreatesAMissingFileAndLeavesAnExistingOneAlone) {
  const ScopedTempDir temp;
  const std::filesystem::path created = temp.path() / "created";
  const std::filesystem::path existing = temp.path() / "existing";
  ASSERT_TRUE(WriteFileBytes(existing, kBinary));

  EXPECT_TRUE(TouchFile(Native(created)));
  EXPECT_EQ(ReadFileBytes(created), "");
  EXPECT_TRUE(TouchFile(Native(existing)));
  EXPECT_EQ(ReadFileBytes(existing), kBinary);

  EXPECT_FALSE(TouchFile(Native(temp.path() / "missing" / "file")));
  EXPECT_FALSE(TouchFile(std::wstring()));
  EXPECT_THAT(ListFolder(temp.path()), ElementsAre("created", "existing"));
}

// A link that someone else left at the name: an existing name is left as it
// is, so nothing is ever created where a link leads.
TEST(TouchFile, NeverCreatesAFileWhereALinkLeads) {
  const ScopedTempDir temp;
  const ScopedTempDir elsewhere;
  const std::filesystem::path victim = elsewhere.path() / "victim";
  const std::filesystem::path absent = elsewhere.path() / "absent";
  ASSERT_TRUE(WriteFileBytes(victim, kBinary));
  const ScopedSymbolicLink to_file(victim, temp.path() / "to-file");
  const ScopedSymbolicLink to_nothing(absent, temp.path() / "to-nothing");
  ASSERT_TRUE(to_file.made());
  ASSERT_TRUE(to_nothing.made());

  // One to a file opens for appending, which changes nothing; one that
  // leads nowhere does not open.
  EXPECT_TRUE(TouchFile(Native(temp.path() / "to-file")));
  EXPECT_FALSE(TouchFile(Native(temp.path() / "to-nothing")));
  EXPECT_EQ(ReadFileBytes(victim), kBinary);
  EXPECT_FALSE(PathExists(absent));
  EXPECT_THAT(ListFolder(elsewhere.path()), ElementsAre("victim"));
}

// A file replaced through the temporary file "file.new" beside it.
class ReplaceFileContentsTest : public ::testing::Test {
 protected:
  ReplaceFileStatus Replace(const std::string& bytes,
                            const FileWriter& writer = &WriteToFile) {
    return ReplaceFileContents(Native(file_), Native(temporary_),
                               reinterpret_cast<const uint8_t*>(bytes.data()),
                               bytes.size(), writer);
  }

  ScopedTempDir temp_;
  std::filesystem::path file_ = temp_.path() / "file";
  std::filesystem::path temporary_ = temp_.path() / "file.new";
};

TEST_F(ReplaceFileContentsTest, EachWriteReplacesTheWholeFile) {
  for (const std::string& bytes :
       {std::string(5000, 'l'), kBinary, std::string("s"), std::string()}) {
    SCOPED_TRACE(bytes.size());
    ASSERT_EQ(Replace(bytes), ReplaceFileStatus::kOk);
    EXPECT_EQ(ReadFileBytes(file_), bytes);
    EXPECT_THAT(ListFolder(temp_.path()), ElementsAre("file"));
  }
}

// A temporary file that an ended process left behind, longer than the new
// contents, is emptied before it is written: no stale tail reaches the file.
TEST_F(ReplaceFileContentsTest, ALongerTemporaryFileLeftBehindLeavesNoTail) {
  ASSERT_TRUE(WriteFileBytes(file_, "old"));
  ASSERT_TRUE(WriteFileBytes(temporary_, std::string(64, 't')));
  ASSERT_EQ(Replace("new"), ReplaceFileStatus::kOk);
  EXPECT_EQ(ReadFileBytes(file_), "new");
  EXPECT_FALSE(PathExists(temporary_));
}

// Links that someone else left in the folder, at the temporary file's name
// or at the file's own: each is replaced as itself, and what it leads to
// is neither written, created nor removed.
TEST_F(ReplaceFileContentsTest, ReplacesLinksAndNeverWritesThroughThem) {
  const ScopedTempDir elsewhere;
  const std::filesystem::path victim = elsewhere.path() / "victim";
  const std::filesystem::path absent = elsewhere.path() / "absent";
  const struct {
    const char* name;
    std::filesystem::path link;
    std::filesystem::path target;
  } cases[] = {
      {"temporary name, to a file", temporary_, victim},
      {"temporary name, to nothing", temporary_, absent},
      {"file's name, to a file", file_, victim},
      {"file's name, to nothing", file_, absent},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_TRUE(quillet::testing::RemoveSymbolicLink(file_));
    ASSERT_TRUE(WriteFileBytes(victim, kBinary));
    const ScopedSymbolicLink link(c.target, c.link);
    ASSERT_TRUE(link.made());
    ASSERT_EQ(Replace("new"), ReplaceFileStatus::kOk);
    EXPECT_EQ(ReadFileBytes(file_), "new");
    EXPECT_EQ(ReadFileBytes(victim), kBinary);
    EXPECT_FALSE(PathExists(absent));
    EXPECT_THAT(ListFolder(temp_.path()), ElementsAre("file"));
  }
}

#if defined(_WIN32)
// Windows refuses to replace a file that another process holds open, even
// one that shares deletion: a reader polling the file (a virus scanner, an
// indexer, another instance) would cost the day's heartbeat. The
// replacement waits for the reader to let go.
TEST_F(ReplaceFileContentsTest, AReaderHoldingTheFileOpenOnlyDelaysIt) {
  ASSERT_TRUE(WriteFileBytes(file_, "old"));
  quillet::win::UniqueFileHandle reader(
      CreateFileW(file_.c_str(), GENERIC_READ,
                  FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                  nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
  ASSERT_TRUE(reader.is_valid());
  std::thread lets_go([&reader] {
    Sleep(200);
    reader.reset();
  });
  EXPECT_EQ(Replace("new"), ReplaceFileStatus::kOk);
  lets_go.join();
  EXPECT_EQ(ReadFileBytes(file_), "new");
  EXPECT_THAT(ListFolder(temp_.path()), ElementsAre("file"));
}
#endif

TEST_F(ReplaceFileContentsTest, AFailureKeepsTheOldFileAndRemovesTheNewOne) {
  ASSERT_TRUE(WriteFileBytes(file_, "old"));
  // As a full disk would: some bytes reach the file, then an error.
  const FileWriter fails_part_way = [](WritableFile& file, const uint8_t* data,
                                       size_t size) {
    WriteToFile(file, data, size / 2);
    return false;
  };
  EXPECT_EQ(Replace("new contents", fails_part_way),
            ReplaceFileStatus::kWriteFailed);
  EXPECT_EQ(ReadFileBytes(file_), "old");
  EXPECT_FALSE(PathExists(temporary_));

  // A folder in the file's place: the new file cannot be moved over it.
  const std::filesystem::path folder = temp_.path() / "folder";
  ASSERT_TRUE(MakeFolder(folder));
  const std::string bytes = "new";
  EXPECT_EQ(ReplaceFileContents(Native(folder), Native(temporary_),
                                reinterpret_cast<const uint8_t*>(bytes.data()),
                                bytes.size(), &WriteToFile),
            ReplaceFileStatus::kReplaceFailed);
  EXPECT_TRUE(IsDirectory(folder));
  EXPECT_FALSE(PathExists(temporary_));

  // No temporary file can be made in a missing folder.
  EXPECT_EQ(ReplaceFileContents(Native(file_),
                                Native(temp_.path() / "missing" / "file.new"),
                                reinterpret_cast<const uint8_t*>(bytes.data()),
                                bytes.size(), &WriteToFile),
            ReplaceFileStatus::kCannotCreate);
  EXPECT_EQ(ReadFileBytes(file_), "old");
  EXPECT_THAT(ListFolder(temp_.path()), ElementsAre("file", "folder"));
}

}  // namespace
}  // namespace quillet
