/*
 * Exercises HeartbeatStorage on real files: how an app key becomes a path, what a write followed
 * by a read gives back, and what happens with damaged files, failed writes, competing writers and
 * links. Tests on the fixture get a key and a folder of their own; the others set up the same
 * pieces locally. Log output goes through a Logger into a RecordingLogger, so a test can compare
 * the exact messages, or show that none came. The heartbeat folder does not exist until a storage
 * or MakeFilePath creates it, so a test that plants files first has to make the folder itself.
 * Bytes reach the reader from the storage's own writer, from the generated flatbuffers code, from
 * flatc fixtures and from hand-made strings.
 */
#include "heartbeat/heartbeat_storage.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "base/file_util.h"
#include "flatbuffers/flatbuffers.h"
#include "heartbeat/flatc_fixtures.h"
#include "heartbeat/heartbeat_file.h"
#include "heartbeat/heartbeat_file_generated.h"
#include "heartbeat/testing/temp_heartbeat_folder.h"

namespace firebase {
namespace heartbeat {
namespace {

using quillet::testing::ListFolder;
using quillet::testing::PathExists;
using quillet::testing::PathFromUtf8;
using quillet::testing::ReadFileBytes;
using quillet::testing::RecordingLogger;
using quillet::testing::RemovePath;
using quillet::testing::TempHeartbeatFolder;
using quillet::testing::WriteFileBytes;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

// Builds a record in one expression, so that expected values can stand inside case tables. A
// braced list may name agents in any order: the map sorts them, and comparison does not see the
// order in which they were given.
StoredHeartbeats Record(
    std::string last_logged_date,
    std::map<std::string, std::vector<std::string>> dates_by_agent) {
  StoredHeartbeats record;
  record.last_logged_date = std::move(last_logged_date);
  record.dates_by_agent = std::move(dates_by_agent);
  return record;
}

// The explicit size matters: flatbuffers contain zero bytes, and a string built from the pointer
// alone would end at the first of them.
std::string Bytes(const unsigned char* data, size_t size) {
  return std::string(reinterpret_cast<const char*>(data), size);
}

// Each test works on the file of its own app key in a heartbeat folder of
// its own.
class HeartbeatStorageTest : public ::testing::Test {
 protected:
  // Derives the key from the running test's name, so a file left in a listing or a message can be
  // traced to its test. The leading dot is one of the characters that the storage removes: the
  // file for test T is named "heartbeats-storage-T".
  void SetUp() override {
    key_ = std::string(".storage-") +
           ::testing::UnitTest::GetInstance()->current_test_info()->name();
    // Worked out without the storage's help; FirstUseCreatesAnEmptyFileThatReadsAsEmpty checks
    // that the storage arrives at the same path.
    path_ = folder_.FileUtf8(key_);
  }

  // The heartbeat file with `suffix` added to its name, for the file
  // functions.
  std::filesystem::path File(const char* suffix = "") const {
    // The suffix is appended to the UTF-8 text before conversion, so it extends the file name and
    // does not add a path component.
    return PathFromUtf8(path_ + suffix);
  }
  // The temporary file that a write makes beside it.
  std::filesystem::path TemporaryFile() const {
    // Drops the key's leading dot, as the storage does, and puts a dot where the heartbeat file
    // has its hyphen: "heartbeats.storage-T" beside "heartbeats-storage-T". The name is spelled
    // out here, so it must change together with internal::TemporaryPathFor; otherwise the checks
    // that no temporary file remains would look at a name nobody uses and pass regardless.
    return PathFromUtf8(folder_.utf8() + "/heartbeats." + key_.substr(1));
  }
  // For tests that put something in the folder before a storage made it.
  void MakeHeartbeatFolder() {
    // A failed ASSERT returns from this helper only, not from the calling test, which goes on and
    // fails at its next file operation.
    ASSERT_TRUE(quillet::testing::MakeFolder(PathFromUtf8(folder_.utf8())));
  }

  // Writes `bytes` as the heartbeat file and reads it with a storage made
  // for the first call.
  StoredHeartbeats ReadBytes(const std::string& bytes) {
    // The storage must exist before the bytes are written, because its constructor creates the
    // folder. Later calls reuse it, so loops over hundreds of damaged files do not construct one
    // each time.
    if (!reader_) {
      reader_ =
          std::make_unique<HeartbeatStorage>(key_, folder_.utf8(), logger_);
    }
    // EXPECT and not ASSERT: googletest's ASSERT macros return without a value, which does not
    // compile in a function that returns a record.
    EXPECT_TRUE(WriteFileBytes(File(), bytes));
    // Starts from a record with content, so a Read that returned true without filling it, or that
    // merged into it, would show up as the "stale" agent in the result.
    StoredHeartbeats record = Record("2000-01-01", {{"stale", {"x"}}});
    EXPECT_TRUE(reader_->Read(&record));
    return record;
  }

  // Declaration order is significant. logger_ takes the address of recorder_, and reader_ keeps a
  // reference to logger_; members are destroyed in reverse, so the storage goes first and the
  // recorder outlives the logger that points to it.
  TempHeartbeatFolder folder_;
  RecordingLogger recorder_;
  Logger logger_{&recorder_, LogLevel::Verbose};
  std::string key_;
  std::string path_;  // the heartbeat file, UTF-8 as the storage logs it
  std::unique_ptr<HeartbeatStorage> reader_;
};

// Covers the first start of an app: the constructor creates the folder and a file of zero bytes.
// Such a file is too short to be a flatbuffer, yet Read succeeds, replaces the caller's old
// content with a default record and logs nothing.
TEST_F(HeartbeatStorageTest, FirstUseCreatesAnEmptyFileThatReadsAsEmpty) {
  HeartbeatStorage storage(key_, folder_.utf8(), logger_);
  EXPECT_EQ(storage.path(), quillet::testing::WidePath(path_));
  // ReadFileBytes gives an optional, so a missing file would not compare equal to the empty
  // string; this proves that the file exists as well as that it is empty.
  EXPECT_EQ(ReadFileBytes(File()), std::string());

  StoredHeartbeats record = Record("2026-01-01", {{"a", {"2026-01-01"}}});
  EXPECT_TRUE(storage.Read(&record));
  EXPECT_EQ(record, StoredHeartbeats());
  EXPECT_THAT(recorder_.messages(), IsEmpty());
}

// The planted bytes are not a valid record, which shows that the constructor neither truncates nor
// repairs what it finds.
TEST_F(HeartbeatStorageTest, ConstructionLeavesAnExistingFileUntouched) {
  MakeHeartbeatFolder();
  ASSERT_TRUE(WriteFileBytes(File(), "existing bytes"));
  HeartbeatStorage storage(key_, folder_.utf8(), logger_);
  EXPECT_EQ(ReadFileBytes(File()), "existing bytes");
}

// Pins the file names, since a change to them would leave existing records unread under the old
// name. "app:1/x.main" loses the colon, the slash and the dot and becomes "app1xmain"; in
// "a/../../b" the dots and slashes go too, so the key cannot lead out of the folder. Spaces,
// brackets, underscores, hyphens and non-ASCII bytes stay.
TEST(HeartbeatStoragePath, SanitisesTheKeyIntoOneFileOfTheHeartbeatFolder) {
  const TempHeartbeatFolder heartbeat_folder;
  const std::string& folder = heartbeat_folder.utf8();
  const struct {
    const char* name;
    std::string key;
    std::string file;
  } cases[] = {
      {"separators and dots", "app:1/x.main", "heartbeats-app1xmain"},
      {"default app", ".__FIRAPP_DEFAULT", "heartbeats-__FIRAPP_DEFAULT"},
      {"only removable", "/\\?%*:|\"<>.,;=", "heartbeats-"},
      {"backslash climb", "..\\..\\x", "heartbeats-x"},
      {"slash climb", "a/../../b", "heartbeats-ab"},
      {"kept characters", ". [a]_b c-d", "heartbeats- [a]_b c-d"},
      {"non-ASCII", ".caf\xC3\xA9 \xF0\x9F\x98\x80",
       "heartbeats-caf\xC3\xA9 \xF0\x9F\x98\x80"},
  };
  RecordingLogger recorder;
  Logger logger(&recorder, LogLevel::Verbose);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(HeartbeatStorage::MakeFilePath(c.key, folder, logger),
              quillet::testing::WidePath(folder + "/" + c.file));
  }
  EXPECT_THAT(recorder.messages(), IsEmpty());
}

// Four ways to break UTF-8: a byte that it does not use, an overlong form, an encoded surrogate
// and a sequence cut short. The sanitiser passes such bytes through, so it is the conversion of
// the joined path that refuses them. The result is an empty path with no message; a message comes
// only later, when a storage is made with that path.
TEST(HeartbeatStoragePath, RefusesAKeyThatIsNotValidUtf8) {
  const TempHeartbeatFolder folder;
  RecordingLogger recorder;
  Logger logger(&recorder, LogLevel::Verbose);
  for (const char* key :
       {".a\xFF", ".\xC0\xAF", ".\xED\xA0\x80", ".\xE6\x97"}) {
    SCOPED_TRACE(key);
    EXPECT_EQ(HeartbeatStorage::MakeFilePath(key, folder.utf8(), logger), L"");
  }
  EXPECT_THAT(recorder.messages(), IsEmpty());
}

// TempHeartbeatFolder only names the folder and does not create it, which the first assertion
// confirms; that leaves the name free for a plain file. MakeFilePath then logs the reason itself
// and returns an empty path.
TEST(HeartbeatStoragePath, LogsTheFolderErrorWhenTheFolderIsAFile) {
  const TempHeartbeatFolder heartbeat_folder;
  const std::string& folder = heartbeat_folder.utf8();
  ASSERT_FALSE(PathExists(PathFromUtf8(folder)));
  ASSERT_TRUE(
      WriteFileBytes(PathFromUtf8(folder), "a file where the folder belongs"));

  RecordingLogger recorder;
  Logger logger(&recorder, LogLevel::Verbose);
  EXPECT_EQ(HeartbeatStorage::MakeFilePath(".x", folder, logger), L"");
  EXPECT_THAT(recorder.messages(),
              ElementsAre("ERROR: Could not create directory " + folder +
                          ": non-directory already exists"));
}

// Makes a storage whose path is empty because its key is not valid UTF-8. The constructor, Read
// and Write each fail with one message of their own, and Read leaves the caller's record as it
// was.
TEST(HeartbeatStorageFailures, AStorageWithoutAPathFailsEveryOperationCleanly) {
  const TempHeartbeatFolder folder;
  RecordingLogger recorder;
  Logger logger(&recorder, LogLevel::Verbose);
  // Listed before the storage is made: a file name derived from an empty path would be relative
  // and end up in the working folder, where the second listing would reveal it.
  const std::vector<std::string> working_folder_before = ListFolder(".");
  HeartbeatStorage storage(".bad\xFF", folder.utf8(), logger);
  EXPECT_EQ(storage.path(), L"");
  StoredHeartbeats record = Record("2026-01-01", {});
  EXPECT_FALSE(storage.Read(&record));
  EXPECT_EQ(record.last_logged_date, "2026-01-01");
  EXPECT_FALSE(storage.Write(record));
  EXPECT_THAT(recorder.messages(),
              ElementsAre("ERROR: Unable to open ''.",
                          "ERROR: Unable to open '' for reading.",
                          "ERROR: Unable to open '' for writing."));
  // Nothing was created in the working folder in place of the file.
  EXPECT_EQ(ListFolder("."), working_folder_before);
}

// Here the path can be formed, unlike with a malformed key, but the file system refuses it:
// "heartbeats-" and 300 letters make a name of 311 characters. The messages therefore carry the
// full path, and construction still yields an object that can be called.
TEST(HeartbeatStorageFailures, AKeyTooLongForAFileNameIsLoggedNotFatal) {
  const TempHeartbeatFolder folder;
  RecordingLogger recorder;
  Logger logger(&recorder, LogLevel::Verbose);
  const std::string key = "." + std::string(300, 'k');
  const std::string path = folder.FileUtf8(key);
  HeartbeatStorage storage(key, folder.utf8(), logger);
  StoredHeartbeats record;
  EXPECT_FALSE(storage.Read(&record));
  EXPECT_FALSE(storage.Write(record));
  EXPECT_THAT(recorder.messages(),
              ElementsAre("ERROR: Unable to open '" + path + "'.",
                          "ERROR: Unable to open '" + path + "' for reading.",
                          "ERROR: Unable to open '" + path + "' for writing."));
}

// The longest name of ASCII characters (so of as many UTF-16 units) that
// the file system takes for a file in `folder_utf8`, found by trying
// lengths up to `upper`.
size_t LongestFileName(const std::string& folder_utf8, size_t upper) {
  // Binary search between a length known to work, at first zero, and one known or assumed to fail,
  // at first upper + 1. With a limit of 255 and an upper of 1024 the probes are 512, 256, 128,
  // 192, 224, 240, 248, 252, 254 and 255. The gap is at least 2 inside the loop, so no probe has
  // an empty name. If nothing is refused the result is upper itself, which the caller takes as "no
  // limit found".
  size_t taken = 0;
  size_t refused = upper + 1;
  while (refused - taken > 1) {
    const size_t length = taken + (refused - taken) / 2;
    const std::filesystem::path probe =
        PathFromUtf8(folder_utf8 + "/" + std::string(length, 'n'));
    // The probe really creates the file and removes it again, so the folder must already exist and
    // is left as it was found.
    if (WriteFileBytes(probe, "")) {
      RemovePath(probe);
      taken = length;
    } else {
      refused = length;
    }
  }
  return taken;
}

// A write needs a temporary file beside the heartbeat file. If its name were even one character
// longer, an app whose file name just fits could create its file but not update it; this test
// would then fail at Write.
TEST(HeartbeatStorageReplace, AFileNameAtTheLengthLimitIsRewritten) {
  const TempHeartbeatFolder folder;
  ASSERT_TRUE(quillet::testing::MakeFolder(PathFromUtf8(folder.utf8())));
  constexpr size_t kUpper = 1024;
  // Measured in the very folder that the storage will use, since a limit on the whole path would
  // depend on the folder's length.
  const size_t longest = LongestFileName(folder.utf8(), kUpper);
  const std::string prefix = "heartbeats-";
  ASSERT_GT(longest, prefix.size());
  ASSERT_LT(longest, kUpper) << "no limit to the length of a file name";

  RecordingLogger recorder;
  Logger logger(&recorder, LogLevel::Verbose);
  // Fills the name up to the limit exactly: the dot is removed, and with a limit of 255 the 11
  // characters of the prefix leave room for 244 letters.
  const std::string key = "." + std::string(longest - prefix.size(), 'k');
  HeartbeatStorage storage(key, folder.utf8(), logger);
  const StoredHeartbeats record =
      Record("2026-03-09", {{"a/1", {"2026-03-09"}}});
  EXPECT_TRUE(storage.Write(record));
  StoredHeartbeats read;
  EXPECT_TRUE(storage.Read(&read));
  EXPECT_EQ(read, record);
  EXPECT_THAT(recorder.messages(), IsEmpty());
  // The heartbeat file alone remains: neither a probe nor a temporary file.
  EXPECT_THAT(ListFolder(PathFromUtf8(folder.utf8())),
              ElementsAre(prefix + key.substr(1)));
}

// The temporary file is as long as the file it replaces, and no key, even
// one made to look like it, has it as its heartbeat file.
TEST(HeartbeatStorageReplace, TheTemporaryFileIsAsLongAndNoAppsFile) {
  const TempHeartbeatFolder folder;
  RecordingLogger recorder;
  Logger logger(&recorder, LogLevel::Verbose);
  // Different keys may share a file: ".x" and "x" both give "heartbeats-x", and ".x.tmp" and
  // ".xtmp" both give "heartbeats-xtmp". The check needs only the set of possible names.
  std::vector<std::wstring> files;
  for (const char* key : {".x", "x", ".heartbeats.x", ".heartbeats-x", ".x.tmp",
                          ".xtmp", ". x-y", "."}) {
    files.push_back(HeartbeatStorage::MakeFilePath(key, folder.utf8(), logger));
  }
  // Compares each temporary path with the files of all the keys, not just its own. A sanitised
  // name begins with "heartbeats-" and contains no dot, so "heartbeats.x" cannot be any app's
  // file.
  for (const std::wstring& file : files) {
    SCOPED_TRACE(quillet::testing::PathToUtf8(file));
    const std::wstring temporary = internal::TemporaryPathFor(file);
    EXPECT_EQ(temporary.size(), file.size());
    EXPECT_THAT(files, ::testing::Not(::testing::Contains(temporary)));
  }
  EXPECT_EQ(internal::TemporaryPathFor(files[0]),
            quillet::testing::WidePath(folder.utf8() + "/heartbeats.x"));
  EXPECT_THAT(recorder.messages(), IsEmpty());
}

// Separate written and read records, because a round trip may change one thing: an agent without
// dates is not stored and does not come back. Texts are not checked for sense, so a date that is
// no date, an empty agent name and embedded zero bytes all survive. The length 10 in the last
// agent keeps the text behind its zero byte.
TEST_F(HeartbeatStorageTest, RecordsSurviveAWriteAndARead) {
  const struct {
    const char* name;
    StoredHeartbeats written;
    StoredHeartbeats read;
  } cases[] = {
      {"default", StoredHeartbeats(), StoredHeartbeats()},
      {"agents b and a",
       Record("2026-03-09",
              {{"b/2", {"2026-03-08", "2026-03-09"}}, {"a/1", {"2026-03-01"}}}),
       Record("2026-03-09", {{"a/1", {"2026-03-01"}},
                             {"b/2", {"2026-03-08", "2026-03-09"}}})},
      {"agent without dates",
       Record("2026-03-09", {{"a/1", {"2026-03-09"}}, {"empty/1", {}}}),
       Record("2026-03-09", {{"a/1", {"2026-03-09"}}})},
      {"odd texts",
       Record("not a date", {{"", {"x"}},
                             {"caf\xC3\xA9 \xF0\x9F\x98\x80", {"", "y"}},
                             {std::string("nul\0inside", 10), {"z"}}}),
       Record("not a date", {{"", {"x"}},
                             {"caf\xC3\xA9 \xF0\x9F\x98\x80", {"", "y"}},
                             {std::string("nul\0inside", 10), {"z"}}})},
  };
  // One storage serves all cases, so each write also has to replace the previous, differently
  // sized file completely.
  HeartbeatStorage storage(key_, folder_.utf8(), logger_);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_TRUE(storage.Write(c.written));
    StoredHeartbeats read = Record("stale", {{"stale", {"stale"}}});
    ASSERT_TRUE(storage.Read(&read));
    EXPECT_EQ(read, c.read);
  }
  EXPECT_THAT(recorder_.messages(), IsEmpty());
}

// The format allows several tables for one agent. "z/1" appears first and third, and its dates are
// joined in file order into one list of three; "a/1" in between does not disturb them.
TEST_F(HeartbeatStorageTest, ReadsTablesOfOneAgentAsOneEntryInFileOrder) {
  // Built here with the generated code, as another writer might lay it out.
  flatbuffers::FlatBufferBuilder builder;
  // Flatbuffers cannot nest construction: strings and vectors have to be finished before the table
  // that refers to them begins. Passing them as arguments ensures that, as arguments are evaluated
  // before the call.
  std::vector<flatbuffers::Offset<fbs::AgentDates>> tables;
  tables.push_back(fbs::CreateAgentDates(
      builder, builder.CreateString("z/1"),
      builder.CreateVectorOfStrings({"2026-01-01", "2026-01-02"})));
  tables.push_back(
      fbs::CreateAgentDates(builder, builder.CreateString("a/1"),
                            builder.CreateVectorOfStrings({"2026-01-03"})));
  tables.push_back(
      fbs::CreateAgentDates(builder, builder.CreateString("z/1"),
                            builder.CreateVectorOfStrings({"2026-01-04"})));
  // Leaves out the dates argument, so the field is absent from the table and the accessor yields
  // null. The reader has to cope with that and adds no entry for the agent.
  tables.push_back(
      fbs::CreateAgentDates(builder, builder.CreateString("none/1")));
  builder.Finish(fbs::CreateHeartbeatFile(builder,
                                          builder.CreateString("2026-01-04"),
                                          builder.CreateVector(tables)));

  EXPECT_EQ(ReadBytes(Bytes(builder.GetBufferPointer(), builder.GetSize())),
            Record("2026-01-04",
                   {{"a/1", {"2026-01-03"}},
                    {"z/1", {"2026-01-01", "2026-01-02", "2026-01-04"}}}));
}

// Buffers made by flatc may be laid out differently from those of BuildBuffer, so these cases
// catch a reader that relies on the storage's own layout. Absent fields count as valid and read as
// defaults; they are not treated as damage.
TEST_F(HeartbeatStorageTest, ReadsFilesThatFlatcBuiltFromJson) {
  const struct {
    const char* name;
    std::string bytes;
    StoredHeartbeats record;
  } cases[] = {
      {"two tables for one agent",
       Bytes(testdata::flatc_two_tables_one_agent,
             sizeof(testdata::flatc_two_tables_one_agent)),
       Record("2026-03-09",
              {{"fire-cpp/13.5.0",
                {"2026-03-01", "2026-03-02", "2026-03-08", "2026-03-09"}},
               {"flutter-fire-core/4.7.0", {"2026-03-05"}}})},
      {"agents without dates, absent fields",
       Bytes(testdata::flatc_agent_without_dates,
             sizeof(testdata::flatc_agent_without_dates)),
       Record("", {{"", {"2026-01-01"}}, {"one-date/1", {"2025-12-31"}}})},
      {"no fields at all",
       Bytes(testdata::flatc_no_fields, sizeof(testdata::flatc_no_fields)),
       StoredHeartbeats()},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(ReadBytes(c.bytes), c.record);
  }
  EXPECT_THAT(recorder_.messages(), IsEmpty());
}

// Writes the records that testdata/written_*.json describe. Under ctest,
// QUILLET_FLATC_CHECK_DIR names the folder (relative to the working folder)
// where the files are left for the heartbeat_flatc_decode test, which
// decodes them with flatc on the build machine.
TEST_F(HeartbeatStorageTest, WritesFilesForTheFlatcCheck) {
  const struct {
    const char* name;
    StoredHeartbeats record;
  } cases[] = {
      {"written_full",
       Record("2026-03-09", {{"a/1", {"2026-03-08", "2026-03-09"}},
                             {"b/2 caf\xC3\xA9", {"2026-02-01"}},
                             {"", {"2026-01-02"}},
                             {"c/3", {}}})},
      {"written_default", StoredHeartbeats()},
  };
  // Null when the test is run outside ctest; the records are then still written and read back as
  // bytes, but no copies are left.
  const char* check_dir = std::getenv("QUILLET_FLATC_CHECK_DIR");
  if (check_dir != nullptr) {
    ASSERT_TRUE(quillet::testing::MakeFolder(PathFromUtf8(check_dir)));
  }
  HeartbeatStorage storage(key_, folder_.utf8(), logger_);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_TRUE(storage.Write(c.record));
    const auto bytes = ReadFileBytes(File());
    ASSERT_TRUE(bytes.has_value());
    if (check_dir != nullptr) {
      // Named after the case, for example "written_full.bin", so the decoding test can pair each
      // file with its JSON description.
      ASSERT_TRUE(WriteFileBytes(
          PathFromUtf8(std::string(check_dir) + "/" + c.name + ".bin"),
          *bytes));
    }
  }
}

// Read has to return true with an empty record for all of these and log nothing, because the next
// Write is meant to replace such a file. A false here would instead mean that the old record might
// still be intact.
TEST_F(HeartbeatStorageTest, DamagedOrForeignFilesReadAsEmpty) {
  HeartbeatStorage writer(key_, folder_.utf8(), logger_);
  ASSERT_TRUE(writer.Write(Record("2026-03-09", {{"a/1", {"2026-03-09"}}})));
  const std::string good = *ReadFileBytes(File());

  // The strings with zero bytes are given with their lengths, or they would end early. A
  // flatbuffer starts with the offset of its root table, so the 16-byte cases aim that offset at
  // itself, at position 240 beyond the end, and at a value with the top bit set. The byte put in
  // front of a good file shifts its content, so that the offset no longer fits.
  std::vector<std::pair<std::string, std::string>> cases = {
      {"empty", ""},
      {"1 byte", std::string("\x04", 1)},
      {"2 bytes", std::string("\x04\x00", 2)},
      {"3 bytes", std::string("\x04\x00\x00", 3)},
      {"4 bytes", std::string("\x04\x00\x00\x00", 4)},
      {"root offset zero", std::string(16, '\0')},
      {"root offset outside",
       std::string("\xF0\x00\x00\x00", 4) + std::string(12, '\0')},
      {"root offset negative",
       std::string("\x00\x00\x00\x80", 4) + std::string(12, '\0')},
      {"text", "this is not a heartbeat file at all"},
      {"padded by one byte at the front", std::string(1, '\0') + good},
  };
  // The builder lays out the first string it makes, last_logged_date, at the
  // end of the buffer; only the alignment padding behind its terminator can
  // be cut without damage.
  const size_t string_size = 4 + std::string("2026-03-09").size() + 1;
  // A string takes 4 bytes of length, its characters and a terminator: 4 + 10 + 1 = 15 here, so
  // one byte of padding brings it to 16. The outer remainder gives 0, not 4, for a size that is
  // already aligned.
  const size_t padding = (4 - string_size % 4) % 4;
  const size_t intact_from = good.size() - padding;
  // Tries each shorter length up to the last that loses a byte of real data. With one byte of
  // padding that is two bytes less than the whole file.
  for (size_t length = 0; length < intact_from; ++length) {
    cases.emplace_back("truncated to " + std::to_string(length),
                       good.substr(0, length));
  }
  for (const auto& c : cases) {
    SCOPED_TRACE(c.first);
    EXPECT_EQ(ReadBytes(c.second), StoredHeartbeats());
  }
  EXPECT_THAT(recorder_.messages(), IsEmpty());
  // The other side of the boundary: with only padding cut off, the record must still be read. This
  // keeps the calculation above honest, since a padding value that is too large would fail here.
  for (size_t length = intact_from; length < good.size(); ++length) {
    EXPECT_EQ(ReadBytes(good.substr(0, length)).last_logged_date, "2026-03-09");
  }
}

// Damages a two-agent file one byte at a time. The result is not compared, as some changes leave a
// valid buffer: flipping the lowest bit of the last "9" in a date turns it into "8", which no
// structural check can notice. What is required is that Read returns true, logs nothing and does
// not crash.
TEST_F(HeartbeatStorageTest, NoSingleDamagedByteCrashesTheReader) {
  HeartbeatStorage writer(key_, folder_.utf8(), logger_);
  const StoredHeartbeats record = Record(
      "2026-03-09", {{"a/1", {"2026-03-08", "2026-03-09"}}, {"b/2", {"x"}}});
  ASSERT_TRUE(writer.Write(record));
  const std::string good = *ReadFileBytes(File());
  for (size_t i = 0; i < good.size(); ++i) {
    // Flips the lowest bit, the highest bit and all bits, which gives small shifts as well as huge
    // or negative offsets and lengths.
    for (unsigned char flip : {0x01, 0x80, 0xFF}) {
      std::string bytes = good;
      bytes[i] = static_cast<char>(bytes[i] ^ flip);
      SCOPED_TRACE("byte " + std::to_string(i) + " flipped by " +
                   std::to_string(flip));
      // Either a record the verifier accepted or the empty record.
      ReadBytes(bytes);
    }
  }
  EXPECT_THAT(recorder_.messages(), IsEmpty());
}

// Uses the number itself rather than kMaxFileSize, so a change of the limit in either direction
// fails the test. At the limit the file is read and, being no flatbuffer, gives an empty record
// with true; one byte more gives false, a message and an untouched record.
TEST_F(HeartbeatStorageTest, ReadsUpTo512000BytesAndRefusesMore) {
  HeartbeatStorage storage(key_, folder_.utf8(), logger_);
  ASSERT_TRUE(WriteFileBytes(File(), std::string(512000, 'x')));
  StoredHeartbeats record = Record("kept", {});
  EXPECT_TRUE(storage.Read(&record));
  EXPECT_EQ(record, StoredHeartbeats());
  EXPECT_THAT(recorder_.messages(), IsEmpty());

  ASSERT_TRUE(WriteFileBytes(File(), std::string(512001, 'x')));
  record = Record("kept", {});
  EXPECT_FALSE(storage.Read(&record));
  EXPECT_EQ(record.last_logged_date, "kept");
  EXPECT_THAT(recorder_.messages(),
              ElementsAre("ERROR: '" + path_ + "' is too large to read."));
  // Refusing to read must not shorten or replace the file.
  EXPECT_EQ(ReadFileBytes(File())->size(), 512001u);
}

TEST_F(HeartbeatStorageTest, AMissingFileIsAReadFailure) {
  HeartbeatStorage storage(key_, folder_.utf8(), logger_);
  // Removed only after the storage is made, as the constructor would create the file again. Read
  // does not create it, and reports false so that the caller does not mistake a missing file for
  // an empty record.
  RemovePath(File());
  StoredHeartbeats record = Record("kept", {});
  EXPECT_FALSE(storage.Read(&record));
  EXPECT_EQ(record.last_logged_date, "kept");
  EXPECT_THAT(recorder_.messages(), ElementsAre("ERROR: Unable to open '" +
                                                path_ + "' for reading."));
}

TEST_F(HeartbeatStorageTest, AWriteThatFailsPartWayKeepsTheOldFile) {
  HeartbeatStorage storage(key_, folder_.utf8(), logger_);
  const StoredHeartbeats old_record =
      Record("2026-03-08", {{"a/1", {"2026-03-08"}}});
  ASSERT_TRUE(storage.Write(old_record));
  const std::string old_bytes = *ReadFileBytes(File());

  // As a full disk would: half of the bytes reach the file, then an error.
  storage.SetFileWriterForTesting(
      [](quillet::WritableFile& file, const uint8_t* data, size_t size) {
        // The result is ignored because the function reports failure in any case; the half that
        // was written is what the storage has to clean up.
        quillet::WriteToFile(file, data, size / 2);
        return false;
      });
  EXPECT_FALSE(storage.Write(
      Record("2026-03-09", {{"a/1", {"2026-03-08", "2026-03-09"}}})));
  EXPECT_THAT(recorder_.messages(),
              ElementsAre("ERROR: Unable to write '" + path_ + "'."));
  // Holds because the bytes go to the temporary file and the move happens only after a complete
  // write. The temporary file is deleted on failure, too.
  EXPECT_EQ(ReadFileBytes(File()), old_bytes);
  EXPECT_FALSE(PathExists(TemporaryFile()));
  StoredHeartbeats read;
  ASSERT_TRUE(storage.Read(&read));
  EXPECT_EQ(read, old_record);
}

TEST_F(HeartbeatStorageTest,
       AWriteThatCannotReplaceTheFileLeavesNothingBehind) {
  // A folder in the file's place: the new file cannot be moved over it.
  MakeHeartbeatFolder();
  // The folder blocks two steps: the constructor cannot open it as a file, and the finished
  // temporary file cannot be moved over it. The second message lacks "for reading" or "for
  // writing" because the temporary file did open; "Unable to write" stands for a failure after
  // that point.
  ASSERT_TRUE(quillet::testing::MakeFolder(File()));
  HeartbeatStorage storage(key_, folder_.utf8(), logger_);
  EXPECT_FALSE(storage.Write(Record("2026-03-09", {{"a/1", {"2026-03-09"}}})));
  EXPECT_THAT(recorder_.messages(),
              ElementsAre("ERROR: Unable to open '" + path_ + "'.",
                          "ERROR: Unable to write '" + path_ + "'."));
  EXPECT_TRUE(quillet::testing::IsDirectory(File()));
  EXPECT_FALSE(PathExists(TemporaryFile()));
}

TEST_F(HeartbeatStorageTest, ASecondWriterAtTheSameMomentFailsCleanly) {
  // As another process of the same app would: it writes while this storage
  // is between creating its new file and moving it into place.
  HeartbeatStorage first(key_, folder_.utf8(), logger_);
  // Same key and folder, hence the same temporary file name, which is what makes the two writers
  // collide.
  HeartbeatStorage second(key_, folder_.utf8(), logger_);
  const StoredHeartbeats first_record =
      Record("2026-03-09", {{"first/1", {"2026-03-09"}}});
  // Starts as true, so the later EXPECT_FALSE also fails if the replaced writer is never called.
  bool second_written = true;
  first.SetFileWriterForTesting(
      [&](quillet::WritableFile& file, const uint8_t* data, size_t size) {
        // Runs while the first storage holds the temporary file open, so the second cannot open it
        // and gives up without touching it. The first then writes its bytes as usual and its
        // record wins.
        second_written =
            second.Write(Record("2026-03-10", {{"second/1", {"2026-03-10"}}}));
        return quillet::WriteToFile(file, data, size);
      });
  ASSERT_TRUE(first.Write(first_record));
  EXPECT_FALSE(second_written);
  EXPECT_THAT(recorder_.messages(), ElementsAre("ERROR: Unable to open '" +
                                                path_ + "' for writing."));
  StoredHeartbeats read;
  ASSERT_TRUE(first.Read(&read));
  EXPECT_EQ(read, first_record);
  EXPECT_FALSE(PathExists(TemporaryFile()));
}

// Counterpart of the competing writer: the same file name is in the way, but nobody holds it open.
// A process that ended during a write must not block later writes for good.
TEST_F(HeartbeatStorageTest, AWriteTakesOverATemporaryFileLeftBehind) {
  HeartbeatStorage storage(key_, folder_.utf8(), logger_);
  ASSERT_TRUE(WriteFileBytes(TemporaryFile(), "left by a process that ended"));
  const StoredHeartbeats record =
      Record("2026-03-09", {{"a/1", {"2026-03-09"}}});
  ASSERT_TRUE(storage.Write(record));
  EXPECT_FALSE(PathExists(TemporaryFile()));
  StoredHeartbeats read;
  ASSERT_TRUE(storage.Read(&read));
  EXPECT_EQ(read, record);
}

// A temporary file left behind that is longer than the new record: the
// replaced file holds the record alone, no stale tail of the old bytes.
TEST_F(HeartbeatStorageTest, ATemporaryFileLeftBehindLeavesNoTail) {
  HeartbeatStorage storage(key_, folder_.utf8(), logger_);
  const StoredHeartbeats record =
      Record("2026-03-09", {{"a/1", {"2026-03-09"}}});
  ASSERT_TRUE(storage.Write(record));
  const std::string record_bytes = *ReadFileBytes(File());

  // Longer than the new file whatever its size, so writing over the old bytes without truncating
  // them would leave a tail.
  const std::string left_behind(4 * record_bytes.size() + 100, '\xEE');
  ASSERT_TRUE(WriteFileBytes(TemporaryFile(), left_behind));
  // Writes the same record a second time, so the bytes of the first write serve as the expected
  // content.
  ASSERT_TRUE(storage.Write(record));
  EXPECT_EQ(ReadFileBytes(File())->size(), record_bytes.size());
  EXPECT_EQ(ReadFileBytes(File()), record_bytes);
  EXPECT_FALSE(PathExists(TemporaryFile()));
  StoredHeartbeats read;
  ASSERT_TRUE(storage.Read(&read));
  EXPECT_EQ(read, record);
  EXPECT_THAT(recorder_.messages(), IsEmpty());
}

// Links that someone who may write to the heartbeat folder left there
// never get a file of theirs created, changed or removed: a link at the
// heartbeat file's name is left as it is when the storage is made (one that
// leads nowhere does not open, and is logged so) and replaced as itself by
// a write; one at the temporary file's name is replaced too. The heartbeat
// itself is still written. On Wine the symbolic links are Unix ones, which
// it shows as plain files.
TEST_F(HeartbeatStorageTest, LinksInTheFolderAreNeverWrittenThrough) {
  MakeHeartbeatFolder();
  const quillet::testing::ScopedTempDir elsewhere;
  const std::filesystem::path precious = elsewhere.path() / "precious";
  const std::filesystem::path absent = elsewhere.path() / "absent";
  using MakeLink = bool (*)(const std::filesystem::path& target,
                            const std::filesystem::path& link);
  // The kinds differ in what could go wrong. Through a hard link or a symbolic link to "precious",
  // truncating or writing would destroy that file's content; through a link to nothing, opening
  // with creation would bring "absent" into being outside the folder.
  const struct {
    const char* name;
    MakeLink make;
    std::filesystem::path target;
    bool opens;  // whether the link at the file's name opens
  } links[] = {
      {"hard link",
       [](const std::filesystem::path& target,
          const std::filesystem::path& link) {
         std::error_code error;
         std::filesystem::create_hard_link(target, link, error);
         return !error;
       },
       precious, true},
      {"symbolic link", &quillet::testing::MakeSymbolicLink, precious, true},
      {"symbolic link to nothing", &quillet::testing::MakeSymbolicLink, absent,
       false},
  };
  const StoredHeartbeats record =
      Record("2026-03-09", {{"a/1", {"2026-03-09"}}});
  for (const auto& link : links) {
    SCOPED_TRACE(link.name);
    // Clears what the previous round left, a plain file by then; in the first round there is
    // nothing to remove, and the call has to succeed all the same.
    ASSERT_TRUE(quillet::testing::RemoveSymbolicLink(File()));
    ASSERT_TRUE(quillet::testing::RemoveSymbolicLink(TemporaryFile()));
    ASSERT_TRUE(WriteFileBytes(precious, "precious bytes"));
    recorder_.Clear();

    // Placed before the storage is made, so that the constructor is the first to meet the link.
    ASSERT_TRUE(link.make(link.target, File()));
    HeartbeatStorage storage(key_, folder_.utf8(), logger_);
    if (link.opens) {
      EXPECT_THAT(recorder_.messages(), IsEmpty());
    } else {
      EXPECT_THAT(recorder_.messages(),
                  ElementsAre("ERROR: Unable to open '" + path_ + "'."));
    }
    EXPECT_EQ(ReadFileBytes(precious), "precious bytes");
    EXPECT_FALSE(PathExists(absent));
    // Moving the new file into place replaces the directory entry, not the data behind it, so the
    // link disappears and its target keeps its bytes.
    EXPECT_TRUE(storage.Write(record));
    EXPECT_EQ(ReadFileBytes(precious), "precious bytes");
    EXPECT_FALSE(PathExists(absent));

    // Second half of the round: the heartbeat file is now a plain one and the link sits at the
    // temporary name, the one that a write opens for its bytes. The link has to be removed before
    // that file is created.
    ASSERT_TRUE(link.make(link.target, TemporaryFile()));
    EXPECT_TRUE(storage.Write(record));
    EXPECT_EQ(ReadFileBytes(precious), "precious bytes");
    EXPECT_FALSE(PathExists(absent));
    EXPECT_FALSE(PathExists(TemporaryFile()));
    StoredHeartbeats read;
    ASSERT_TRUE(storage.Read(&read));
    EXPECT_EQ(read, record);
  }
  ASSERT_TRUE(quillet::testing::RemoveSymbolicLink(File()));
}

}  // namespace
}  // namespace heartbeat
}  // namespace firebase
