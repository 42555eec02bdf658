// Tests of the application: its file formats, both modes against a fake
// engine, and the scripted mode of the bundle's app.so run by the real
// embedding.
#include <windows.h>

#include <cstdio>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "base/testing/files.h"
#include "dart_app/argument_report.h"
#include "dart_app/channel_script.h"
#include "dart_app/demo.h"
#include "dart_app/hex.h"
#include "dart_app/options_json.h"
#include "embedding/app_interface.h"
#include "embedding/dll/testing/embedding_test_util.h"
#include "embedding/flutter_windows.h"
#include "embedding/wrapper/encodable_value.h"
#include "firebase_core/core_firebase_options.h"
#include "firebase_core/core_initialize_response.h"
#include "firebase_core/pigeon_codec.h"
#include "firebase_core/testing/channels.h"
#include "gtest/gtest.h"

namespace quillet {
namespace dart_app {
namespace {

using Bytes = std::vector<uint8_t>;
using firebase_core_windows::CoreFirebaseOptions;
using firebase_core_windows::CoreInitializeResponse;
using flutter::CustomEncodableValue;
using flutter::EncodableList;
using flutter::EncodableValue;
using quillet::testing::PathToUtf8;
using quillet::testing::ReadFileBytes;
using quillet::testing::ScopedTempDir;
using quillet::testing::WriteFileBytes;

using quillet::testing::kInitializeAppChannel;
using quillet::testing::kInitializeCoreChannel;

// `name` in `folder`, as the application takes paths.
std::wstring File(const ScopedTempDir& folder, const wchar_t* name) {
  return (folder.path() / name).wstring();
}

// A failed ASSERT here returns from this helper only; the calling test is marked failed but
// carries on.
void WriteFile(const std::wstring& path, const std::string& contents) {
  ASSERT_TRUE(WriteFileBytes(path, contents));
}

// The file's bytes; empty when there is no such file.
std::string ReadFile(const std::wstring& path) {
  // A missing file and an empty one look the same here, so comparing with "" does not prove that
  // the file exists.
  return ReadFileBytes(path).value_or(std::string());
}

// An engine for the modes to run against: channels answered by functions,
// drawn texts and close requests recorded, waits returning at once.
class FakeEngine {
 public:
  using Handler = std::function<Bytes(const Bytes&)>;

  // Fills the function table the application calls. The table holds a pointer to this object and
  // to the characters of assets_path_, so the engine must stay where it was built while the table
  // is in use. The callbacks capture nothing and find their state again through the engine
  // pointer.
  explicit FakeEngine(std::string assets_path = "")
      : assets_path_(std::move(assets_path)) {
    api_.struct_size = sizeof(api_);
    api_.engine = this;
    api_.assets_path = assets_path_.c_str();
    api_.entry_point = "main";
    api_.send_message = [](void* engine, const char* channel,
                           const uint8_t* message, size_t size,
                           QuilletReplyReceiver receiver, void* user_data) {
      auto* self = static_cast<FakeEngine*>(engine);
      // Recorded before the stop check, so a send that is refused still counts as an attempt.
      self->sent.push_back(channel);
      // The receiver is not called on this path, so the caller's reply buffer stays as it was.
      if (self->stopped) return kQuilletSendStopped;
      // A channel without a handler still counts as replied, with zero bytes. The tests use this
      // for the case where nothing answers.
      Bytes reply;
      auto it = self->handlers.find(channel);
      if (it != self->handlers.end()) {
        reply = it->second(Bytes(message, message + size));
      }
      // The bytes belong to a local vector, so the receiver has to copy them during the call.
      receiver(reply.data(), reply.size(), user_data);
      return kQuilletSendReplied;
    };
    api_.draw_text = [](void* engine, const char* text) {
      static_cast<FakeEngine*>(engine)->drawn.push_back(text);
    };
    api_.close_window = [](void* engine) {
      ++static_cast<FakeEngine*>(engine)->closes;
    };
    api_.wait_for_stop = [](void* engine, uint32_t timeout_ms) {
      auto* self = static_cast<FakeEngine*>(engine);
      // The timeout is only noted, so a script with sleeps runs without delay and the test can
      // check what was asked for.
      self->waits.push_back(timeout_ms);
      return self->stopped;
    };
  }

  const QuilletEngineApi* api() const { return &api_; }

  std::map<std::string, Handler> handlers;
  std::vector<std::string> sent;
  std::vector<std::string> drawn;
  std::vector<uint32_t> waits;
  int closes = 0;
  // Set by a test; nothing in the class changes it. It makes sends report a stop and waits return
  // true.
  bool stopped = false;

 private:
  std::string assets_path_;
  QuilletEngineApi api_ = {};
};

// ---- Formats ----

TEST(HexTest, EncodesLowercaseAndDecodesEitherCase) {
  // 0x00 and 0x0c show that a leading zero digit is kept, and 0xff that the top bit does no harm.
  const Bytes bytes = {0x00, 0x0c, 0xAB, 0xff};
  EXPECT_EQ(HexEncode(bytes), "000cabff");
  EXPECT_EQ(HexEncode(Bytes{}), "");
  Bytes decoded;
  ASSERT_TRUE(HexDecode("000CabFf", &decoded));
  EXPECT_EQ(decoded, bytes);
  // decoded still holds the four bytes from above, so an empty result shows that decoding replaces
  // the old contents.
  ASSERT_TRUE(HexDecode("", &decoded));
  EXPECT_TRUE(decoded.empty());
  // Odd lengths, letters past f, a space inside and a sign: each has to be refused, including "zz"
  // and "-1", whose length is even.
  for (const char* bad : {"0", "abc", "0g", "0 1", "zz", "-1"}) {
    SCOPED_TRACE(bad);
    EXPECT_FALSE(HexDecode(bad, &decoded));
  }
}

// One script mixes the accepted line forms: a byte-order mark, both line endings, blanks around
// entries, a message of zero bytes, a very long line and a last line without an ending.
TEST(ChannelScriptTest, ParsesMessagesSleepsAndSkipsBlankAndCommentLines) {
  // 400000 digits make 200000 bytes, which shows that no fixed line buffer cuts the entry short.
  const std::string long_hex(400000, 'a');
  // The mark stands right before "#". Left in place, it would hide the comment sign, and the line
  // would be parsed as a message and refused.
  const std::string script =
      "\xEF\xBB\xBF# a comment\r\n"
      "\r\n"
      "   \t\n"
      "one/channel 0C0301\r\n"
      "  # indented comment\n"
      "!sleep 25\n"
      "empty/message\n"
      "spaced/message \t 00ff \r\n"
      "long/message " +
      long_hex + "\n" + "last/line 01";  // no line end
  std::vector<ScriptStep> steps;
  std::string error;
  ASSERT_TRUE(ParseChannelScript(script, &steps, &error)) << error;
  // Five messages and one sleep remain after the skipped lines. This is an ASSERT because the
  // checks below index into the vector.
  ASSERT_EQ(steps.size(), 6u);
  EXPECT_EQ(steps[0].channel, "one/channel");
  EXPECT_EQ(steps[0].bytes, (Bytes{0x0c, 0x03, 0x01}));
  EXPECT_EQ(steps[1].kind, ScriptStep::Kind::kSleep);
  EXPECT_EQ(steps[1].sleep_ms, 25u);
  EXPECT_EQ(steps[2].channel, "empty/message");
  EXPECT_TRUE(steps[2].bytes.empty());
  // This line ends in a space and then CRLF, so the carriage return must go first for the space to
  // be trimmed.
  EXPECT_EQ(steps[3].bytes, (Bytes{0x00, 0xff}));
  EXPECT_EQ(steps[4].bytes.size(), 200000u);
  EXPECT_EQ(steps[5].channel, "last/line");
  EXPECT_EQ(steps[5].bytes, Bytes{0x01});
}

TEST(ChannelScriptTest, RejectsBadLinesNamingThem) {
  struct Case {
    const char* script;
    const char* error;
  };
  const Case cases[] = {
      {"a 00\nb 0\n",
       "line 2: the message is not an even number of "
       "hexadecimal digits"},
      {"a 0x00\n",
       "line 1: the message is not an even number of "
       "hexadecimal digits"},
      {"a 00 11\n",
       "line 1: the message is not an even number of "
       "hexadecimal digits"},
      {"# c\n!wait 5\n", "line 2: unknown directive"},
      {"!sleepy 5\n", "line 1: unknown directive"},
      {"!sleep\n", "line 1: !sleep needs a number of milliseconds"},
      {"!sleep -5\n", "line 1: !sleep needs a number of milliseconds"},
      {"!sleep 5ms\n", "line 1: !sleep needs a number of milliseconds"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.script);
    std::vector<ScriptStep> steps;
    std::string error;
    EXPECT_FALSE(ParseChannelScript(c.script, &steps, &error));
    EXPECT_EQ(error, c.error);
  }
}

TEST(OptionsJsonTest, ReadsStringMembersAndSkipsOthers) {
  // A raw string, so the backslash escapes reach the JSON parser and are not resolved by the C++
  // compiler.
  const std::string json = R"({
    "apiKey": "AIza\u0041\"x\\y\/z",
    "projectId" : "p\u00e9\ud83d\ude00",
    "databaseURL": null,
    "port": -12.5e3,
    "flags": [true, false, null, {"deep": ["x"]}],
    "nested": {"apiKey": "not this one"},
    "appId": ""
  })";
  std::map<std::string, std::string> members;
  std::string error;
  ASSERT_TRUE(ParseJsonStringMembers(json, &members, &error)) << error;
  EXPECT_EQ(members, (std::map<std::string, std::string>{
                         {"apiKey", "AIzaA\"x\\y/z"},
                         {"projectId", "p\xC3\xA9\xF0\x9F\x98\x80"},
                         {"appId", ""}}));
  // members still holds the three entries from above, so the empty result shows that each call
  // starts afresh.
  ASSERT_TRUE(ParseJsonStringMembers(" {} ", &members, &error));
  EXPECT_TRUE(members.empty());
}

// Covers a root that is not an object, text cut short, a trailing comma, text after the end, an
// unknown escape, half a surrogate pair, a raw control character and an unquoted key.
TEST(OptionsJsonTest, RejectsMalformedText) {
  for (const char* bad :
       {"", "[]", "{", "{\"a\"}", "{\"a\":}", "{\"a\":\"b\",}",
        "{\"a\":\"b\"} x", "{\"a\":\"b", "{\"a\":\"\\q\"}",
        "{\"a\":\"\\ud800\"}", "{\"a\":\"\\udc00\"}", "{\"a\":\"\x01\"}",
        "{\"a\":tru}", "{a:\"b\"}", "{\"a\":[1,}"}) {
    SCOPED_TRACE(bad);
    std::map<std::string, std::string> members;
    std::string error;
    EXPECT_FALSE(ParseJsonStringMembers(bad, &members, &error));
    EXPECT_FALSE(error.empty());
    // Some of these texts hold a complete member before the error, such as "{\"a\":\"b\"} x"; on
    // failure not even that one is handed out.
    EXPECT_TRUE(members.empty());
  }
  // Deep nesting is refused, not a stack overflow.
  std::string deep = "{\"a\":" + std::string(100000, '[') + "}";
  std::map<std::string, std::string> members;
  std::string error;
  // The 100000 brackets are never closed, so the text is malformed as well; what matters is that
  // the call returns at all.
  EXPECT_FALSE(ParseJsonStringMembers(deep, &members, &error));
}

TEST(ArgumentReportTest, OneHexLinePerArgument) {
  // One plain letter, one character of two UTF-8 bytes and one empty argument, which must still
  // get its own line.
  const char* argv[] = {"a", "\xC3\xA9", ""};
  EXPECT_EQ(ArgumentReport(3, argv),
            "entry-point arguments 3\n"
            "entry-point argument 0 [61]\n"
            "entry-point argument 1 [c3a9]\n"
            "entry-point argument 2 []\n");
  // With a count of zero the array must not be read, as it is null here.
  EXPECT_EQ(ArgumentReport(0, nullptr), "entry-point arguments 0\n");
}

// ---- Scripted mode against a fake engine ----

TEST(ScriptedModeTest, WritesOneReplyLinePerMessageAndClosesTheWindow) {
  ScopedTempDir folder;
  WriteFile(File(folder, L"script.txt"),
            "# replies in order\r\n"
            "test/echo 0A0B\r\n"
            "!sleep 7\r\n"
            "test/none 01\r\n"
            "test/echo\r\n");
  FakeEngine engine;
  // The added byte tells a real answer from an echo of the request: 0A0B comes back as 0a0bee, and
  // a message of zero bytes as ee.
  engine.handlers["test/echo"] = [](const Bytes& message) {
    Bytes reply = message;
    reply.push_back(0xEE);
    return reply;
  };
  EXPECT_EQ(RunScriptedMode(engine.api(), File(folder, L"script.txt"),
                            File(folder, L"replies.txt")),
            0);
  EXPECT_EQ(ReadFile(File(folder, L"replies.txt")),
            "test/echo 0a0bee\n"
            "test/none \n"
            "test/echo ee\n");
  // The sleep reached the engine's wait with its number intact and wrote no line to the replies.
  EXPECT_EQ(engine.waits, std::vector<uint32_t>{7});
  EXPECT_EQ(engine.closes, 1);
}

// Takes one failure at each stage: reading, parsing, opening the replies and sending. All must
// return 1 and ask exactly once for the window to close.
TEST(ScriptedModeTest, FailuresStillCloseTheWindow) {
  ScopedTempDir folder;
  WriteFile(File(folder, L"bad.txt"), "test/echo 0\n");
  WriteFile(File(folder, L"good.txt"), "test/echo 00\ntest/echo 01\n");
  {
    SCOPED_TRACE("a bad script sends nothing");
    FakeEngine engine;
    EXPECT_EQ(RunScriptedMode(engine.api(), File(folder, L"bad.txt"),
                              File(folder, L"replies.txt")),
              1);
    EXPECT_TRUE(engine.sent.empty());
    EXPECT_EQ(engine.closes, 1);
  }
  {
    SCOPED_TRACE("no script");
    FakeEngine engine;
    EXPECT_EQ(RunScriptedMode(engine.api(), File(folder, L"missing.txt"),
                              File(folder, L"replies.txt")),
              1);
    EXPECT_EQ(engine.closes, 1);
  }
  {
    SCOPED_TRACE("the engine stops: the script ends there");
    FakeEngine engine;
    // Stopped from the start, so the very first send is refused.
    engine.stopped = true;
    EXPECT_EQ(RunScriptedMode(engine.api(), File(folder, L"good.txt"),
                              File(folder, L"stopped.txt")),
              1);
    // good.txt holds two messages; a single attempt shows that the second was not tried after the
    // refusal.
    EXPECT_EQ(engine.sent.size(), 1u);
    EXPECT_EQ(ReadFile(File(folder, L"stopped.txt")), "");
    EXPECT_EQ(engine.closes, 1);
  }
  {
    SCOPED_TRACE("replies cannot be written");
    FakeEngine engine;
    // The folder does not exist, so opening the replies file fails, and that happens before any
    // message is sent.
    EXPECT_EQ(RunScriptedMode(engine.api(), File(folder, L"good.txt"),
                              File(folder, L"no_such_folder\\replies.txt")),
              1);
    EXPECT_TRUE(engine.sent.empty());
    EXPECT_EQ(engine.closes, 1);
  }
}

// ---- Demo against a fake engine ----

Bytes Encode(const EncodableValue& value) {
  return *firebase_core_windows::GetCodec().EncodeMessage(value);
}

// Uses the same codec as Encode, so a handler can look at the values the demo sent as bytes.
EncodableValue Decode(const Bytes& bytes) {
  return *firebase_core_windows::GetCodec().DecodeMessage(bytes);
}

// Answers initializeCore with no apps and initializeApp with the options it
// was sent, recording those.
void ServeFirebase(FakeEngine* engine, std::vector<CoreFirebaseOptions>* sent) {
  // A successful reply is a list with one element, the result. Here the result is itself an empty
  // list, meaning no apps.
  engine->handlers[kInitializeCoreChannel] = [](const Bytes&) {
    return Encode(
        EncodableValue(EncodableList{EncodableValue(EncodableList{})}));
  };
  engine->handlers[kInitializeAppChannel] = [sent](const Bytes& message) {
    // Kept in a named variable because list, name and options below all refer into it.
    EncodableValue decoded = Decode(message);
    const auto& list = std::get<EncodableList>(decoded);
    const auto& name = std::get<std::string>(list.at(0));
    const auto& options = std::get<CustomEncodableValue>(list.at(1))
                              .TryGet<CoreFirebaseOptions>();
    // The arguments come as a list: the app name first, then the options. EXPECT is used because
    // an ASSERT cannot return from a function that yields a value.
    EXPECT_EQ(name, kDefaultAppName);
    // Zero bytes look to the demo like a channel that nobody answers, so a wrong type also shows
    // up as a failed start.
    if (options == nullptr) return Bytes{};
    sent->push_back(*options);
    CoreInitializeResponse response(name, *options, {});
    return Encode(EncodableValue(
        EncodableList{CustomEncodableValue(std::move(response))}));
  };
}

// Follows the options from the JSON file through the initialise call to the drawn text. The full
// key must reach the host, while the screen shows only its masked form.
TEST(DemoTest, InitialisesTheDefaultAppFromTheOptionsFileAndMasksTheKey) {
  ScopedTempDir assets;
  WriteFile(File(assets, L"firebase_options.json"), R"({
    "apiKey": "AIzaSyDemoKey-1234567890",
    "appId": "1:123:android:abc",
    "messagingSenderId": "123",
    "projectId": "demo-project",
    "databaseURL": "https://demo.example",
    "storageBucket": "demo.appspot.com",
    "trackingId": "UA-1",
    "authDomain": "demo.firebaseapp.com"
  })");
  FakeEngine engine(PathToUtf8(assets.path()));
  std::vector<CoreFirebaseOptions> sent;
  ServeFirebase(&engine, &sent);
  EXPECT_EQ(RunDemo(engine.api()), 0);

  // The core call has to come before the app call, and each is made once.
  EXPECT_EQ(engine.sent, (std::vector<std::string>{kInitializeCoreChannel,
                                                   kInitializeAppChannel}));
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0].api_key(), "AIzaSyDemoKey-1234567890");
  EXPECT_EQ(sent[0].project_id(), "demo-project");
  // Optional options are returned as pointers, null when not set, so each is checked before it is
  // read.
  ASSERT_NE(sent[0].tracking_id(), nullptr);
  EXPECT_EQ(*sent[0].tracking_id(), "UA-1");
  ASSERT_NE(sent[0].option_4(), nullptr);
  // authDomain in the file arrives as option_4; option_7 has no member in the file and stays null.
  EXPECT_EQ(*sent[0].option_4(), "demo.firebaseapp.com");
  EXPECT_EQ(sent[0].option_7(), nullptr);

  // The demo draws twice; the checks below read the last text, which holds the outcome.
  ASSERT_EQ(engine.drawn.size(), 2u);
  const std::string& shown = engine.drawn.back();
  EXPECT_EQ(shown.substr(0, 8), "Quillet\n");
  // The newline after the masked key is part of the match, so nothing of the key may follow the
  // asterisks.
  for (const char* expected :
       {"apps already running: 0.", "Options from firebase_options.json.",
        "Default app \"__FIRAPP_DEFAULT\" initialised.",
        "Project ID: demo-project", "App ID: 1:123:android:abc",
        "API key: AIza********\n", "Messaging sender ID: 123",
        "Database URL: https://demo.example",
        "Storage bucket: demo.appspot.com"}) {
    EXPECT_NE(shown.find(expected), std::string::npos) << expected;
  }
  // This is the part of the key right after its first four characters, so finding it anywhere
  // would mean that the mask leaked.
  EXPECT_EQ(shown.find("SyDemoKey"), std::string::npos) << shown;
}

// The blocks share one assets folder and run in order: the first three need it without an options
// file, and the last one writes a broken file there.
TEST(DemoTest, WithoutAnOptionsFileSendsEmptyOptionsAndShowsErrors) {
  ScopedTempDir assets;
  {
    SCOPED_TRACE("the host answers with an error");
    FakeEngine engine(PathToUtf8(assets.path()));
    std::vector<CoreFirebaseOptions> sent;
    ServeFirebase(&engine, &sent);
    // Replaces only the app handler from ServeFirebase; the core handler stays, so the demo gets
    // past its first call.
    engine.handlers[kInitializeAppChannel] = [&sent](const Bytes& message) {
      EncodableValue decoded = Decode(message);
      const auto& list = std::get<EncodableList>(decoded);
      sent.push_back(*std::get<CustomEncodableValue>(list.at(1))
                          .TryGet<CoreFirebaseOptions>());
      // An error reply is a list of three elements: code, message and details, the last one null
      // here.
      return Encode(EncodableValue(
          EncodableList{EncodableValue("no-options"),
                        EncodableValue("Options missing"), EncodableValue()}));
    };
    EXPECT_EQ(RunDemo(engine.api()), 1);
    ASSERT_EQ(sent.size(), 1u);
    // Without a file, the key and app ID are sent as empty strings, while the database URL is not
    // set at all.
    EXPECT_EQ(sent[0].api_key(), "");
    EXPECT_EQ(sent[0].app_id(), "");
    EXPECT_EQ(sent[0].database_url(), nullptr);
    const std::string& shown = engine.drawn.back();
    EXPECT_NE(shown.find("configuration file in the working directory"),
              std::string::npos);
    EXPECT_NE(
        shown.find("Default app not initialised: no-options: Options missing."),
        std::string::npos)
        << shown;
  }
  {
    SCOPED_TRACE("no configuration anywhere: guidance, not a failure");
    FakeEngine engine(PathToUtf8(assets.path()));
    engine.handlers[kInitializeCoreChannel] = [](const Bytes&) {
      return Encode(
          EncodableValue(EncodableList{EncodableValue(EncodableList{})}));
    };
    // Differs from the first block in the code: "missing-options" makes the demo show guidance and
    // return 0, where "no-options" is a failure that returns 1.
    engine.handlers[kInitializeAppChannel] = [](const Bytes&) {
      return Encode(EncodableValue(
          EncodableList{EncodableValue("missing-options"),
                        EncodableValue("API key missing from its options."),
                        EncodableValue()}));
    };
    EXPECT_EQ(RunDemo(engine.api()), 0);
    const std::string& shown = engine.drawn.back();
    for (const char* expected :
         {"No Firebase configuration yet: API key missing from its options.",
          "google-services.json or google-services-desktop.json",
          "in the working directory", "firebase_options.json",
          "data\\flutter_assets beside Quillet.exe"}) {
      EXPECT_NE(shown.find(expected), std::string::npos) << expected << "\n"
                                                         << shown;
    }
    // The guidance takes the place of the failure line; the two must not appear together.
    EXPECT_EQ(shown.find("not initialised"), std::string::npos) << shown;
  }
  {
    SCOPED_TRACE("nothing answers");
    // No handlers at all, so both calls get replies of zero bytes.
    FakeEngine engine(PathToUtf8(assets.path()));
    EXPECT_EQ(RunDemo(engine.api()), 1);
    const std::string& shown = engine.drawn.back();
    EXPECT_NE(shown.find("Firebase core not initialised: nothing answers"),
              std::string::npos)
        << shown;
    // Both failures are shown, so a failed core call does not keep the demo from trying the app
    // call.
    EXPECT_NE(shown.find("Default app not initialised: nothing answers"),
              std::string::npos)
        << shown;
  }
  {
    SCOPED_TRACE("a broken options file is reported");
    // The text ends where a value should begin, so parsing fails and no options come from the
    // file.
    WriteFile(File(assets, L"firebase_options.json"), "{\"apiKey\": ");
    FakeEngine engine(PathToUtf8(assets.path()));
    std::vector<CoreFirebaseOptions> sent;
    ServeFirebase(&engine, &sent);
    // The problem with the file is shown but does not end the run: empty options are sent, the
    // host accepts them and the demo returns 0.
    EXPECT_EQ(RunDemo(engine.api()), 0);
    EXPECT_NE(engine.drawn.back().find("firebase_options.json cannot be used"),
              std::string::npos);
    EXPECT_NE(engine.drawn.back().find("Project ID: (none)"),
              std::string::npos);
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].api_key(), "");
  }
}

// The boundary lies at eight characters: "1234567" is hidden completely, while "12345678" shows
// its first four. The mask has eight asterisks whatever the length, so it does not tell how long
// the key is.
TEST(DemoTest, MasksApiKeys) {
  EXPECT_EQ(MaskApiKey(""), "(none)");
  EXPECT_EQ(MaskApiKey("short"), "********");
  EXPECT_EQ(MaskApiKey("1234567"), "********");
  EXPECT_EQ(MaskApiKey("12345678"), "1234********");
  EXPECT_EQ(MaskApiKey("AIzaSyA-very-long-key"), "AIza********");
}

// ---- The bundle's app.so in scripted mode, run by the real embedding ----

using quillet::testing::HostWindow;
using quillet::testing::PumpUntil;

// Runs the built application end to end: the script goes in through environment variables, the
// messages cross the real embedding, and the replies file is compared byte for byte once the host
// has been asked to close.
TEST(BundleAppTest, RunsTheScriptThroughTheEmbeddingAndClosesTheWindow) {
  ScopedTempDir folder;
  // 300000 digits, a message of 150000 bytes. They are uppercase here and expected in lowercase in
  // the replies.
  const std::string large_hex = std::string(2 * 150000, 'F');
  WriteFile(File(folder, L"script.txt"),
            "# through the real embedding\r\n"
            "test/echo 01020A\r\n"
            "\r\n"
            "!sleep 5\r\n"
            "test/echo " +
                large_hex +
                "\r\n"
                "test/unhandled 00\r\n"
                "quillet/embedding 72656769737472617273\r\n"
                "test/echo\r\n");
  // Both variables must be set before the engine starts the application, which reads them at its
  // entry point.
  SetEnvironmentVariableW(L"QUILLET_CHANNEL_SCRIPT",
                          File(folder, L"script.txt").c_str());
  SetEnvironmentVariableW(L"QUILLET_CHANNEL_REPLIES",
                          File(folder, L"replies.txt").c_str());

  FlutterDesktopEngineProperties properties = {};
  // The paths are relative, so the test has to run from a directory that has the bundle folder
  // beside it.
  properties.assets_path = L"..\\bundle\\data\\flutter_assets";
  properties.icu_data_path = L"..\\bundle\\data\\icudtl.dat";
  properties.aot_library_path = L"..\\bundle\\data\\app.so";
  FlutterDesktopEngineRef engine = FlutterDesktopEngineCreate(&properties);
  ASSERT_NE(engine, nullptr);
  // The two names are requested only so that the "quillet/embedding" message has something to
  // report: its reply lists them in this order, one per line.
  FlutterDesktopEngineGetPluginRegistrar(engine, "First");
  FlutterDesktopEngineGetPluginRegistrar(engine, "Second");
  FlutterDesktopViewControllerRef controller =
      FlutterDesktopViewControllerCreate(200, 100, engine);
  ASSERT_NE(controller, nullptr);
  // Messages reach handlers only from the message loop, so installing the
  // handler after the application started is in time.
  FlutterDesktopMessengerSetCallback(
      FlutterDesktopEngineGetMessenger(engine), "test/echo",
      [](FlutterDesktopMessengerRef messenger,
         const FlutterDesktopMessage* message, void*) {
        Bytes reply(message->message, message->message + message->message_size);
        // The leading byte shows that the reply came from this handler. The last script message
        // has zero bytes, so its reply is this byte alone.
        reply.insert(reply.begin(), 0xEC);
        FlutterDesktopMessengerSendResponse(messenger, message->response_handle,
                                            reply.data(), reply.size());
      },
      nullptr);
  HostWindow host;
  // Puts the view's window under the host, whose count of close requests ends the wait below.
  SetParent(FlutterDesktopViewGetHWND(
                FlutterDesktopViewControllerGetView(controller)),
            host.hwnd());
  // Pumping messages is what lets the handler run, so a plain blocking wait here would leave the
  // script without its replies.
  const bool closed = PumpUntil([&] { return host.closes() > 0; });
  // The clean-up comes before the check of closed, because a failed ASSERT returns at once and
  // would leave the variables set for later tests in this process.
  FlutterDesktopViewControllerDestroy(controller);
  SetEnvironmentVariableW(L"QUILLET_CHANNEL_SCRIPT", nullptr);
  SetEnvironmentVariableW(L"QUILLET_CHANNEL_REPLIES", nullptr);
  ASSERT_TRUE(closed);
  EXPECT_EQ(host.closes(), 1);
  const std::string replies = ReadFile(File(folder, L"replies.txt"));
  // The unhandled channel yields an empty reply, so its line ends right after the space and the
  // script goes on to the next message.
  const std::string expected =
      "test/echo ec01020a\n"
      "test/echo ec" +
      std::string(2 * 150000, 'f') +
      "\n"
      "test/unhandled \n"
      "quillet/embedding " +
      HexEncode(Bytes{'F', 'i', 'r', 's', 't', '\n', 'S', 'e', 'c', 'o', 'n',
                      'd', '\n'}) +
      "\n"
      "test/echo ec\n";
  EXPECT_EQ(replies, expected);
}

}  // namespace
}  // namespace dart_app
}  // namespace quillet
