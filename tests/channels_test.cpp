// The six firebase_core channels answered by the real Quillet.exe: one
// scripted run sends every message below in order; the replies, the log
// lines on standard output and the exit code are checked separately.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "base/testing/files.h"
#include "embedding/wrapper/testing/codec_test_util.h"
#include "firebase_core/core_firebase_options.h"
#include "firebase_core/testing/sample_options.h"
#include "tests/testing/channel_values.h"
#include "tests/testing/script_run.h"

namespace quillet {
namespace testing {
namespace {

using firebase_core_windows::CoreFirebaseOptions;
using flutter::EncodableList;
using flutter::EncodableValue;

// The one app the script creates. Its text is repeated in the log line that
// LogLinesReachStandardOutput looks for, so the two change together.
constexpr char kAppName[] = "e2e-channels";
// Sent with empty required options. The later initializeCore steps expect a list without it, which
// shows that the refusal created nothing.
constexpr char kRejectedAppName[] = "e2e-channels-rejected";
// Names that come with text that is not UTF-8, and must leave no trace.
constexpr char kNotUtf8AppName[] = "e2e-channels-not-utf8\xC3";
// This name is itself valid text; the bad bytes are in the options sent with it. It shares the
// prefix "e2e-channels-not-utf8" with the name above, so one search of the log covers both.
constexpr char kNotUtf8OptionsAppName[] = "e2e-channels-not-utf8-options";

// What the host reports back of SentOptions: the four required values, the
// database URL and the storage bucket; the tracking id is kept but not
// reported, the carried-only value is dropped.
CoreFirebaseOptions ReportedOptions() {
  // These values repeat what SentOptions sends. A change there has to be made here too, or the
  // replies no longer equal `created` and `one_app`.
  CoreFirebaseOptions options("AIzaE2eChannelsKey", "1:1000:windows:e2e",
                              "1000", "e2e-channels-project");
  options.set_database_url("https://e2e-channels.firebaseio.com");
  options.set_storage_bucket("e2e-channels.appspot.com");
  return options;
}

// Tells AnswersEveryMessage how to judge a reply. An error raised by a handler itself is listed
// under kReply, with HandlerError building the whole expected value; kPluginError is for replies
// whose message text is left open.
enum class Expect {
  kReply,        // the decoded reply equals `expected`
  kPluginError,  // (code `expected`, some message text, null)
  kNoReply,      // zero bytes: nothing handles the channel
};

// One message and the judgement of its reply. `name` only labels failures. `expected` is a whole
// reply for kReply, just the error code for kPluginError, and unused for kNoReply.
struct Step {
  std::string name;
  std::string channel;
  std::vector<uint8_t> message;
  Expect expect;
  EncodableValue expected;
};

// Builds the script afresh on each call. It is called twice, once to send the messages and once to
// check the replies, which are paired by index; so it must give the same steps in the same order
// each time. The steps also share one running process: an app created by an early step is still
// there for the later ones.
std::vector<Step> Steps() {
  const EncodableValue null;
  const EncodableValue app(kAppName);
  const EncodableValue sent = OptionsValue(SentOptions());
  // Expected from both the first and the second initializeApp for the same name: the second must
  // answer with the options already held, not with those it was sent.
  const EncodableValue created =
      Success(ResponseValue(kAppName, ReportedOptions()));
  const EncodableValue one_app = Success(EncodableValue(
      EncodableList{ResponseValue(kAppName, ReportedOptions())}));
  // Differs from SentOptions in the four required values, so a reply that had taken up these
  // options could not equal `created`.
  const CoreFirebaseOptions other("AIzaOtherKey", "1:2000:windows:other",
                                  "2000", "other-project");
  const CoreFirebaseOptions no_options("", "", "", "");
  // A copy of the good options with one field spoiled, so the refusal can only come from the
  // storage bucket. The bytes ED A0 80 have the shape of a three-byte sequence but decode to
  // U+D800, a surrogate, which UTF-8 does not allow.
  CoreFirebaseOptions not_utf8_options = SentOptions();
  not_utf8_options.set_storage_bucket("bucket-\xED\xA0\x80");  // surrogate
  // Makes a list value from braces. `list({})` is an encoded empty list, which still has bytes,
  // whereas a bare `{}` in a step's message field is a message of zero bytes; the delete steps
  // expect a different error for each.
  auto list = [](std::initializer_list<EncodableValue> values) {
    return EncodableValue(EncodableList(values));
  };

  // Order matters. The first step needs a process without apps, creation precedes the repeat that
  // must be refused new options, and the last step looks for traces of everything before it. Steps
  // that cause log lines matter as well: LogLinesReachStandardOutput expects exactly one
  // occurrence of its texts, so another repeated creation of the same app would break it. Texts
  // such as "bad variant access", "invalid vector subscript" and "Bad any_cast" are those of the
  // exceptions in Microsoft's C++ library, so these expectations depend on the library the program
  // is built with.
  return {
      // The answers of the plugin.
      {"initializeCore before any app",
       kInitializeCoreChannel,
       {},
       Expect::kReply,
       Success(EncodableValue(EncodableList{}))},
      {"initializeApp creates the app", kInitializeAppChannel,
       Encode(list({app, sent})), Expect::kReply, created},
      {"initializeApp again keeps the first options", kInitializeAppChannel,
       Encode(list({app, OptionsValue(other)})), Expect::kReply, created},
      {"initializeApp without required options", kInitializeAppChannel,
       Encode(
           list({EncodableValue(kRejectedAppName), OptionsValue(no_options)})),
       Expect::kPluginError, EncodableValue("missing-options")},
      {"initializeCore lists the one app", kInitializeCoreChannel, Encode(null),
       Expect::kReply, one_app},
      {"initializeCore takes any message", kInitializeCoreChannel,
       Encode(EncodableValue("not a list")), Expect::kReply, one_app},
      {"optionsFromResource without a configuration file",
       kOptionsFromResourceChannel,
       {},
       Expect::kPluginError,
       EncodableValue("no-options-resource")},
      {"setAutomaticDataCollectionEnabled", kSetDataCollectionChannel,
       Encode(list({app, EncodableValue(true)})), Expect::kReply,
       Success(null)},
      {"setAutomaticResourceManagementEnabled", kSetResourceManagementChannel,
       Encode(list({app, EncodableValue(false)})), Expect::kReply,
       Success(null)},
      {"delete", kDeleteChannel, Encode(list({app})), Expect::kReply,
       Success(null)},
      {"delete of an unknown app", kDeleteChannel,
       Encode(list({EncodableValue("e2e-no-such-app")})), Expect::kReply,
       Success(null)},

      // The handlers' own errors.
      {"initializeApp with a message that is not a list", kInitializeAppChannel,
       Encode(EncodableValue("not a list")), Expect::kReply,
       HandlerError("bad variant access")},
      {"initializeApp with an empty list", kInitializeAppChannel,
       Encode(list({})), Expect::kReply,
       HandlerError("invalid vector subscript")},
      {"initializeApp with a null app name", kInitializeAppChannel,
       Encode(list({null, sent})), Expect::kReply,
       HandlerError("app_name_arg unexpectedly null.")},
      {"initializeApp with a number for the app name", kInitializeAppChannel,
       Encode(list({EncodableValue(5), sent})), Expect::kReply,
       HandlerError("bad variant access")},
      {"initializeApp without options", kInitializeAppChannel,
       Encode(list({EncodableValue("e2e-x")})), Expect::kReply,
       HandlerError("invalid vector subscript")},
      {"initializeApp with null options", kInitializeAppChannel,
       Encode(list({EncodableValue("e2e-x"), null})), Expect::kReply,
       HandlerError("initialize_app_request_arg unexpectedly null.")},
      {"initializeApp with a number for options", kInitializeAppChannel,
       Encode(list({EncodableValue("e2e-x"), EncodableValue(5)})),
       Expect::kReply, HandlerError("bad variant access")},
      {"initializeApp with a response record for options",
       kInitializeAppChannel,
       Encode(list({EncodableValue("e2e-x"),
                    ResponseValue("e2e-x", ReportedOptions())})),
       Expect::kReply, HandlerError("Bad any_cast")},
      {"initializeApp with an app name that is not UTF-8",
       kInitializeAppChannel,
       Encode(list({EncodableValue(kNotUtf8AppName), sent})), Expect::kReply,
       HandlerError("app_name_arg is not valid UTF-8.")},
      {"initializeApp with an option that is not UTF-8", kInitializeAppChannel,
       Encode(list({EncodableValue(kNotUtf8OptionsAppName),
                    OptionsValue(not_utf8_options)})),
       Expect::kReply,
       HandlerError("initialize_app_request_arg is not valid UTF-8.")},
      {"setAutomaticDataCollectionEnabled with a null app name",
       kSetDataCollectionChannel, Encode(list({null, EncodableValue(true)})),
       Expect::kReply, HandlerError("app_name_arg unexpectedly null.")},
      {"setAutomaticDataCollectionEnabled with a null flag",
       kSetDataCollectionChannel, Encode(list({EncodableValue("a"), null})),
       Expect::kReply, HandlerError("enabled_arg unexpectedly null.")},
      {"setAutomaticResourceManagementEnabled with a text flag",
       kSetResourceManagementChannel,
       Encode(list({EncodableValue("a"), EncodableValue("yes")})),
       Expect::kReply, HandlerError("bad variant access")},
      {"setAutomaticResourceManagementEnabled without a flag",
       kSetResourceManagementChannel, Encode(list({EncodableValue("a")})),
       Expect::kReply, HandlerError("invalid vector subscript")},
      {"delete with an empty list", kDeleteChannel, Encode(list({})),
       Expect::kReply, HandlerError("invalid vector subscript")},
      {"delete without message bytes",
       kDeleteChannel,
       {},
       Expect::kReply,
       HandlerError("bad variant access")},
      {"delete with a null app name", kDeleteChannel, Encode(list({null})),
       Expect::kReply, HandlerError("app_name_arg unexpectedly null.")},

      // A channel nobody handles: the embedding answers with zero bytes.
      {"a channel without a handler", "quillet/e2e/no-handler",
       Encode(EncodableValue("hello")), Expect::kNoReply, null},

      // No error ended a channel, none created an app, delete removed none;
      // the reply holds only UTF-8 text.
      {"initializeCore after everything",
       kInitializeCoreChannel,
       {},
       Expect::kReply,
       one_app},
  };
}

// The program runs once for the whole suite. GoogleTest makes a new fixture object for each test,
// so the result is held in static members; the tests only read it and can run in any order or
// alone.
class FirebaseCoreChannelsTest : public ::testing::Test {
 protected:
  // The folder is created first because the run takes its path. Nothing is asserted here: a failed
  // start or unreadable replies are recorded in the result, and the tests report them.
  static void SetUpTestSuite() {
    folder_ = new quillet::testing::ScopedTempDir();
    ChannelScript script;
    for (const Step& step : Steps()) script.Send(step.channel, step.message);
    run_ = new ScriptRun(RunScript(script, folder_->path()));
  }

  // Frees in the reverse order of creation. Resetting the pointers leaves nothing stale behind if
  // the suite is set up again in the same process.
  static void TearDownTestSuite() {
    delete run_;
    run_ = nullptr;
    delete folder_;
    folder_ = nullptr;
  }

  static quillet::testing::ScopedTempDir* folder_;
  static ScriptRun* run_;
};

quillet::testing::ScopedTempDir* FirebaseCoreChannelsTest::folder_ = nullptr;
ScriptRun* FirebaseCoreChannelsTest::run_ = nullptr;

TEST_F(FirebaseCoreChannelsTest, EndsWithExitCodeZeroAfterClosingItsWindow) {
  // Without a started process the exit checks below would say nothing useful, so the test stops
  // here with the reason.
  ASSERT_TRUE(run_->process.started) << run_->process.start_error;
  EXPECT_TRUE(run_->process.exited) << "Quillet did not end in time";
  EXPECT_EQ(run_->process.exit_code, 0u) << run_->process.standard_error;
}

TEST_F(FirebaseCoreChannelsTest, AnswersEveryMessage) {
  ASSERT_TRUE(run_->replies_read) << run_->replies_error << "\n"
                                  << run_->process.standard_error;
  const std::vector<Step> steps = Steps();
  // Must stop the test on a mismatch: the loop indexes the replies by step number and would
  // otherwise read past their end.
  ASSERT_EQ(run_->replies.size(), steps.size());
  for (size_t i = 0; i < steps.size(); ++i) {
    const Step& step = steps[i];
    const ChannelReply& reply = run_->replies[i];
    // Adds the step's name to failures inside this iteration. A failing ASSERT still leaves the
    // whole test, so the steps after it go unchecked; a failing EXPECT lets the loop go on.
    SCOPED_TRACE(step.name);
    // Catches replies that have slipped against the steps, even where two neighbouring steps
    // expect the same value.
    EXPECT_EQ(reply.channel, step.channel);
    switch (step.expect) {
      case Expect::kReply:
        // The expected value goes through Plain so that it has the same form as the output of
        // DecodePlain; the raw bytes are printed on failure.
        EXPECT_EQ(DecodePlain(reply.bytes), Plain(step.expected))
            << quillet::testing::ToHex(reply.bytes);
        break;
      case Expect::kPluginError: {
        const EncodableValue decoded = DecodePlain(reply.bytes);
        // get_if gives null for another type instead of throwing, so a reply of the wrong shape
        // fails with its decoded text shown.
        const auto* error = std::get_if<EncodableList>(&decoded);
        ASSERT_NE(error, nullptr) << quillet::testing::DebugString(decoded);
        // Guards the accesses to elements 0 to 2 below. For the step without required options the
        // list is "missing-options", some text, null.
        ASSERT_EQ(error->size(), 3u) << quillet::testing::DebugString(decoded);
        EXPECT_EQ((*error)[0], step.expected);
        const auto* message = std::get_if<std::string>(&(*error)[1]);
        ASSERT_NE(message, nullptr);
        // The wording is left open; it just has to be present.
        EXPECT_FALSE(message->empty());
        EXPECT_TRUE((*error)[2].IsNull());
        break;
      }
      case Expect::kNoReply:
        // Looks at the raw bytes, not at a decoded value: an encoded null is still one byte, so it
        // would not pass for a missing handler.
        EXPECT_TRUE(reply.bytes.empty())
            << quillet::testing::ToHex(reply.bytes);
        break;
    }
  }
}

TEST_F(FirebaseCoreChannelsTest, LogLinesReachStandardOutput) {
  // There is no separate check that the program started: empty output gives a count of 0 and fails
  // the first two expectations, so the searches for absent text cannot make the test pass by
  // themselves.
  const std::string& output = run_->process.standard_output;
  // Standard output of a Windows program ends its lines in CR LF.
  EXPECT_EQ(CountOccurrences(output,
                             "ERROR: App e2e-channels already created, options "
                             "will not be applied.\r\n"),
            1u)
      << output;
  // Searched as one string, so the three lines must follow each other directly and in this order.
  // The step that sends empty required options accounts for them.
  EXPECT_EQ(
      CountOccurrences(
          output,
          "ERROR: Unable to load Firebase app options "
          "([google-services-desktop.json, google-services.json] are missing "
          "or malformed)\r\n"
          "ERROR: Failed to load default options when attempting to populate "
          "missing fields\r\n"
          "ERROR: App ID, API key, and Project ID must be specified in App "
          "options.\r\n"),
      1u)
      << output;
  // Messages refused for text that is not UTF-8 leave no line.
  EXPECT_EQ(output.find("e2e-channels-not-utf8"), std::string::npos) << output;
  // Debug-level lines stay below the default level.
  EXPECT_EQ(output.find("DEBUG: "), std::string::npos) << output;
}

}  // namespace
}  // namespace testing
}  // namespace quillet
