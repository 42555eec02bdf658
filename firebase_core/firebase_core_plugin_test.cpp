// The firebase_core plugin end to end from channel bytes to the app core and
// back: messages are encoded with the channels' codec, delivered through a
// test messenger to the handlers the plugin installs, and the replies are
// decoded again. No embedding takes part.
#include "firebase_core/firebase_core_plugin.h"
#include "firebase_core/testing/channels.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "app/app.h"
#include "app/work_counts.h"
#include "base/testing/files.h"
#include "base/testing/log_capture.h"
#include "base/utf8.h"
#include "embedding/wrapper/plugin_registrar.h"
#include "embedding/wrapper/testing/codec_test_util.h"
#include "embedding/wrapper/testing/test_binary_messenger.h"
#include "firebase_core/firebase_plugin_registry.h"
#include "firebase_core/pigeon_codec.h"

namespace firebase_core_windows {
namespace {

using flutter::CustomEncodableValue;
using flutter::EncodableList;
using flutter::EncodableMap;
using flutter::EncodableValue;
using quillet::testing::kDeleteChannel;
using quillet::testing::kInitializeAppChannel;
using quillet::testing::kInitializeCoreChannel;
using quillet::testing::kOptionsFromResourceChannel;
using quillet::testing::kSetDataCollectionChannel;
using quillet::testing::kSetResourceManagementChannel;
using quillet::testing::LogCapture;
using quillet::testing::ScopedTempDir;
using quillet::testing::ScopedWorkingDirectory;
using quillet::testing::TestBinaryMessenger;
using quillet::testing::WriteFileBytes;

// All four parameters are strings, so two swapped arguments still compile. The order is API key,
// app id, sender id, project id, as the CoreFirebaseOptions constructor takes them, and the tests
// rely on it when they pass short literals such as "k", "i", "s", "p".
CoreFirebaseOptions Options(const std::string& api_key,
                            const std::string& app_id,
                            const std::string& sender,
                            const std::string& project) {
  return CoreFirebaseOptions(api_key, app_id, sender, project);
}

// The plugin registered with a registrar over a test messenger, driven with
// encoded messages.
class PluginChannels {
 public:
  // `messenger_` has to stay declared ahead of `registrar_`: members initialise in declaration
  // order, and the registrar takes ownership of the object whose address was stored one step
  // earlier. The raw pointer is kept because Call still needs Deliver after ownership has moved.
  PluginChannels()
      : messenger_(new TestBinaryMessenger()),
        registrar_(std::unique_ptr<TestBinaryMessenger>(messenger_)) {
    FirebaseCorePlugin::RegisterWithRegistrar(&registrar_);
  }

  // Delivers `message` on `channel` and decodes the one reply.
  EncodableValue Call(const std::string& channel,
                      const EncodableValue& message) {
    const auto& codec = FirebaseCoreHostApi::GetCodec();
    std::unique_ptr<std::vector<uint8_t>> bytes = codec.EncodeMessage(message);
    std::vector<std::vector<uint8_t>> replies =
        messenger_->Deliver(channel, *bytes);
    // ASSERT_EQ cannot be used in a function that returns a value, so the count is only recorded
    // here. The next line then keeps replies[0] from being read when the handler did not answer.
    EXPECT_EQ(replies.size(), 1u);
    if (replies.empty()) return EncodableValue();
    std::unique_ptr<EncodableValue> reply =
        codec.DecodeMessage(replies[0].data(), replies[0].size());
    // A reply without a decoded value becomes a null value here instead of a null dereference; a
    // caller that expects a list then fails in std::get.
    return reply ? *reply : EncodableValue();
  }

  // initializeApp; the response of a success reply, or fails the test.
  CoreInitializeResponse InitializeApp(const std::string& name,
                                       const CoreFirebaseOptions& options) {
    EncodableValue reply =
        Call(kInitializeAppChannel,
             EncodableValue(EncodableList{EncodableValue(name),
                                          CustomEncodableValue(options)}));
    // SuccessValue returns a reference into the local `reply`; ResponseOf copies the record out
    // before that local is destroyed.
    return ResponseOf(SuccessValue(reply));
  }

  // initializeCore; the responses of a success reply.
  std::vector<CoreInitializeResponse> InitializeCore() {
    EncodableValue reply = Call(kInitializeCoreChannel, EncodableValue());
    std::vector<CoreInitializeResponse> responses;
    // The envelope's single element is itself the list of apps, so an answer without apps is a
    // list holding an empty list. The loop refers into `reply`, which therefore has to be a named
    // variable that outlives it.
    for (const EncodableValue& app :
         std::get<EncodableList>(SuccessValue(reply))) {
      responses.push_back(ResponseOf(app));
    }
    return responses;
  }

  // The result refers into `reply`, so the argument must outlive it. An error reply has three
  // elements: the size check records a failure and prints the reply, yet the first element, the
  // error code, is still returned, and a caller expecting a record or a list then fails in
  // std::get. An empty list makes at(0) throw.
  static const EncodableValue& SuccessValue(const EncodableValue& reply) {
    const auto& list = std::get<EncodableList>(reply);
    EXPECT_EQ(list.size(), 1u) << quillet::testing::DebugString(reply);
    return list.at(0);
  }

  // Two layers come off: the variant must hold a custom value, and that value must hold exactly a
  // CoreInitializeResponse. A mismatch in either throws, which fails the running test. The result
  // is a copy and does not depend on `value`.
  static CoreInitializeResponse ResponseOf(const EncodableValue& value) {
    return std::any_cast<CoreInitializeResponse>(
        std::get<CustomEncodableValue>(value).value());
  }

 private:
  TestBinaryMessenger* messenger_;  // owned by the registrar
  flutter::PluginRegistrar registrar_;
};

// A FlutterFire plugin that reports the app's name and counts
// re-initialisations.
class FakeFirebasePlugin : public FlutterFirebasePlugin {
 public:
  explicit FakeFirebasePlugin(std::string tag) : tag_(std::move(tag)) {}
  // The tag tells which plugin answered and the app name tells which app it was asked about, so
  // one comparison of the map checks both.
  EncodableMap GetPluginConstants(const firebase::App& app) override {
    return EncodableMap{{EncodableValue("tag"), EncodableValue(tag_)},
                        {EncodableValue("app"), EncodableValue(app.name())}};
  }
  void OnCoreReinitialized() override { ++reinitialized; }
  int reinitialized = 0;

 private:
  std::string tag_;
};

// A working directory with no configuration file, so nothing completes
// options behind a test's back.
class FirebaseCorePluginTest : public ::testing::Test {
 protected:
  // The order of these members matters. The folder must exist before its path is used, and the
  // plugin is registered last, when the process already runs in the empty folder. Destruction goes
  // the other way round, so the folder outlives the two others.
  ScopedTempDir folder_;
  ScopedWorkingDirectory working_directory_{folder_.path()};
  PluginChannels channels_;
};

// The app registry and the plugin registry are process-wide and never
// shrink: these checks run in a fresh process each (a death-test child)
// and end it with 0 when they hold.
[[noreturn]] void InitializeCoreOnAFreshProcess() {
  PluginChannels channels;
  // The registry stores just the address of this local. The address stays good because the
  // function ends in std::exit, which does not unwind the stack, so `plugin` is never destroyed
  // while the registry points at it.
  FakeFirebasePlugin plugin("p");
  FirebasePluginRegistry::GetInstance().Register("plugins.flutter.io/p",
                                                 &plugin);

  // No apps: an empty list inside the success list, and nobody told.
  bool ok = channels.InitializeCore().empty() && plugin.reinitialized == 0;

  // The apps are created as b, default, a and expected back as a, b, default, so a listing in
  // order of creation would fail the check below.
  const CoreFirebaseOptions options = Options("k", "i", "s", "p");
  channels.InitializeApp("b", options);
  channels.InitializeApp(firebase::kDefaultAppName, options);
  channels.InitializeApp("a", options);
  std::vector<CoreInitializeResponse> apps = channels.InitializeCore();
  // The size is tested before the three elements are indexed, and && stops at the first false, so
  // a short list gives exit code 1 and no out-of-range access. The counter must be exactly 1: the
  // first initializeCore left it at 0 and the second raised it once.
  ok = ok && plugin.reinitialized == 1 && apps.size() == 3 &&
       apps[0].name() == "a" && apps[1].name() == "b" &&
       apps[2].name() == firebase::kDefaultAppName;
  // The parent sees just the exit code. An EXPECT that fails inside Call prints in the child but
  // does not change that code, which is why the conditions are gathered in `ok`.
  std::exit(ok ? 0 : 1);
}

[[noreturn]] void ConstantsOfTheLastPluginPerChannelName() {
  PluginChannels channels;
  // Both plugins go under the same channel name, and Register overwrites the map entry, so
  // `second` alone should be asked for constants. As above, the locals stay alive until the
  // process ends.
  FakeFirebasePlugin first("first");
  FakeFirebasePlugin second("second");
  FirebasePluginRegistry::GetInstance().Register("plugins.flutter.io/x",
                                                 &first);
  FirebasePluginRegistry::GetInstance().Register("plugins.flutter.io/x",
                                                 &second);
  CoreInitializeResponse response =
      channels.InitializeApp("constants", Options("k", "i", "s", "p"));
  // The whole map is compared, so an entry left by a plugin from another test would break the
  // equality too. That is one reason this check needs a process of its own.
  const EncodableMap expected{
      {EncodableValue("plugins.flutter.io/x"),
       EncodableValue(EncodableMap{
           {EncodableValue("tag"), EncodableValue("second")},
           {EncodableValue("app"), EncodableValue("constants")}})}};
  std::exit(response.plugin_constants() == expected ? 0 : 1);
}

TEST_F(FirebaseCorePluginTest,
       InitializeCoreListsAppsAndTellsPluginsOnTheSecondCall) {
  EXPECT_EXIT(InitializeCoreOnAFreshProcess(), ::testing::ExitedWithCode(0),
              "");
}

TEST_F(FirebaseCorePluginTest, PluginConstantsAppearOncePerChannelName) {
  EXPECT_EXIT(ConstantsOfTheLastPluginPerChannelName(),
              ::testing::ExitedWithCode(0), "");
}

TEST_F(FirebaseCorePluginTest, RegisteringAddsTheLibraryToTheUserAgent) {
  // The fixture has already registered the plugin through `channels_`, so the body needs no call.
  // A substring is matched because the user agent may hold other entries as well.
  EXPECT_THAT(firebase::App::GetUserAgent(),
              ::testing::HasSubstr("flutter-fire-core/4.7.0"));
}

TEST_F(FirebaseCorePluginTest, TrackingIdIsStoredButNotReported) {
  // The optional fields are chosen to take different paths: the tracking id is stored by the core
  // but left out of the reply, the storage bucket comes back, and option 4 is dropped by the
  // plugin.
  CoreFirebaseOptions options = Options("key", "app", "sender", "project");
  options.set_tracking_id("UA-1");
  options.set_database_url("");
  options.set_storage_bucket("bucket");
  options.set_option_4("carried");

  CoreInitializeResponse response =
      channels_.InitializeApp("tracking", options);

  // Looks past the channel into the app core, since the reply cannot show what was stored but not
  // reported. The ASSERT protects the dereferences that follow.
  const firebase::App* app = firebase::App::Find("tracking");
  ASSERT_NE(app, nullptr);
  EXPECT_EQ(app->options().tracking_id, "UA-1");
  EXPECT_EQ(app->options().database_url, "");
  EXPECT_EQ(response.name(), "tracking");
  EXPECT_EQ(response.options().api_key(), "key");
  EXPECT_EQ(response.options().app_id(), "app");
  EXPECT_EQ(response.options().messaging_sender_id(), "sender");
  EXPECT_EQ(response.options().project_id(), "project");
  // Accessors of optional fields return a pointer that is null when the field is absent, unlike
  // the required ones above, which are compared as strings.
  EXPECT_EQ(response.options().tracking_id(), nullptr);
  EXPECT_EQ(response.options().database_url(), nullptr);  // present but empty
  ASSERT_NE(response.options().storage_bucket(), nullptr);
  EXPECT_EQ(*response.options().storage_bucket(), "bucket");
  EXPECT_EQ(response.options().option_4(), nullptr);
  EXPECT_EQ(response.data_collection_enabled(), nullptr);
}

TEST_F(FirebaseCorePluginTest, TheSameNameTwiceKeepsTheFirstOptions) {
  // The first call creates the app. The second must find it and succeed with the stored options,
  // so k1 and p1 come back although k2 and p2 were sent.
  channels_.InitializeApp("twice", Options("k1", "i1", "s1", "p1"));
  CoreInitializeResponse second =
      channels_.InitializeApp("twice", Options("k2", "i2", "s2", "p2"));
  EXPECT_EQ(second.options().api_key(), "k1");
  EXPECT_EQ(second.options().project_id(), "p1");
}

TEST_F(FirebaseCorePluginTest, RejectedOptionsAnswerAnError) {
  // Goes through Call because InitializeApp expects a one-element success list, while a refusal
  // has three elements: code, message and details.
  EncodableValue reply =
      channels_.Call(kInitializeAppChannel,
                     EncodableValue(EncodableList{
                         EncodableValue("rejected"),
                         CustomEncodableValue(Options("", "app", "", ""))}));
  const auto& list = std::get<EncodableList>(reply);
  ASSERT_EQ(list.size(), 3u);
  EXPECT_EQ(std::get<std::string>(list[0]), kMissingOptionsErrorCode);
  EXPECT_EQ(
      std::get<std::string>(list[1]),
      "Firebase app \"rejected\" cannot be created: API key and project ID "
      "missing from its options, and no configuration file "
      "(google-services-desktop.json, google-services.json) in the working "
      "directory completed them.");
  EXPECT_TRUE(list[2].IsNull());
  // A refused request must leave nothing in the process-wide registry, or a later attempt under
  // the same name would get the half-configured app back.
  EXPECT_EQ(firebase::App::Find("rejected"), nullptr);
}

TEST_F(FirebaseCorePluginTest, RejectedOptionsNameTheFileUsedAndWhatItLacked) {
  // The file loads (a project and a client) but has no API key.
  WriteFileBytes(folder_.path() / "google-services.json", R"({
    "project_info": {"project_id": "file-project", "project_number": "42"},
    "client": [{"client_info": {"mobilesdk_app_id": "1:42:android:f",
                                "android_client_info": {"package_name": "x.y"}}}]})");
  // The client entry has no "api_key" list, so the project and the app id can come from the file
  // but the key cannot. The message must then name this file as the one used, in place of the
  // wording for a directory where no file completed the options.
  EncodableValue reply =
      channels_.Call(kInitializeAppChannel,
                     EncodableValue(EncodableList{
                         EncodableValue("partly"),
                         CustomEncodableValue(Options("", "", "", ""))}));
  const auto& list = std::get<EncodableList>(reply);
  ASSERT_EQ(list.size(), 3u);
  EXPECT_EQ(std::get<std::string>(list[0]), kMissingOptionsErrorCode);
  EXPECT_EQ(std::get<std::string>(list[1]),
            "Firebase app \"partly\" cannot be created: API key missing from "
            "its options and from google-services.json, the configuration "
            "file used.");
  EXPECT_EQ(firebase::App::Find("partly"), nullptr);
}

TEST_F(FirebaseCorePluginTest, AConfigurationFileCompletesMissingOptions) {
  WriteFileBytes(folder_.path() / "google-services.json", R"({
    "project_info": {"project_id": "file-project", "project_number": "42"},
    "client": [{"client_info": {"mobilesdk_app_id": "1:42:android:f",
                                "android_client_info": {"package_name": "x.y"}},
                "api_key": [{"current_key": "file-key"}]}]})");
  CoreInitializeResponse response =
      channels_.InitializeApp("completed", Options("", "", "sender", ""));
  EXPECT_EQ(response.options().api_key(), "file-key");
  EXPECT_EQ(response.options().app_id(), "1:42:android:f");
  EXPECT_EQ(response.options().project_id(), "file-project");
  // The file offers project number 42, yet the caller's "sender" is reported: the file fills gaps
  // and does not override what was given.
  EXPECT_EQ(response.options().messaging_sender_id(), "sender");
}

// initializeApp is App::Create and nothing more: the plugin adds no search
// of the app registry and no completion of options of its own, whether the
// app is new, refused or already there.
TEST_F(FirebaseCorePluginTest, InitializeAppAddsNoWorkToAppCreate) {
  using firebase::internal::GetWorkCounts;
  using firebase::internal::WorkCounts;
  firebase::AppOptions complete;
  complete.api_key = "k";
  complete.app_id = "i";
  complete.project_id = "p";
  // Each row has two app names because the direct call and the channel call must meet the same
  // situation; with a shared name the second call would find the app the first had created. The
  // third row repeats the names of the first, so the rows must run in this order: row one creates
  // both apps and row three finds them.
  const struct {
    const char* name;
    const char* direct_app;
    const char* channel_app;
    firebase::AppOptions options;
  } cases[] = {
      {"new app", "work-direct", "work-channel", complete},
      {"refused", "work-refused-direct", "work-refused-channel",
       firebase::AppOptions()},
      {"existing app", "work-direct", "work-channel", complete},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const WorkCounts start = GetWorkCounts();
    firebase::App::Create(c.options, c.direct_app);
    const WorkCounts middle = GetWorkCounts();
    // The reply is ignored on purpose, as the refused row answers with an error. Only the work
    // done between the two readings of the counters counts here.
    channels_.Call(
        kInitializeAppChannel,
        EncodableValue(EncodableList{
            EncodableValue(c.channel_app),
            CustomEncodableValue(CoreOptionsFromAppOptions(c.options))}));
    const WorkCounts end = GetWorkCounts();
    // Guards against an empty proof: if the counter never moved, the equality below would hold as
    // 0 == 0. With n lookups for the direct call, the channel call must add exactly n as well.
    EXPECT_GT(middle.registry_lookups, start.registry_lookups);
    EXPECT_EQ(end.registry_lookups - middle.registry_lookups,
              middle.registry_lookups - start.registry_lookups);
    EXPECT_EQ(end.option_completions - middle.option_completions,
              middle.option_completions - start.option_completions);
  }
}

// Text that is not UTF-8 never reaches the app core where a new app would
// keep and show it (its name, the option values it reports back, each up
// to its first NUL): the message is refused naming the argument, no app is
// created, nothing is logged, and initializeCore keeps answering the apps
// it knew, all in valid UTF-8.
TEST_F(FirebaseCorePluginTest, TextAnAppWouldKeepIsRefusedUnlessUtf8) {
  // Makes sure at least one app is known, so the comparison at the end has something to look at.
  // Apps from other tests may be listed too, hence a snapshot and not a fixed count.
  channels_.InitializeApp("utf8-kept", Options("k", "i", "s", "p"));
  const std::vector<CoreInitializeResponse> before = channels_.InitializeCore();

  CoreFirebaseOptions bad_bucket = Options("k", "i", "s", "p");
  // F5 cannot occur in UTF-8 at all, because the highest lead byte is F4.
  bad_bucket.set_storage_bucket("bucket-\xF5");
  CoreFirebaseOptions bad_url = Options("k", "i", "s", "p");
  bad_url.set_database_url("\xED\xA0\x80");  // surrogate U+D800
  // The bytes cover different ways to be malformed: C3 is a two-byte lead with nothing after it,
  // ED BF BF encodes a surrogate, and FF is never valid. In the last row C3 ends the API key and
  // A9 starts the app id. Joined they would read as one valid character, so a check over
  // concatenated fields would let them through; each field has to be judged alone.
  const struct {
    const char* name;
    std::string app_name;
    CoreFirebaseOptions options;
    const char* error;
  } cases[] = {
      {"app name", "utf8-bad-\xC3", Options("k", "i", "s", "p"),
       "app_name_arg is not valid UTF-8."},
      {"required option", "utf8-bad-key",
       Options("k\xED\xBF\xBF", "i", "s", "p"),
       "initialize_app_request_arg is not valid UTF-8."},
      {"sender id", "utf8-bad-sender", Options("k", "i", "\xFF", "p"),
       "initialize_app_request_arg is not valid UTF-8."},
      {"storage bucket", "utf8-bad-bucket", bad_bucket,
       "initialize_app_request_arg is not valid UTF-8."},
      {"database URL", "utf8-bad-url", bad_url,
       "initialize_app_request_arg is not valid UTF-8."},
      {"two fields whose halves would join into valid text", "utf8-split",
       Options("\xC3", "\xA9", "s", "p"),
       "initialize_app_request_arg is not valid UTF-8."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EncodableValue reply;
    std::vector<std::string> log;
    {
      // The capture covers the call alone. The lines are copied out before it ends, so the
      // expectations below run with logging back to normal.
      LogCapture capture;
      reply = channels_.Call(
          kInitializeAppChannel,
          EncodableValue(EncodableList{EncodableValue(c.app_name),
                                       CustomEncodableValue(c.options)}));
      log = capture.Lines();
    }
    EXPECT_EQ(reply, EncodableValue(EncodableList{EncodableValue(c.error),
                                                  EncodableValue("Error"),
                                                  EncodableValue()}));
    EXPECT_THAT(log, ::testing::IsEmpty());
    EXPECT_EQ(firebase::App::Find(c.app_name.c_str()), nullptr);
  }

  const std::vector<CoreInitializeResponse> after = channels_.InitializeCore();
  // Equal sizes are asserted first because the loop indexes `before` with positions from `after`.
  ASSERT_EQ(after.size(), before.size());
  for (size_t i = 0; i < after.size(); ++i) {
    EXPECT_EQ(after[i].name(), before[i].name());
    EXPECT_TRUE(quillet::IsValidUtf8(after[i].name()));
    // Walks the encoded fields instead of naming accessors, so each text field of the record is
    // covered. Fields that are null or not text give a null pointer and pass.
    for (const EncodableValue& field : after[i].options().ToEncodableList()) {
      const auto* text = std::get_if<std::string>(&field);
      EXPECT_TRUE(text == nullptr || quillet::IsValidUtf8(*text));
    }
  }
}

// Text that goes nowhere is not judged: an option the plugin drops, the
// tracking id (kept, but never reported, logged or written), bytes after a
// NUL (the app's copy ends there), options for a name that is taken (that
// app comes back unchanged, as for any other options), and the name given
// to the per-app methods, which change nothing and succeed.
TEST_F(FirebaseCorePluginTest, TextThatGoesNowhereIsNotJudged) {
  CoreFirebaseOptions carried = Options("k", "i", "s", "p");
  carried.set_option_13("\xED\xA0\x80");
  carried.set_tracking_id("UA-\xC0\x80");  // overlong NUL
  // The explicit length keeps the bytes behind the NUL: six letters, the NUL and F5 make 8.
  // Without it the string would end at "bucket" and the case would test nothing.
  carried.set_storage_bucket(std::string("bucket\0\xF5", 8));
  CoreInitializeResponse response =
      channels_.InitializeApp("utf8-carried", carried);
  EXPECT_EQ(response.name(), "utf8-carried");
  EXPECT_EQ(response.options().option_13(), nullptr);
  EXPECT_EQ(response.options().tracking_id(), nullptr);
  ASSERT_NE(response.options().storage_bucket(), nullptr);
  EXPECT_EQ(*response.options().storage_bucket(), "bucket");
  EXPECT_EQ(firebase::App::Find("utf8-carried")->options().tracking_id,
            "UA-\xC0\x80");

  // This key would be refused for a new app, but the name is taken by now, so the options are not
  // going to be kept anywhere.
  const CoreFirebaseOptions not_utf8 = Options("k\xFF", "i", "s", "p");
  {
    // ElementsAre demands exactly this one line, so an additional complaint about the text would
    // fail the test as well.
    LogCapture capture;
    response = channels_.InitializeApp("utf8-carried", not_utf8);
    EXPECT_THAT(capture.Lines(),
                ::testing::ElementsAre(
                    "ERROR: App utf8-carried already created, options "
                    "will not be applied."));
  }
  EXPECT_EQ(response.options().api_key(), "k");

  const std::vector<CoreInitializeResponse> apps = channels_.InitializeCore();
  const EncodableValue success = EncodableList{EncodableValue()};
  const EncodableValue name = std::string("utf8-\xFF");
  for (const char* channel :
       {kSetDataCollectionChannel, kSetResourceManagementChannel}) {
    SCOPED_TRACE(channel);
    // The name is malformed and belongs to no app, and the answer is still the plain success
    // envelope, a list with one null.
    EXPECT_EQ(channels_.Call(channel, EncodableList{name, true}), success);
  }
  EXPECT_EQ(channels_.Call(kDeleteChannel, EncodableList{name}), success);
  EXPECT_EQ(channels_.InitializeCore().size(), apps.size());
}

TEST_F(FirebaseCorePluginTest, OptionsFromResource) {
  // Without a configuration file: an error naming the files.
  EncodableValue missing =
      channels_.Call(kOptionsFromResourceChannel, EncodableValue());
  const auto& error = std::get<EncodableList>(missing);
  ASSERT_EQ(error.size(), 3u);
  EXPECT_EQ(std::get<std::string>(error[0]), kNoOptionsResourceErrorCode);
  EXPECT_THAT(std::get<std::string>(error[1]),
              ::testing::HasSubstr(
                  "google-services-desktop.json, google-services.json"));

  // The file appears after the first request has failed, in the same folder and with the same
  // plugin. The second request must find it, which shows that the earlier miss is not remembered.
  WriteFileBytes(folder_.path() / "google-services-desktop.json", R"({
    "project_info": {"project_id": "desk", "project_number": "7",
                     "firebase_url": "https://desk.example", "storage_bucket": "b"},
    "client": [{"client_info": {"mobilesdk_app_id": "1:7:android:d",
                                "android_client_info": {"package_name": "d"}},
                "api_key": [{"current_key": "desk-key"}],
                "services": {"analytics_service": {"analytics_property":
                                                   {"tracking_id": "UA-7"}}}}]})");
  EncodableValue found =
      channels_.Call(kOptionsFromResourceChannel, EncodableValue());
  // This any_cast yields a copy, and binding it to a const reference keeps the copy alive to the
  // end of the test.
  const auto& options = std::any_cast<CoreFirebaseOptions>(
      std::get<CustomEncodableValue>(PluginChannels::SuccessValue(found))
          .value());
  EXPECT_EQ(options.api_key(), "desk-key");
  EXPECT_EQ(options.app_id(), "1:7:android:d");
  // The sender id has no key of its own in the file; it comes from project_number, "7".
  EXPECT_EQ(options.messaging_sender_id(), "7");
  EXPECT_EQ(options.project_id(), "desk");
  ASSERT_NE(options.database_url(), nullptr);
  EXPECT_EQ(*options.database_url(), "https://desk.example");
  // The file does contain UA-7, so a null here means the id was left out of the answer and not
  // that it was missing.
  EXPECT_EQ(options.tracking_id(), nullptr);
}

TEST_F(FirebaseCorePluginTest, PerAppCallsSucceedAndChangeNothing) {
  channels_.InitializeApp("kept", Options("k", "i", "s", "p"));
  // One name is known and one is not, and both must get the same success answer, so the Dart side
  // cannot tell from a delete whether the app existed.
  const std::vector<EncodableValue> messages[] = {
      {EncodableValue("kept")}, {EncodableValue("no such app")}};
  for (const auto& message : messages) {
    EXPECT_EQ(
        channels_.Call(kDeleteChannel, EncodableValue(EncodableList(message))),
        EncodableValue(EncodableList{EncodableValue()}));
  }
  EXPECT_EQ(channels_.Call(kSetDataCollectionChannel,
                           EncodableValue(EncodableList{
                               EncodableValue("kept"), EncodableValue(false)})),
            EncodableValue(EncodableList{EncodableValue()}));
  // Checked last, after the delete and the setter have both named this app.
  EXPECT_NE(firebase::App::Find("kept"), nullptr);
}

}  // namespace
}  // namespace firebase_core_windows
