#include "heartbeat/heartbeat_controller.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#if defined(_WIN32)
#include <windows.h>
#endif

#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "base/semaphore.h"
#if defined(_WIN32)
#include "base/file_calls_windows.h"
#endif
#include "heartbeat/testing/temp_heartbeat_folder.h"

namespace firebase {
namespace heartbeat {
namespace {

using quillet::testing::PathFromUtf8;
using quillet::testing::ReadFileBytes;
using quillet::testing::RecordingLogger;
using quillet::testing::TempHeartbeatFolder;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

constexpr uint32_t kWaitMs = 10000;

// Today is whatever the test says it is.
class FakeDateProvider : public DateProvider {
 public:
  std::string GetDate() const override {
    std::lock_guard<std::mutex> lock(mutex_);
    return date_;
  }
  void set_date(const std::string& date) {
    std::lock_guard<std::mutex> lock(mutex_);
    date_ = date;
  }

 private:
  mutable std::mutex mutex_;
  std::string date_;
};

// The user agent is whatever the test says it is; the job reads it on the
// worker thread.
class FakeUserAgent {
 public:
  std::string Get() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return agent_;
  }
  void Set(const std::string& agent) {
    std::lock_guard<std::mutex> lock(mutex_);
    agent_ = agent;
  }

 private:
  mutable std::mutex mutex_;
  std::string agent_ = "heartbeat-test/1";
};

// "2026-01-01" plus `days` (at most 27 per month keeps the arithmetic easy).
std::string Day(int index) {
  char date[16];
  std::snprintf(date, sizeof(date), "2026-%02d-%02d", 1 + index / 27,
                1 + index % 27);
  return date;
}

std::vector<std::string> Days(int first, int count) {
  std::vector<std::string> days;
  for (int i = first; i < first + count; ++i) days.push_back(Day(i));
  return days;
}

class HeartbeatControllerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    key_ = std::string(".controller-") +
           ::testing::UnitTest::GetInstance()->current_test_info()->name();
    path_ = folder_.FileUtf8(key_);
    controller_ = std::make_unique<HeartbeatController>(
        key_, folder_.utf8(), logger_, date_provider_,
        [this] { return user_agent_.Get(); });
    storage_ =
        std::make_unique<HeartbeatStorage>(key_, folder_.utf8(), logger_);
  }
  void TearDown() override { controller_.reset(); }

  // The heartbeat file, for the file functions.
  std::filesystem::path File() const { return PathFromUtf8(path_); }

  // Logs a heartbeat on `date` and waits until the job has run.
  void RunJob(const std::string& date) {
    date_provider_.set_date(date);
    controller_->LogHeartbeat();
    WaitForJobs();
  }
  // Requests of one due tick run in id order, and later requests are due no
  // earlier: this one runs after every job queued before it.
  void WaitForJobs() {
    Semaphore done(0);
    controller_->scheduler().Schedule([&done] { done.Post(); });
    ASSERT_TRUE(done.TimedWait(kWaitMs));
  }

  StoredHeartbeats Stored() {
    StoredHeartbeats heartbeats;
    EXPECT_TRUE(storage_->Read(&heartbeats));
    return heartbeats;
  }
  void Store(const StoredHeartbeats& heartbeats) {
    ASSERT_TRUE(storage_->Write(heartbeats));
  }

  // Outlives the controller, whose worker writes into it.
  TempHeartbeatFolder folder_;
  RecordingLogger recorder_;
  Logger logger_{&recorder_, LogLevel::Verbose};
  FakeDateProvider date_provider_;
  FakeUserAgent user_agent_;
  std::string key_;
  std::string path_;  // the heartbeat file, UTF-8 as the storage logs it
  std::unique_ptr<HeartbeatController> controller_;
  std::unique_ptr<HeartbeatStorage> storage_;
};

TEST_F(HeartbeatControllerTest, FirstRunRecordsTodayUnderTheUserAgent) {
  EXPECT_EQ(ReadFileBytes(File()), std::string());  // made by the constructor
  RunJob("2026-03-09");
  StoredHeartbeats expected;
  expected.last_logged_date = "2026-03-09";
  expected.dates_by_agent[user_agent_.Get()] = {"2026-03-09"};
  EXPECT_EQ(Stored(), expected);
  EXPECT_THAT(recorder_.messages(), IsEmpty());
}

TEST_F(HeartbeatControllerTest, WritesNothingWhenTodayOrLaterIsOnRecord) {
  for (const char* last_logged : {"2026-03-09", "2026-03-10", "2027-01-01"}) {
    SCOPED_TRACE(last_logged);
    StoredHeartbeats stored;
    stored.last_logged_date = last_logged;
    stored.dates_by_agent["another agent"] = {"2026-03-01"};
    Store(stored);
    const auto bytes = ReadFileBytes(File());
    RunJob("2026-03-09");
    EXPECT_EQ(ReadFileBytes(File()), bytes);
  }
}

TEST_F(HeartbeatControllerTest, LogsOncePerDayAcrossDays) {
  RunJob("2026-03-08");
  RunJob("2026-03-08");
  RunJob("2026-03-09");
  RunJob("2026-03-09");
  EXPECT_THAT(Stored().dates_by_agent[user_agent_.Get()],
              ElementsAre("2026-03-08", "2026-03-09"));
  EXPECT_EQ(Stored().last_logged_date, "2026-03-09");
}

TEST_F(HeartbeatControllerTest, KeepsThirtyDatesPerAgentDroppingOnlyTheOldest) {
  const std::string agent = user_agent_.Get();
  const struct {
    const char* name;
    int stored_count;
    int kept_count;
  } cases[] = {
      {"29 and today", 29, 30},
      {"30 and today", 30, 30},
      {"40 and today", 40, 40},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    StoredHeartbeats stored;
    stored.dates_by_agent[agent] = Days(0, c.stored_count);
    stored.dates_by_agent["other agent"] = Days(0, 35);
    stored.last_logged_date = Day(c.stored_count - 1);
    Store(stored);
    const std::string today = Day(c.stored_count);
    RunJob(today);

    const StoredHeartbeats after = Stored();
    EXPECT_EQ(after.last_logged_date, today);
    EXPECT_EQ(after.dates_by_agent.at(agent),
              Days(c.stored_count + 1 - c.kept_count, c.kept_count));
    EXPECT_EQ(after.dates_by_agent.at("other agent"), Days(0, 35));
  }
}

TEST_F(HeartbeatControllerTest, AChangedUserAgentGetsItsOwnEntry) {
  const std::string first_agent = user_agent_.Get();
  RunJob("2026-03-08");
  user_agent_.Set("heartbeat-test-changed/2");
  const std::string second_agent = user_agent_.Get();
  ASSERT_NE(first_agent, second_agent);
  RunJob("2026-03-09");

  StoredHeartbeats expected;
  expected.last_logged_date = "2026-03-09";
  expected.dates_by_agent[first_agent] = {"2026-03-08"};
  expected.dates_by_agent[second_agent] = {"2026-03-09"};
  EXPECT_EQ(Stored(), expected);
}

TEST_F(HeartbeatControllerTest, TakesTheUserAgentWhenTheJobRuns) {
  // The worker is held up while the job is queued and the agent changes.
  Semaphore release(0);
  controller_->scheduler().Schedule([&release] { release.TimedWait(kWaitMs); });
  date_provider_.set_date("2026-03-09");
  controller_->LogHeartbeat();
  user_agent_.Set("heartbeat-test-late/3");
  const std::string agent_when_run = user_agent_.Get();
  release.Post();
  WaitForJobs();
  EXPECT_THAT(Stored().dates_by_agent[agent_when_run],
              ElementsAre("2026-03-09"));
  EXPECT_EQ(Stored().dates_by_agent.size(), 1u);
}

TEST_F(HeartbeatControllerTest, AFailedReadWritesNothing) {
  ASSERT_TRUE(
      quillet::testing::WriteFileBytes(File(), std::string(512001, 'x')));
  RunJob("2026-03-09");
  EXPECT_EQ(ReadFileBytes(File())->size(), 512001u);
  EXPECT_THAT(recorder_.messages(),
              ElementsAre("ERROR: '" + path_ + "' is too large to read."));
}

TEST_F(HeartbeatControllerTest, ADamagedFileIsReplacedByTodaysRecord) {
  ASSERT_TRUE(quillet::testing::WriteFileBytes(File(), "damaged"));
  RunJob("2026-03-09");
  StoredHeartbeats expected;
  expected.last_logged_date = "2026-03-09";
  expected.dates_by_agent[user_agent_.Get()] = {"2026-03-09"};
  EXPECT_EQ(Stored(), expected);
}

TEST_F(HeartbeatControllerTest, WritesNothingWithoutADate) {
  RunJob("");
  EXPECT_EQ(ReadFileBytes(File()), std::string());
}

#if defined(_WIN32)
// The Windows file calls of the heartbeat's path, each failing in turn:
// the N-th of those a clean run makes (creating, reading, writing,
// flushing, renaming) fails once, with the error a full disk, a failing
// device or a denied access gives, through the file unit's seam.
class FailingFileCalls {
 public:
  // Fails call `fail_at` (1 is the first; 0: none) from now on, counting
  // afresh; the calls made are recorded by name.
  static void Install(int fail_at) {
    calls_ = 0;
    fail_at_ = fail_at;
    {
      std::lock_guard<std::mutex> lock(mutex_);
      names_.clear();
    }
    quillet::internal::WindowsFileCalls calls =
        quillet::internal::SystemFileCalls();
    calls.create_file = &CreateFile;
    calls.read_file = &Read;
    calls.write_file = &Write;
    calls.flush_file_buffers = &Flush;
    calls.set_file_information = &SetInformation;
    quillet::internal::SetFileCallsForTesting(calls);
  }
  static void Remove() {
    quillet::internal::SetFileCallsForTesting(
        quillet::internal::SystemFileCalls());
  }
  static std::vector<std::string> names() {
    std::lock_guard<std::mutex> lock(mutex_);
    return names_;
  }

 private:
  // Counts a call; true (with the last error set) when it is to fail.
  static bool Fails(const char* name, DWORD error) {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      names_.push_back(name);
    }
    if (++calls_ != fail_at_) return false;
    SetLastError(error);
    return true;
  }
  static HANDLE WINAPI CreateFile(LPCWSTR path, DWORD access, DWORD share,
                                  LPSECURITY_ATTRIBUTES security,
                                  DWORD disposition, DWORD flags,
                                  HANDLE templ) {
    if (Fails("CreateFileW", ERROR_ACCESS_DENIED)) return INVALID_HANDLE_VALUE;
    return ::CreateFileW(path, access, share, security, disposition, flags,
                         templ);
  }
  static BOOL WINAPI Read(HANDLE file, LPVOID buffer, DWORD size, LPDWORD read,
                          LPOVERLAPPED overlapped) {
    if (Fails("ReadFile", ERROR_IO_DEVICE)) return FALSE;
    return ::ReadFile(file, buffer, size, read, overlapped);
  }
  static BOOL WINAPI Write(HANDLE file, LPCVOID buffer, DWORD size,
                           LPDWORD written, LPOVERLAPPED overlapped) {
    if (Fails("WriteFile", ERROR_DISK_FULL)) return FALSE;
    return ::WriteFile(file, buffer, size, written, overlapped);
  }
  static BOOL WINAPI Flush(HANDLE file) {
    if (Fails("FlushFileBuffers", ERROR_IO_DEVICE)) return FALSE;
    return ::FlushFileBuffers(file);
  }
  // Renames fail; marking a new file for deletion is left alone, as no
  // error of the system's own makes it fail on a handle opened for it.
  static BOOL WINAPI SetInformation(HANDLE file, FILE_INFO_BY_HANDLE_CLASS kind,
                                    LPVOID information, DWORD size) {
    if (kind == FileRenameInfo && Fails("rename", ERROR_IO_DEVICE)) {
      return FALSE;
    }
    return ::SetFileInformationByHandle(file, kind, information, size);
  }

  static inline std::atomic<int> calls_{0};
  static inline std::atomic<int> fail_at_{0};
  static inline std::mutex mutex_;
  static inline std::vector<std::string> names_;
};

TEST_F(HeartbeatControllerTest, EachWindowsFileCallFailsOnceInTurn) {
  controller_.reset();
  StoredHeartbeats old;
  old.last_logged_date = "2026-03-01";
  old.dates_by_agent["old-agent/1"] = {"2026-02-28", "2026-03-01"};
  Store(old);
  const std::string old_bytes = *ReadFileBytes(File());
  const std::string folder = folder_.utf8();
  auto old_agent_dates = [](const StoredHeartbeats& record) {
    const auto found = record.dates_by_agent.find("old-agent/1");
    return found == record.dates_by_agent.end() ? std::vector<std::string>()
                                                : found->second;
  };

  // A controller made and its job run with the calls of `fail_at` failing.
  auto run = [&](int fail_at) {
    FailingFileCalls::Install(fail_at);
    auto controller = std::make_unique<HeartbeatController>(
        key_, folder, logger_, date_provider_,
        [this] { return user_agent_.Get(); });
    date_provider_.set_date("2026-03-09");
    controller->LogHeartbeat();
    Semaphore done(0);
    controller->scheduler().Schedule([&done] { done.Post(); });
    EXPECT_TRUE(done.TimedWait(kWaitMs));
    controller.reset();
    FailingFileCalls::Remove();
  };
  run(0);
  const std::vector<std::string> calls = FailingFileCalls::names();
  ASSERT_THAT(calls,
              ::testing::IsSupersetOf({"CreateFileW", "ReadFile", "WriteFile",
                                       "FlushFileBuffers", "rename"}));
  for (size_t n = 1; n <= calls.size(); ++n) {
    SCOPED_TRACE(std::to_string(n) + " " + calls[n - 1]);
    ASSERT_TRUE(quillet::testing::WriteFileBytes(File(), old_bytes));
    recorder_.Clear();
    run(static_cast<int>(n));
    // The old bytes, or a complete record that keeps the old dates.
    const StoredHeartbeats after = Stored();
    if (ReadFileBytes(File()) != old_bytes) {
      EXPECT_EQ(after.last_logged_date, "2026-03-09");
      EXPECT_EQ(old_agent_dates(after), old_agent_dates(old));
    }
    EXPECT_THAT(quillet::testing::ListFolder(PathFromUtf8(folder)),
                ElementsAre(File().filename().string()));
    std::vector<std::string> messages = recorder_.messages();
    EXPECT_LE(messages.size(), 1u) << ::testing::PrintToString(messages);
    // A clean run afterwards records the day.
    run(0);
    EXPECT_EQ(Stored().last_logged_date, "2026-03-09");
    EXPECT_EQ(old_agent_dates(Stored()), old_agent_dates(old));
  }
}
#endif

TEST_F(HeartbeatControllerTest, RunsTheJobOffTheCallingThread) {
  std::thread::id job_thread;
  Semaphore ran(0);
  controller_->LogHeartbeat();
  controller_->scheduler().Schedule([&] {
    job_thread = std::this_thread::get_id();
    ran.Post();
  });
  ASSERT_TRUE(ran.TimedWait(kWaitMs));
  EXPECT_NE(job_thread, std::this_thread::get_id());
}

// Posts a semaphore when destroyed, so a test sees a capture go.
struct ReleaseSignal {
  explicit ReleaseSignal(Semaphore* released) : released(released) {}
  ~ReleaseSignal() { released->Post(); }
  Semaphore* released;
};

TEST_F(HeartbeatControllerTest, TeardownWaitsForTheJobBeforeItsUserAgentGoes) {
  Semaphore job_entered(0);
  Semaphore job_may_go_on(0);
  Semaphore source_released(0);
  date_provider_.set_date("2026-03-09");
  auto controller = std::make_unique<HeartbeatController>(
      key_ + "-teardown", folder_.utf8(), logger_, date_provider_,
      [signal = std::make_shared<ReleaseSignal>(&source_released),
       entered = &job_entered, may_go_on = &job_may_go_on] {
        entered->Post();
        may_go_on->TimedWait(kWaitMs);
        return std::string("teardown-agent/1");
      });
  controller->LogHeartbeat();
  ASSERT_TRUE(job_entered.TimedWait(kWaitMs));

  // While the job runs inside the user agent source, the controller goes on
  // another thread: it must wait for the job before releasing the source.
  std::thread destroyer([&controller] { controller.reset(); });
  EXPECT_FALSE(source_released.TimedWait(500))
      << "the user agent source went while the job was running it";
  job_may_go_on.Post();
  destroyer.join();
  EXPECT_TRUE(source_released.TryWait());
}

// Today's UTC date by another road than the provider's: the system's
// calendar time on Windows, natively the days since 1970 turned into a
// civil date.
std::string SystemDate() {
  char date[16];
#if defined(_WIN32)
  SYSTEMTIME now;
  GetSystemTime(&now);
  std::snprintf(date, sizeof(date), "%04u-%02u-%02u", now.wYear, now.wMonth,
                now.wDay);
#else
  const int64_t days = std::chrono::duration_cast<std::chrono::seconds>(
                           std::chrono::system_clock::now().time_since_epoch())
                           .count() /
                       86400;
  // Days to a proleptic Gregorian date, in eras of 400 years that start on
  // 1 March.
  const int64_t shifted = days + 719468;
  const int64_t era = shifted / 146097;
  const int64_t day_of_era = shifted - era * 146097;
  const int64_t year_of_era = (day_of_era - day_of_era / 1460 +
                               day_of_era / 36524 - day_of_era / 146096) /
                              365;
  const int64_t day_of_year =
      day_of_era - (365 * year_of_era + year_of_era / 4 - year_of_era / 100);
  const int64_t month_from_march = (5 * day_of_year + 2) / 153;
  const int64_t day = day_of_year - (153 * month_from_march + 2) / 5 + 1;
  const int64_t month =
      month_from_march < 10 ? month_from_march + 3 : month_from_march - 9;
  const int64_t year = year_of_era + era * 400 + (month <= 2 ? 1 : 0);
  std::snprintf(date, sizeof(date), "%04lld-%02lld-%02lld",
                static_cast<long long>(year), static_cast<long long>(month),
                static_cast<long long>(day));
#endif
  return std::string(date);
}

// The C runtime's local time zone for a scope, from a TZ value ("XXX-14"
// is 14 hours ahead of UTC, both in POSIX and in the Windows runtime).
class ScopedTimeZone {
 public:
  explicit ScopedTimeZone(const char* zone) {
    const char* old = std::getenv("TZ");
    if (old != nullptr) old_ = old;
    Set(zone);
  }
  ~ScopedTimeZone() { Set(old_ ? old_->c_str() : nullptr); }

  // Hours the local clock is ahead of UTC right now, 0 to 23.
  static int HoursAhead() {
    const std::time_t now = std::time(nullptr);
    std::tm utc = {};
    std::tm local = {};
#if defined(_WIN32)
    gmtime_s(&utc, &now);
    localtime_s(&local, &now);
#else
    gmtime_r(&now, &utc);
    localtime_r(&now, &local);
#endif
    return ((local.tm_hour - utc.tm_hour) % 24 + 24) % 24;
  }

 private:
  static void Set(const char* zone) {
#if defined(_WIN32)
    _putenv_s("TZ", zone != nullptr ? zone : "");
    _tzset();
#else
    if (zone != nullptr) {
      setenv("TZ", zone, 1);
    } else {
      unsetenv("TZ");
    }
    tzset();
#endif
  }

  std::optional<std::string> old_;
};

// The date is the UTC one wherever the machine is. At any hour, one of the
// zones 14 hours ahead and 12 hours behind is on another calendar day than
// UTC, so a local date fails here whenever the test runs.
TEST(DateProviderImpl, GivesTodaysUtcDateInAnyTimeZone) {
  const struct {
    const char* zone;
    int hours_ahead;
  } zones[] = {{"QTA-14", 14}, {"QTB+12", 12}, {"UTC0", 0}};
  for (const auto& z : zones) {
    SCOPED_TRACE(z.zone);
    ScopedTimeZone zone(z.zone);
    // The runtime took the zone; otherwise this test would prove nothing.
    ASSERT_EQ(ScopedTimeZone::HoursAhead(), z.hours_ahead);
    const std::string before = SystemDate();
    const std::string date = DateProviderImpl().GetDate();
    const std::string after = SystemDate();
    EXPECT_TRUE(date == before || date == after) << date;
  }
}

}  // namespace
}  // namespace heartbeat
}  // namespace firebase
