/*
 * Sends encoded messages to the handlers that the two host interfaces install and checks the
 * replies, with a fake implementation behind them in place of the plugin. A message goes from the
 * fixture through the test messenger to a handler, which unpacks the arguments and calls
 * FakeHostApi; the fake logs the call and then answers in the way its `answer` field says. Tests
 * therefore set `answer` before they deliver, and read the log afterwards to see whether, and with
 * what, the implementation was reached. The fixture gives each test a new messenger and a new
 * fake.
 */
#include <any>
#include <functional>
#include <optional>
#include <stdexcept>
#include <string>
#include <variant>
#include <vector>

#include "embedding/wrapper/testing/codec_test_util.h"
#include "embedding/wrapper/testing/test_binary_messenger.h"
#include "firebase_core/firebase_app_host_api.h"
#include "firebase_core/firebase_core_host_api.h"
#include "firebase_core/host_api_reply.h"
#include "firebase_core/pigeon_codec.h"
#include "firebase_core/testing/channels.h"
#include "firebase_core/testing/sample_options.h"
#include "gmock/gmock.h"
#include "gtest/gtest.h"

namespace firebase_core_windows {
namespace {

using flutter::CustomEncodableValue;
using flutter::EncodableList;
using flutter::EncodableMap;
using flutter::EncodableValue;
using quillet::testing::BareOptions;
using quillet::testing::FromHex;
using quillet::testing::kDeleteChannel;
using quillet::testing::kInitializeAppChannel;
using quillet::testing::kInitializeCoreChannel;
using quillet::testing::kOptionsFromResourceChannel;
using quillet::testing::kSetDataCollectionChannel;
using quillet::testing::kSetResourceManagementChannel;
using quillet::testing::TestBinaryMessenger;
using quillet::testing::ToHex;
using ::testing::internal::CaptureStderr;
using ::testing::internal::GetCapturedStderr;

// How the fake implementation answers.
enum class Answer {
  kValue,         // success
  kError,         // a FlutterError with details
  kThrow,         // throws std::runtime_error before answering
  kThrowStdGet,   // std::get on the wrong alternative escapes
  kThrowAnyCast,  // std::any_cast to the wrong type escapes
  kTwice,         // answers twice
  kKeep,          // keeps the callback for later
};

// Carries details on purpose, so a reply that lost them, or put null in their place as the
// handlers' own errors do, would not match.
FlutterError TheError() {
  return FlutterError("code-x", "message-x", EncodableMap{{"d", 1}});
}

// Both host interfaces; records each call as text and answers as told.
class FakeHostApi : public FirebaseCoreHostApi, public FirebaseAppHostApi {
 public:
  Answer answer = Answer::kValue;
  // Entries are added before the answer is given, so a call that ends in an exception is logged
  // too. The count of 4 * 6 in ImplementationFailures depends on this.
  std::vector<std::string> calls;
  // Filled by Answer::kKeep alone; empty, and not to be called, before that.
  std::function<void()> kept;

  void InitializeApp(const std::string& app_name,
                     const CoreFirebaseOptions& request,
                     std::function<void(ErrorOr<CoreInitializeResponse> reply)>
                         result) override {
    calls.push_back("InitializeApp " + app_name + " " + request.api_key());
    // The response echoes the name and the request, so one round trip shows that both were decoded
    // and encoded again intact. The single "plugin" entry is what the success test counts in
    // plugin_constants.
    CoreInitializeResponse response(app_name, request,
                                    EncodableMap{{"plugin", EncodableMap{}}});
    // The value is wrapped in ErrorOr here so that Respond can hand it to the callback unchanged,
    // whichever result type the method has.
    Respond(result, ErrorOr<CoreInitializeResponse>(response));
  }

  void InitializeCore(
      std::function<void(ErrorOr<EncodableList> reply)> result) override {
    calls.push_back("InitializeCore");
    CoreInitializeResponse response("[DEFAULT]", BareOptions(), EncodableMap{});
    Respond(result, ErrorOr<EncodableList>(
                        EncodableList{CustomEncodableValue(response)}));
  }

  void OptionsFromResource(
      std::function<void(ErrorOr<CoreFirebaseOptions> reply)> result) override {
    calls.push_back("OptionsFromResource");
    Respond(result, ErrorOr<CoreFirebaseOptions>(BareOptions()));
  }

  void SetAutomaticDataCollectionEnabled(
      const std::string& app_name, bool enabled,
      std::function<void(std::optional<FlutterError> reply)> result) override {
    calls.push_back("SetAutomaticDataCollectionEnabled " + app_name +
                    (enabled ? " true" : " false"));
    RespondVoid(result);
  }

  void SetAutomaticResourceManagementEnabled(
      const std::string& app_name, bool enabled,
      std::function<void(std::optional<FlutterError> reply)> result) override {
    calls.push_back("SetAutomaticResourceManagementEnabled " + app_name +
                    (enabled ? " true" : " false"));
    RespondVoid(result);
  }

  void Delete(
      const std::string& app_name,
      std::function<void(std::optional<FlutterError> reply)> result) override {
    calls.push_back("Delete " + app_name);
    RespondVoid(result);
  }

 private:
  // One template serves all six methods. It works because a FlutterError converts to both callback
  // arguments in use, ErrorOr<T> and std::optional<FlutterError>, so the error branch needs no
  // knowledge of the method.
  template <typename Result, typename Value>
  void Respond(const Result& result, const Value& value) {
    switch (answer) {
      case Answer::kValue:
        result(value);
        return;
      case Answer::kError:
        result(TheError());
        return;
      case Answer::kTwice:
        result(value);
        result(value);
        return;
      case Answer::kKeep:
        // Captures copies: `result` and `value` are references to objects of the calling method,
        // which are gone by the time a test runs `kept`.
        kept = [result, value] { result(value); };
        return;
      case Answer::kThrow:
        // Thrown before `result` has been used, so the error reply made by the handler's guard is
        // the first and only one.
        throw std::runtime_error("implementation failed");
      case Answer::kThrowStdGet: {
        // The variant holds the int alternative, so asking for the string throws
        // std::bad_variant_access and the return is not reached. The reply must carry the fixed
        // text whatever wording the standard library gives this exception.
        std::variant<int, std::string> held = 1;
        std::get<std::string>(held);
        return;
      }
      case Answer::kThrowAnyCast:
        // The std::any holds an int, so the cast throws std::bad_any_cast, the counterpart of the
        // case above with its own fixed text.
        std::any_cast<std::string>(std::any(1));
        return;
    }
  }

  template <typename Result>
  void RespondVoid(const Result& result) {
    // An empty optional means success for methods without a result; the handler turns it into a
    // list holding one null.
    Respond(result, std::optional<FlutterError>());
  }
};

class HostApiTest : public ::testing::Test {
 protected:
  // The core interface is set up first, and SetUpInstallsTheSixChannelsInOrder depends on that.
  // The handlers reach `api_` through the pointer given here, so the fake has to exist for as long
  // as messages are delivered.
  HostApiTest() {
    FirebaseCoreHostApi::SetUp(&messenger_, &api_);
    FirebaseAppHostApi::SetUp(&messenger_, &api_);
  }

  // Delivers `message` to `channel` and returns the one decoded reply.
  EncodableValue Call(const std::string& channel,
                      const std::vector<uint8_t>& message) {
    std::vector<std::vector<uint8_t>> replies =
        messenger_.Deliver(channel, message);
    EXPECT_EQ(replies.size(), 1u);
    // The marker text is not an expected reply in these tests, so a missing or repeated answer
    // shows up as a failed comparison and not as an out-of-range access.
    if (replies.size() != 1) return EncodableValue("no single reply");
    return *GetCodec().DecodeMessage(replies[0]);
  }

  EncodableValue Call(const std::string& channel,
                      const EncodableValue& message) {
    return Call(channel, *GetCodec().EncodeMessage(message));
  }

  TestBinaryMessenger messenger_;
  FakeHostApi api_;
};

EncodableValue HandlerError(const char* text) {
  return EncodableList{text, "Error", EncodableValue()};
}

TEST_F(HostApiTest, SetUpInstallsTheSixChannelsInOrder) {
  EXPECT_EQ(messenger_.installations(),
            (std::vector<std::string>{
                kInitializeAppChannel, kInitializeCoreChannel,
                kOptionsFromResourceChannel, kSetDataCollectionChannel,
                kSetResourceManagementChannel, kDeleteChannel}));
}

TEST_F(HostApiTest, SuccessRepliesOfAllSixChannels) {
  EncodableValue reply =
      Call(kInitializeAppChannel,
           EncodableList{"app", CustomEncodableValue(BareOptions())});
  // The checks on `response` come before `reply` is assigned again, so they hold whether the
  // helpers return references or copies.
  const auto& response = flutter::AnyCast<CoreInitializeResponse>(
      flutter::Get<CustomEncodableValue>(
          flutter::ElementAt(flutter::Get<EncodableList>(reply), 0)));
  EXPECT_EQ(flutter::Get<EncodableList>(reply).size(), 1u);
  EXPECT_EQ(response.name(), "app");
  EXPECT_EQ(response.options().project_id(), "p");
  EXPECT_EQ(response.plugin_constants().size(), 1u);

  // initializeCore: a list whose only element is the implementation's list.
  reply = Call(kInitializeCoreChannel, std::vector<uint8_t>{});
  const auto& apps = flutter::Get<EncodableList>(
      flutter::ElementAt(flutter::Get<EncodableList>(reply), 0));
  ASSERT_EQ(apps.size(), 1u);
  EXPECT_EQ(flutter::AnyCast<CoreInitializeResponse>(
                flutter::Get<CustomEncodableValue>(apps[0]))
                .name(),
            "[DEFAULT]");

  // optionsFromResource, checked as bytes: (options record).
  std::vector<std::vector<uint8_t>> raw =
      messenger_.Deliver(kOptionsFromResourceChannel, {});
  ASSERT_EQ(raw.size(), 1u);
  // The reply is a list of one record, whose fields form a list of 0e, that is 14: four one-byte
  // strings and ten nulls for the unset options. Passing the expected text through FromHex and
  // ToHex puts both sides in the same format, so the spacing in the literal does not matter.
  EXPECT_EQ(ToHex(raw[0]),
            ToHex(FromHex("0c 01 81 0c 0e 07 01 6b 07 01 69 07 01 73 07 01 70"
                          " 00 00 00 00 00 00 00 00 00 00")));

  const EncodableValue success_without_value = EncodableList{EncodableValue()};
  // One setter gets true and the other false, so the log at the end would reveal swapped channels
  // or a flag that is not passed on.
  EXPECT_EQ(Call(kSetDataCollectionChannel, EncodableList{"app", true}),
            success_without_value);
  EXPECT_EQ(Call(kSetResourceManagementChannel, EncodableList{"app", false}),
            success_without_value);
  // The request is a list with the one-byte string "a", which is the name the log shows for
  // Delete; the reply is a list with a single null.
  EXPECT_EQ(
      ToHex(messenger_.Deliver(kDeleteChannel, FromHex("0c 01 07 01 61"))[0]),
      "0c 01 00");

  EXPECT_EQ(
      api_.calls,
      (std::vector<std::string>{
          "InitializeApp app k", "InitializeCore", "OptionsFromResource",
          "SetAutomaticDataCollectionEnabled app true",
          "SetAutomaticResourceManagementEnabled app false", "Delete a"}));
}

struct FailureCase {
  const char* name;
  const char* channel;
  // Kept as bytes so that well-formed and malformed messages can share one table.
  std::vector<uint8_t> message;
  EncodableValue expected_reply;
};

std::vector<uint8_t> Bytes(const EncodableValue& value) {
  return *GetCodec().EncodeMessage(value);
}

// Messages the handlers refuse before calling the implementation.
TEST_F(HostApiTest, ArgumentFailures) {
  const EncodableValue options = CustomEncodableValue(BareOptions());
  const EncodableValue response =
      CustomEncodableValue(CoreInitializeResponse("n", BareOptions(), {}));
  // Builds 1000 lists nested in one another, each with one element, in 2000 bytes; the innermost
  // announces an element that never comes. The expected answer is the same as for the empty
  // message, so the handler is left without a list to read.
  std::vector<uint8_t> deep;
  for (int i = 0; i < 1000; ++i) {
    deep.push_back(0x0c);
    deep.push_back(0x01);
  }
  // The rows fix the order of the checks. Arguments are judged from left to right, and for each
  // one absence comes first, then null, then the wrong type, then, for initializeApp's name, the
  // encoding. So a null name hides the number after it. Broken parts differ as well: a record that
  // cannot be read still fills its place in the list and fails as "Bad any_cast", while a string
  // claiming too many bytes leaves the list short and fails as "invalid vector subscript".
  const FailureCase cases[] = {
      {"message not a list", kInitializeAppChannel, Bytes("a"),
       HandlerError("bad variant access")},
      {"empty message",
       kInitializeAppChannel,
       {},
       HandlerError("bad variant access")},
      {"no element 0", kInitializeAppChannel, Bytes(EncodableList{}),
       HandlerError("invalid vector subscript")},
      {"no element 1", kInitializeAppChannel, Bytes(EncodableList{"a"}),
       HandlerError("invalid vector subscript")},
      {"null name wins over anything after it", kInitializeAppChannel,
       Bytes(EncodableList{EncodableValue(), 5}),
       HandlerError("app_name_arg unexpectedly null.")},
      {"name not a string", kInitializeAppChannel,
       Bytes(EncodableList{5, EncodableValue()}),
       HandlerError("bad variant access")},
      {"null request", kInitializeAppChannel,
       Bytes(EncodableList{"a", EncodableValue()}),
       HandlerError("initialize_app_request_arg unexpectedly null.")},
      {"request of the wrong kind", kInitializeAppChannel,
       Bytes(EncodableList{"a", 5}), HandlerError("bad variant access")},
      {"request holds another record", kInitializeAppChannel,
       Bytes(EncodableList{"a", response}), HandlerError("Bad any_cast")},
      {"request record malformed", kInitializeAppChannel,
       FromHex("0c 02 07 01 61 81 0c 01 07 00"), HandlerError("Bad any_cast")},
      {"request record claims four billion fields", kInitializeAppChannel,
       FromHex("0c 02 07 01 61 81 0c ff ff ff ff ff"),
       HandlerError("Bad any_cast")},
      {"name claims four billion bytes", kInitializeAppChannel,
       FromHex("0c 02 07 ff ff ff ff ff 61"),
       HandlerError("invalid vector subscript")},
      {"message nested too deeply", kInitializeAppChannel, deep,
       HandlerError("bad variant access")},
      {"setter: null name", kSetDataCollectionChannel,
       Bytes(EncodableList{EncodableValue(), true}),
       HandlerError("app_name_arg unexpectedly null.")},
      {"setter: null flag", kSetDataCollectionChannel,
       Bytes(EncodableList{"a", EncodableValue()}),
       HandlerError("enabled_arg unexpectedly null.")},
      {"setter: flag not a bool", kSetDataCollectionChannel,
       Bytes(EncodableList{"a", "yes"}), HandlerError("bad variant access")},
      {"setter: no flag", kSetDataCollectionChannel, Bytes(EncodableList{"a"}),
       HandlerError("invalid vector subscript")},
      {"other setter: null flag", kSetResourceManagementChannel,
       Bytes(EncodableList{"a", EncodableValue()}),
       HandlerError("enabled_arg unexpectedly null.")},
      {"other setter: not a list", kSetResourceManagementChannel, Bytes(true),
       HandlerError("bad variant access")},
      {"delete: empty list", kDeleteChannel, Bytes(EncodableList{}),
       HandlerError("invalid vector subscript")},
      {"delete: null name", kDeleteChannel,
       Bytes(EncodableList{EncodableValue()}),
       HandlerError("app_name_arg unexpectedly null.")},
      {"delete: name is a record", kDeleteChannel,
       Bytes(EncodableList{options}), HandlerError("bad variant access")},
      {"name not UTF-8 wins over a null request", kInitializeAppChannel,
       FromHex("0c 02 07 02 61 ff 00"),
       HandlerError("app_name_arg is not valid UTF-8.")},
  };
  // Captures what handling malformed messages may print. The text is thrown away after the loop,
  // but GetCapturedStderr must still be called there to end the capture.
  CaptureStderr();
  for (const FailureCase& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(Call(c.channel, c.message), c.expected_reply);
  }
  GetCapturedStderr();
  // Each row was refused before the implementation was called. This has to come ahead of the
  // delivery below, which does add an entry.
  EXPECT_TRUE(api_.calls.empty());
  // The channels serve the next message as usual.
  EXPECT_EQ(Call(kDeleteChannel, EncodableList{"a"}),
            EncodableValue(EncodableList{EncodableValue()}));
}

// Non-ASCII text, up to four-byte sequences, passes as it came.
TEST_F(HostApiTest, WellFormedNonAsciiTextReachesTheImplementationUnchanged) {
  // Holds one character each of two, three and four bytes: C3 A9, E4 B8 AD and F0 9F 98 80.
  const std::string name = "caf\xC3\xA9 \xE4\xB8\xAD \xF0\x9F\x98\x80";
  // The same text serves as API key, which is why the log expects it twice after "InitializeApp".
  CoreFirebaseOptions options(name, "i", "s", "p");
  options.set_option_13("\xF4\x8F\xBF\xBF");  // U+10FFFF
  const EncodableValue reply =
      Call(kInitializeAppChannel,
           EncodableList{name, CustomEncodableValue(options)});
  const auto& response = flutter::AnyCast<CoreInitializeResponse>(
      flutter::Get<CustomEncodableValue>(
          flutter::ElementAt(flutter::Get<EncodableList>(reply), 0)));
  EXPECT_EQ(response.name(), name);
  ASSERT_NE(response.options().option_13(), nullptr);
  EXPECT_EQ(*response.options().option_13(), "\xF4\x8F\xBF\xBF");
  EXPECT_EQ(Call(kSetDataCollectionChannel, EncodableList{name, true}),
            EncodableValue(EncodableList{EncodableValue()}));
  EXPECT_EQ(Call(kDeleteChannel, EncodableList{name}),
            EncodableValue(EncodableList{EncodableValue()}));
  // The replies show that the text survives the way back; the log shows that the implementation
  // itself received the same bytes.
  EXPECT_EQ(api_.calls,
            (std::vector<std::string>{
                "InitializeApp " + name + " " + name,
                "SetAutomaticDataCollectionEnabled " + name + " true",
                "Delete " + name}));
}

// Only initializeApp's name up to its first NUL is judged here: that
// becomes the app's name, and bytes after it go nowhere. The options record
// and the per-app methods' names reach the implementation as they came,
// whatever their bytes; the plugin decides what it keeps.
TEST_F(HostApiTest, TextThatIsNotUtf8ElsewhereReachesTheImplementation) {
  CoreFirebaseOptions options = BareOptions();
  options.set_api_key("k\xC0\x80");       // overlong NUL
  options.set_option_13("\xED\xA0\x80");  // surrogate U+D800
  const std::string name("\xFF", 1);
  // Just the size is compared: one element means success, whereas a refusal would have three.
  EXPECT_EQ(flutter::Get<EncodableList>(
                Call(kInitializeAppChannel,
                     EncodableList{"a", CustomEncodableValue(options)}))
                .size(),
            1u);
  const EncodableValue success = EncodableList{EncodableValue()};
  EXPECT_EQ(Call(kSetDataCollectionChannel,
                 EncodableList{name, EncodableValue(true)}),
            success);
  EXPECT_EQ(Call(kSetResourceManagementChannel, EncodableList{name, false}),
            success);
  // The name is the single byte 80, a continuation byte with no lead before it. It is sent as raw
  // bytes and must arrive at Delete unchanged.
  EXPECT_EQ(Call(kDeleteChannel, FromHex("0c 01 07 01 80")), success);
  // The length 4 covers "b", the NUL, E4 and B8, the last two being the start of a three-byte
  // character that is cut short. Judging stops at the NUL, so "b" passes, and yet the log below
  // expects all four bytes: the handler checks a prefix but hands on the whole string.
  const std::string after_nul("b\0\xE4\xB8", 4);
  EXPECT_EQ(flutter::Get<EncodableList>(
                Call(kInitializeAppChannel,
                     EncodableList{after_nul, CustomEncodableValue(options)}))
                .size(),
            1u);
  EXPECT_EQ(api_.calls,
            (std::vector<std::string>{
                "InitializeApp a k\xC0\x80",
                "SetAutomaticDataCollectionEnabled " + name + " true",
                "SetAutomaticResourceManagementEnabled " + name + " false",
                "Delete \x80", "InitializeApp " + after_nul + " k\xC0\x80"}));
}

// Errors that come from the implementation, on every channel.
TEST_F(HostApiTest, ImplementationFailures) {
  // One well-formed message for each channel, so that a failure can only come from the fake.
  const std::pair<const char*, EncodableValue> messages[] = {
      {kInitializeAppChannel,
       EncodableList{"a", CustomEncodableValue(BareOptions())}},
      {kInitializeCoreChannel, EncodableValue()},
      {kOptionsFromResourceChannel, EncodableValue()},
      {kSetDataCollectionChannel, EncodableList{"a", true}},
      {kSetResourceManagementChannel, EncodableList{"a", true}},
      {kDeleteChannel, EncodableList{"a"}},
  };
  // An error returned by the implementation keeps its own code, message and details. An exception
  // is answered like a handler's error: its text as code, "Error" as message and null details.
  const struct {
    Answer answer;
    EncodableValue expected_reply;
  } answers[] = {
      {Answer::kError,
       EncodableList{"code-x", "message-x", EncodableMap{{"d", 1}}}},
      {Answer::kThrow, HandlerError("implementation failed")},
      {Answer::kThrowStdGet, HandlerError("bad variant access")},
      {Answer::kThrowAnyCast, HandlerError("Bad any_cast")},
  };
  for (const auto& a : answers) {
    api_.answer = a.answer;
    for (const auto& [channel, message] : messages) {
      SCOPED_TRACE(channel);
      EXPECT_EQ(Call(channel, message), a.expected_reply);
    }
  }
  // Four answers times six channels make 24 calls, as the log is not cleared between rounds. It
  // shows that the error replies came from the implementation and not from an earlier refusal of
  // the arguments.
  EXPECT_EQ(api_.calls.size(), 4 * 6u);
}

TEST_F(HostApiTest, InitializeCoreReachesTheImplementationWhateverTheMessage) {
  // initializeCore takes no arguments, so its message is not examined: nothing at all, a null, a
  // string, an empty list and a lone byte must all lead to the same success reply.
  for (const char* hex : {"", "00", "07 01 61", "0c 00", "83"}) {
    SCOPED_TRACE(hex);
    CaptureStderr();
    EncodableValue reply = Call(kInitializeCoreChannel, FromHex(hex));
    GetCapturedStderr();
    EXPECT_EQ(flutter::Get<EncodableList>(reply).size(), 1u);
  }
  EXPECT_EQ(api_.calls.size(), 5u);
}

TEST_F(HostApiTest, SecondAnswerIsRefused) {
  api_.answer = Answer::kTwice;
  CaptureStderr();
  // Call also checks that exactly one reply came back, so a second answer that got through would
  // fail here before the warning is compared.
  EXPECT_EQ(Call(kDeleteChannel, EncodableList{"a"}),
            EncodableValue(EncodableList{EncodableValue()}));
  EXPECT_EQ(GetCapturedStderr(),
            "Error: Response can be set only once. Ignoring duplicate "
            "response.\n");
}

TEST_F(HostApiTest, AnswerCanComeAfterTheHandlerReturned) {
  api_.answer = Answer::kKeep;
  std::vector<std::vector<uint8_t>> replies;
  // This form of Deliver takes a callback in place of returning the replies, which is needed here
  // because none exists yet when it returns.
  ASSERT_TRUE(messenger_.Deliver(kSetDataCollectionChannel,
                                 Bytes(EncodableList{"a", false}),
                                 [&](const uint8_t* reply, size_t size) {
                                   // The bytes are copied at once, as the pointer is not relied on
                                   // after the callback has returned.
                                   replies.emplace_back(reply, reply + size);
                                 }));
  EXPECT_TRUE(replies.empty());
  // The handler has long returned, so the reply path must have been kept alive by the callback
  // copied into `kept`. The check above has to run first, or an early answer would go unnoticed.
  api_.kept();
  ASSERT_EQ(replies.size(), 1u);
  EXPECT_EQ(ToHex(replies[0]), "0c 01 00");
}

TEST_F(HostApiTest, SetUpWithoutImplementationRemovesTheHandlers) {
  // A null implementation removes the three channels of this interface alone. The delete channel
  // belongs to the other one and keeps its handler until that is taken down in turn.
  FirebaseCoreHostApi::SetUp(&messenger_, nullptr);
  EXPECT_FALSE(messenger_.HasHandler(kInitializeAppChannel));
  EXPECT_FALSE(messenger_.HasHandler(kInitializeCoreChannel));
  EXPECT_FALSE(messenger_.HasHandler(kOptionsFromResourceChannel));
  EXPECT_TRUE(messenger_.HasHandler(kDeleteChannel));
  FirebaseAppHostApi::SetUp(&messenger_, nullptr);
  EXPECT_FALSE(messenger_.HasHandler(kSetDataCollectionChannel));
  EXPECT_FALSE(messenger_.HasHandler(kSetResourceManagementChannel));
  EXPECT_FALSE(messenger_.HasHandler(kDeleteChannel));
}

TEST(WrapError, BuildsTheErrorEnvelope) {
  EXPECT_EQ(WrapError("text"), HandlerError("text"));
  // With just a code given, the message stays a default-constructed string and the details stay
  // null, but the envelope still has three elements, so a reader can tell it from success by its
  // size.
  EXPECT_EQ(WrapError(FlutterError("c")),
            EncodableValue(EncodableList{"c", "", EncodableValue()}));
}

}  // namespace
}  // namespace firebase_core_windows
