// Fuzz target: the six firebase_core channels served by the real plugin over
// the real app core, with a test messenger standing in for the embedding.
//
// Input: one selector byte (fuzz/channel_selector.h), then the message
// bytes. The selector picks the channel and whether a configuration file is
// in the working directory, so that both outcomes of completing options from
// a file are reached.
//
// Properties of every message:
// - The handler answers exactly once, before returning.
// - The answer is one well-formed value, no byte more: a one-element list
//   holding what the channel returns (a CoreInitializeResponse, a list of
//   them with one per app, a CoreFirebaseOptions or null), or an error list
//   of code, message (both strings) and details.
// - All text in it is well-formed UTF-8, record fields and map keys
//   included.
// - Only a successful initializeApp may add an app, at most one, and the app
//   its answer names exists.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "app/app.h"
#include "base/testing/files.h"
#include "embedding/wrapper/byte_buffer_streams.h"
#include "embedding/wrapper/encodable_value.h"
#include "embedding/wrapper/plugin_registrar.h"
#include "embedding/wrapper/testing/test_binary_messenger.h"
#include "firebase_core/core_firebase_options.h"
#include "firebase_core/core_initialize_response.h"
#include "firebase_core/firebase_core_plugin.h"
#include "firebase_core/pigeon_codec.h"
#include "fuzz/channel_selector.h"
#include "fuzz/fuzz_support.h"
#include "fuzz/value_checks.h"

namespace {

using firebase_core_windows::CoreFirebaseOptions;
using firebase_core_windows::CoreInitializeResponse;
using firebase_core_windows::FirebaseCorePlugin;
using firebase_core_windows::GetCodec;
using firebase_core_windows::PigeonInternalCodecSerializer;
using flutter::CustomEncodableValue;
using flutter::EncodableList;
using flutter::EncodableValue;
using quillet::fuzz::Fail;
using quillet::testing::Channel;

// Apps are never destroyed, and each one keeps a scheduler thread and a
// heartbeat file for the rest of the process, and every initializeCore reply
// lists them all. Past this many apps, messages that could create another
// are not delivered, so that memory, threads and the time of each message
// stay bounded however long a campaign runs; every other message still is.
// A few apps are enough for lists of several.
constexpr size_t kMaxApps = 8;

// A configuration file that completes every required value, in the work
// folder.
constexpr char kConfigurationFile[] = "google-services.json";
constexpr char kConfiguration[] = R"({
  "project_info": {"project_number": "1000", "project_id": "fuzz-project",
                   "storage_bucket": "fuzz-project.appspot.com"},
  "client": [{
    "client_info": {"mobilesdk_app_id": "1:1000:android:f00d",
                    "android_client_info": {"package_name": "com.example.fuzz"}},
    "api_key": [{"current_key": "AIzaFuzzKey"}]
  }]
})";

// Made once by LLVMFuzzerInitialize; the handlers keep the plugin, and
// neither is ever destroyed, like the apps.
// Owned by the registrar, which lives as long as the process.
quillet::testing::TestBinaryMessenger* g_messenger = nullptr;
bool g_configuration_present = false;

void SetConfigurationPresent(bool present) {
  if (present == g_configuration_present) return;
  const std::filesystem::path path =
      quillet::fuzz::WorkFolder() / kConfigurationFile;
  if (present) {
    if (!quillet::testing::WriteFileBytes(path, kConfiguration)) {
      Fail("cannot write the configuration file");
    }
  } else {
    quillet::testing::RemovePath(path);
    if (quillet::testing::PathExists(path)) {
      Fail("cannot remove the configuration file");
    }
  }
  g_configuration_present = present;
}

// True when `message` on initializeApp names an app that does not exist yet,
// so that delivering it may create one. Decoded with the channels' codec, as
// the handler decodes it.
bool NamesNewApp(const std::vector<uint8_t>& message) {
  // Held where the codec made it: a copy would cost as much as decoding.
  const auto decoded = GetCodec().DecodeMessage(message);
  const auto* args = std::get_if<EncodableList>(decoded.get());
  if (args == nullptr || args->empty()) return false;
  const auto* name = std::get_if<std::string>(&(*args)[0]);
  return name != nullptr && firebase::App::Find(name->c_str()) == nullptr;
}

template <typename R>
const R* RecordIn(const EncodableValue& value) {
  const auto* custom = std::get_if<CustomEncodableValue>(&value);
  return custom == nullptr ? nullptr : custom->TryGet<R>();
}

// Checks what a success reply of `channel` holds.
void CheckResult(Channel channel, const EncodableValue& result,
                 size_t apps_after) {
  switch (channel) {
    case Channel::kInitializeApp: {
      const auto* response = RecordIn<CoreInitializeResponse>(result);
      if (response == nullptr) Fail("initializeApp answered no response");
      if (firebase::App::Find(response->name().c_str()) == nullptr) {
        Fail("initializeApp answered an app that does not exist");
      }
      return;
    }
    case Channel::kInitializeCore: {
      const auto* apps = std::get_if<EncodableList>(&result);
      if (apps == nullptr || apps->size() != apps_after) {
        Fail("initializeCore answered another number of apps than exist");
      }
      for (const EncodableValue& app : *apps) {
        if (RecordIn<CoreInitializeResponse>(app) == nullptr) {
          Fail("initializeCore answered something else than a response");
        }
      }
      return;
    }
    case Channel::kOptionsFromResource:
      if (RecordIn<CoreFirebaseOptions>(result) == nullptr) {
        Fail("optionsFromResource answered no options");
      }
      return;
    default:
      if (!result.IsNull()) Fail("a method without a result answered one");
      return;
  }
}

// Checks one reply to a message on `channel`; true for a success reply.
bool CheckReply(Channel channel, const std::vector<uint8_t>& reply,
                size_t apps_after) {
  if (reply.empty()) Fail("a handler answered zero bytes");
  flutter::ByteBufferStreamReader reader(reply.data(), reply.size());
  const EncodableValue value =
      PigeonInternalCodecSerializer::GetInstance().ReadValue(&reader);
  if (reader.exhausted() || reader.BytesLeft() != 0) {
    Fail("a reply is not exactly one value");
  }
  if (quillet::fuzz::HoldsInvalidRecord(value)) {
    Fail("a reply holds a record of the wrong shape");
  }
  if (!quillet::fuzz::AllTextIsUtf8(value)) {
    Fail("a reply holds text that is not UTF-8");
  }
  const auto* envelope = std::get_if<EncodableList>(&value);
  if (envelope == nullptr) Fail("a reply is not a list");
  if (envelope->size() == 1) {
    CheckResult(channel, (*envelope)[0], apps_after);
    return true;
  }
  if (envelope->size() != 3 ||
      !std::holds_alternative<std::string>((*envelope)[0]) ||
      !std::holds_alternative<std::string>((*envelope)[1])) {
    Fail("a reply is neither a result nor an error");
  }
  return false;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
  quillet::fuzz::PrepareFuzzProcess(*argc, *argv);
  g_messenger = new quillet::testing::TestBinaryMessenger();
  static auto* registrar = new flutter::PluginRegistrar(
      std::unique_ptr<flutter::BinaryMessenger>(g_messenger));
  FirebaseCorePlugin::RegisterWithRegistrar(registrar);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  const quillet::fuzz::ChannelSelection selection =
      quillet::fuzz::ReadSelector(data[0]);
  const Channel channel = selection.channel;
  SetConfigurationPresent(selection.with_configuration);
  const std::vector<uint8_t> message(data + 1, data + size);

  const size_t apps_before = firebase::App::GetApps().size();
  if (channel == Channel::kInitializeApp && apps_before >= kMaxApps &&
      NamesNewApp(message)) {
    return 0;
  }
  std::vector<std::vector<uint8_t>> replies;
  {
    // The plugin looks for configuration files in the working directory.
    quillet::testing::ScopedWorkingDirectory in_work_folder(
        quillet::fuzz::WorkFolder());
    replies =
        g_messenger->Deliver(quillet::testing::ChannelName(channel), message);
  }
  const size_t apps_after = firebase::App::GetApps().size();
  if (replies.size() != 1) Fail("a handler did not answer exactly once");
  const bool success = CheckReply(channel, replies[0], apps_after);

  const size_t may_add = channel == Channel::kInitializeApp && success ? 1 : 0;
  if (apps_after < apps_before || apps_after - apps_before > may_add) {
    Fail("a message changed the number of apps it must not change");
  }
  return 0;
}
