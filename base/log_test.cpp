#include "base/log.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdarg>
#include <string>
#include <vector>

#include "base/logger.h"
#include "base/testing/child_scenario.h"

namespace firebase {
namespace {

using quillet::testing::kLineEnd;
using quillet::testing::RegisterChildScenario;
using quillet::testing::RunChildScenario;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

// The digits repeat from 0 to 9, so a shorter result is the beginning of a longer one: Digits(600)
// cut by the formatting limit must equal Digits(510), which ends in 9. A cut one character early
// would end in 8.
std::string Digits(size_t count) {
  std::string text;
  for (size_t i = 0; i < count; ++i)
    text.push_back(static_cast<char>('0' + i % 10));
  return text;
}

// Hands `text` to the sink itself (LogMessageV would cut it at 510
// characters), as a warning.
void SinkDirectly(const char* format, ...) {
  va_list args;
  va_start(args, format);
  PlatformLogMessage(LogLevel::Warning, format, args);
  va_end(args);
}
void WriteDirectly(const std::string& text) {
  SinkDirectly("%s", text.c_str());
}

// Each scenario runs in a child process at the initial level.
const bool kScenarios[] = {
    RegisterChildScenario("warning", [] { LogWarning("word"); }),
    RegisterChildScenario("debug_dropped",
                          [] {
                            LogDebug("hidden %d", 1);
                            LogWarning("shown %d", 2);
                          }),
    RegisterChildScenario("long",
                          [] { LogWarning("%s", Digits(600).c_str()); }),
    RegisterChildScenario("percent_literal",
                          [] { LogError("%s", "100%d of %s"); }),
    RegisterChildScenario("app_logger_error",
                          [] {
                            Logger app_logger(&SystemLogger::Get(),
                                              LogLevel::Verbose);
                            app_logger.LogError("app %s failed", "x");
                            LogDebug("not %s", "shown");
                          }),
    RegisterChildScenario("at_the_level",
                          [] {
                            SetLogLevel(LogLevel::Warning);
                            LogWarning("at the level");
                            LogDebug("below it");
                            SetLogLevel(LogLevel::Error);
                            LogError("again at the level");
                            LogWarning("below it");
                          }),
    // Lines at the sink's buffer: one byte short of filling it, filling it
    // (prefix, message and line end), and one byte over.
    RegisterChildScenario("sink_boundaries",
                          [] {
                            for (size_t length : {1013, 1014, 1015}) {
                              WriteDirectly(Digits(length));
                            }
                          }),
    RegisterChildScenario("assert",
                          [] {
                            LogAssert("broken %d", 7);
                            LogWarning("after the assertion");
                          }),
};

// What one scenario must produce: standard output as one text with its line ends, the debugger
// output as one string per message without them.
struct SinkCase {
  const char* scenario;
  std::string standard_output;
  std::vector<std::string> debug_strings;
};

TEST(Log, WritesPrefixedMessagesToStandardAndDebuggerOutput) {
  const SinkCase cases[] = {
      {"warning", std::string("WARNING: word") + kLineEnd, {"WARNING: word"}},
      {"debug_dropped",
       std::string("WARNING: shown 2") + kLineEnd,
       {"WARNING: shown 2"}},
      {"long",
       "WARNING: " + Digits(510) + kLineEnd,
       {"WARNING: " + Digits(510)}},
      {"percent_literal",
       std::string("ERROR: 100%d of %s") + kLineEnd,
       {"ERROR: 100%d of %s"}},
      {"at_the_level",
       std::string("WARNING: at the level") + kLineEnd +
           "ERROR: again at the level" + kLineEnd,
       {"WARNING: at the level", "ERROR: again at the level"}},
      {"app_logger_error",
       std::string("ERROR: app x failed") + kLineEnd,
       {"ERROR: app x failed"}},
  };
  for (const SinkCase& c : cases) {
    SCOPED_TRACE(c.scenario);
    quillet::testing::ChildOutput out = RunChildScenario(c.scenario);
    // A child that did not start ends the whole test, since its other results would mean nothing.
    ASSERT_TRUE(out.started);
    EXPECT_EQ(out.exit_code, 0u);
    EXPECT_EQ(out.standard_output, c.standard_output);
    if (quillet::testing::kDebugStringsObserved) {
      EXPECT_EQ(out.debug_strings, c.debug_strings);
    }
  }
}

// A line that fills the sink's buffer exactly, and one byte less and more,
// arrives whole with its line end; the debugger output keeps what fits its
// own buffer (the message gets 1023 bytes less the prefix, its terminator
// included: 1022 bytes of text in all). Natively, AddressSanitizer watches
// the buffer's edge.
TEST(Log, LinesAtTheSinksBufferArriveWhole) {
  quillet::testing::ChildOutput out = RunChildScenario("sink_boundaries");
  ASSERT_TRUE(out.started);
  EXPECT_EQ(out.exit_code, 0u);
  std::string expected;
  std::vector<std::string> debug_strings;
  for (size_t length : {1013, 1014, 1015}) {
    expected += "WARNING: " + Digits(length) + kLineEnd;
    debug_strings.push_back(("WARNING: " + Digits(length)).substr(0, 1022));
  }
  EXPECT_EQ(out.standard_output, expected);
  if (quillet::testing::kDebugStringsObserved) {
    EXPECT_EQ(out.debug_strings, debug_strings);
  }
}

// What the sink hands to the C runtime, one entry per write.
std::vector<std::string>* g_writes = nullptr;
void RecordWrite(const char* bytes, size_t size) {
  g_writes->emplace_back(bytes, size);
}

// A log line reaches standard output in one write, so that another thread's
// or process's output never lands between its prefix and its message.
TEST(Log, EachLineIsOneWrite) {
  std::vector<std::string> writes;
  g_writes = &writes;
  const internal::LogLineWriter previous =
      internal::SetLogLineWriterForTesting(&RecordWrite);
  LogWarning("word");
  LogError("%s", Digits(600).c_str());
  for (size_t length : {1013, 1014, 1015, 4000}) WriteDirectly(Digits(length));
  internal::SetLogLineWriterForTesting(previous);
  g_writes = nullptr;
  std::vector<std::string> expected = {"WARNING: word\n",
                                       "ERROR: " + Digits(510) + "\n"};
  for (size_t length : {1013, 1014, 1015, 4000}) {
    expected.push_back("WARNING: " + Digits(length) + "\n");
  }
  EXPECT_EQ(writes, expected);
}

TEST(Log, AssertWritesBothDestinationsThenEndsTheProcess) {
  quillet::testing::ChildOutput out = RunChildScenario("assert");
  ASSERT_TRUE(out.started);
  // Only a nonzero code is required, because the value an abort yields depends on the platform.
  EXPECT_NE(out.exit_code, 0u);
  EXPECT_EQ(out.standard_output, std::string("ASSERT: broken 7") + kLineEnd);
  if (quillet::testing::kDebugStringsObserved) {
    EXPECT_THAT(out.debug_strings, ElementsAre("ASSERT: broken 7"));
  }
}

TEST(Log, AssertEndsTheProcessInADeathTest) {
  // The pattern is empty because a death test matches standard error, while the sink writes the
  // message to standard output.
  EXPECT_DEATH(LogAssert("fatal %s", "check"), "");
}

TEST(Log, LevelsAndPrefixes) {
  const struct {
    LogLevel level;
    const char* prefix;
  } rows[] = {
      {LogLevel::Verbose, "VERBOSE: "}, {LogLevel::Debug, "DEBUG: "},
      {LogLevel::Info, "INFO: "},       {LogLevel::Warning, "WARNING: "},
      {LogLevel::Error, "ERROR: "},     {LogLevel::Assert, "ASSERT: "},
  };
  for (const auto& row : rows) {
    EXPECT_STREQ(LogLevelPrefix(row.level), row.prefix);
  }
  // Holds because the scenarios that change the level do so in their own process.
  EXPECT_EQ(GetLogLevel(), LogLevel::Info);
  EXPECT_EQ(SystemLogger::Get().GetLogLevel(), LogLevel::Info);
}

// A logger that records what reaches it, to watch the per-app road.
class RecordingLogger : public LoggerBase {
 public:
  explicit RecordingLogger(LogLevel level) : level_(level) {}
  void SetLogLevel(LogLevel level) override { level_ = level; }
  LogLevel GetLogLevel() const override { return level_; }
  void WriteMessage(LogLevel level, const char* format,
                    va_list args) const override {
    // Text beyond 255 characters would be cut here, so messages in these tests must stay short.
    char text[256];
    vsnprintf(text, sizeof(text), format, args);
    messages.push_back(std::string(LogLevelPrefix(level)) + text);
  }
  // Mutable because WriteMessage is const in the interface yet has to record.
  mutable std::vector<std::string> messages;

 private:
  LogLevel level_;
};

TEST(Logger, ForwardsWhatPassesBothItsOwnAndItsParentsLevel) {
  RecordingLogger parent(LogLevel::Warning);
  Logger child(&parent, LogLevel::Verbose);
  // Error (4) passes the child's Verbose (0) and then the parent's Warning (3).
  child.LogError("e%d", 1);
  child.SetLogLevel(LogLevel::Assert);  // above Error: LogError is dropped
  child.LogError("e%d", 2);
  EXPECT_THAT(parent.messages, ElementsAre("ERROR: e1"));

  // A message exactly at both levels passes both.
  RecordingLogger error_parent(LogLevel::Error);
  Logger error_child(&error_parent, LogLevel::Error);
  error_child.LogError("at the level");
  EXPECT_THAT(error_parent.messages, ElementsAre("ERROR: at the level"));

  // Here the child lets Error (4) pass and its WriteMessage stops it at the parent's Assert (5).
  RecordingLogger strict_parent(LogLevel::Assert);
  Logger other(&strict_parent, LogLevel::Verbose);
  other.LogError("dropped by the parent");
  EXPECT_THAT(strict_parent.messages, IsEmpty());
}

}  // namespace
}  // namespace firebase
