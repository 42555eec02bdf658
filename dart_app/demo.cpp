#include "dart_app/demo.h"

#include <cstdio>
#include <memory>
#include <optional>

#include "base/win/utf16.h"
#include "dart_app/options_json.h"
#include "dart_app/read_file.h"
#include "embedding/wrapper/encodable_value.h"
#include "firebase_core/channel_names.h"
#include "firebase_core/core_initialize_response.h"
#include "firebase_core/pigeon_codec.h"

namespace quillet {
namespace dart_app {

namespace {

// `text` ending in a full stop; error messages may bring their own.
std::string Sentence(std::string text) {
  if (text.empty() || text.back() != '.') text += '.';
  return text;
}

using firebase_core_windows::CoreFirebaseOptions;
using firebase_core_windows::CoreInitializeResponse;
using firebase_core_windows::kInitializeAppChannel;
using firebase_core_windows::kInitializeCoreChannel;
using flutter::CustomEncodableValue;
using flutter::EncodableList;
using flutter::EncodableValue;

constexpr char kOptionsFileName[] = "firebase_options.json";
// The host's answer when neither the options nor a configuration file give
// the required values.
constexpr char kMissingOptionsCode[] = "missing-options";

// The answer of one channel call: the success value, or why there is none.
struct CallResult {
  // Set only for a one-element reply; a null inside that reply still counts as a value, so test
  // the optional itself and not its content.
  std::optional<EncodableValue> value;
  std::string error;
  // Stays empty when the engine stops, nothing answers or the shape is wrong, so comparing it with
  // kMissingOptionsCode matches only a real error reply.
  std::string error_code;  // the error reply's code, when there was one
  std::string error_message;
};

// Points into `list`, so the result must not outlive it; null covers both a short list and an
// element that is not a string.
const std::string* StringAt(const EncodableList& list, size_t index) {
  return index < list.size() ? std::get_if<std::string>(&list[index]) : nullptr;
}

CallResult Call(const QuilletEngineApi* engine, const char* channel,
                const EncodableValue& message) {
  const auto& codec = firebase_core_windows::GetCodec();
  std::unique_ptr<std::vector<uint8_t>> bytes = codec.EncodeMessage(message);
  std::vector<uint8_t> reply;
  // The receiver runs before this call returns, which is why `bytes` and `reply` can be locals.
  // The lambda captures nothing so that it converts to a C function pointer, and reaches `reply`
  // through `user_data`.
  const QuilletSendResult sent = engine->send_message(
      engine->engine, channel, bytes->data(), bytes->size(),
      [](const uint8_t* data, size_t size, void* user_data) {
        static_cast<std::vector<uint8_t>*>(user_data)->assign(data,
                                                              data + size);
      },
      &reply);
  CallResult result;
  if (sent != kQuilletSendReplied) {
    result.error = "the engine stopped";
    return result;
  }
  if (reply.empty()) {
    result.error = "nothing answers on the channel";
    return result;
  }
  std::unique_ptr<EncodableValue> decoded = codec.DecodeMessage(reply);
  const auto* list =
      decoded ? std::get_if<EncodableList>(decoded.get()) : nullptr;
  // The list's length tells success from failure: [value] succeeds, [code, message] or longer
  // fails if both are strings, and an empty list or another type ends in the last branch. A reply
  // of ["missing-options", "no file"] gives the error "missing-options: no file".
  if (list != nullptr && list->size() == 1) {
    result.value = (*list)[0];
  } else if (list != nullptr && list->size() >= 2 && StringAt(*list, 0) &&
             StringAt(*list, 1)) {
    result.error_code = *StringAt(*list, 0);
    result.error_message = *StringAt(*list, 1);
    result.error = result.error_code + ": " + result.error_message;
  } else {
    result.error = "an answer of unexpected shape";
  }
  return result;
}

// Reads the options file; nullopt when it does not exist, an error text in
// `error` when it exists but cannot be used.
std::optional<CoreFirebaseOptions> ReadOptionsFile(const std::string& path,
                                                   std::string* error) {
  // Lossy: invalid bytes in the path are substituted, not refused.
  std::string json;
  if (!ReadWholeFile(quillet::win::Utf8ToUtf16Lossy(path), &json)) {
    return std::nullopt;
  }
  std::map<std::string, std::string> members;
  if (!ParseJsonStringMembers(json, &members, error)) return std::nullopt;
  return OptionsFromMembers(members);
}

std::string OrNone(const std::string& value) {
  return value.empty() ? "(none)" : value;
}

void AddOptionalLine(const char* label, const std::string* value,
                     std::vector<std::string>* lines) {
  // A null or empty value drops the whole line, where OrNone would keep it with a placeholder.
  if (value != nullptr && !value->empty()) {
    lines->push_back(std::string("  ") + label + ": " + *value);
  }
}

}  // namespace

std::string MaskApiKey(const std::string& api_key) {
  if (api_key.empty()) return "(none)";
  // From eight characters on, at least half of the key stays hidden: "abcdefgh" shows as
  // "abcd********". The fixed run of asterisks does not give away the exact length.
  if (api_key.size() < 8) return "********";
  return api_key.substr(0, 4) + "********";
}

CoreFirebaseOptions OptionsFromMembers(
    const std::map<std::string, std::string>& members) {
  auto member = [&](const char* name) -> const std::string* {
    auto it = members.find(name);
    return it != members.end() ? &it->second : nullptr;
  };
  // A missing required member becomes an empty string and not a failure, leaving the host to
  // complete it or answer missing-options.
  auto required = [&](const char* name) {
    const std::string* value = member(name);
    return value != nullptr ? *value : std::string();
  };
  CoreFirebaseOptions options(required("apiKey"), required("appId"),
                              required("messagingSenderId"),
                              required("projectId"));
  using Setter = void (CoreFirebaseOptions::*)(std::string_view);
  // Pairs of member name and setter, so a further optional member needs only one more row. The
  // Setter type picks the setter form that takes a std::string_view.
  const std::pair<const char*, Setter> optional_fields[] = {
      {"authDomain", &CoreFirebaseOptions::set_option_4},
      {"databaseURL", &CoreFirebaseOptions::set_database_url},
      {"storageBucket", &CoreFirebaseOptions::set_storage_bucket},
      {"measurementId", &CoreFirebaseOptions::set_option_7},
      {"trackingId", &CoreFirebaseOptions::set_tracking_id},
      {"deepLinkURLScheme", &CoreFirebaseOptions::set_option_9},
      {"androidClientId", &CoreFirebaseOptions::set_option_10},
      {"iosClientId", &CoreFirebaseOptions::set_option_11},
      {"iosBundleId", &CoreFirebaseOptions::set_option_12},
      {"appGroupId", &CoreFirebaseOptions::set_option_13},
  };
  for (const auto& [name, setter] : optional_fields) {
    if (const std::string* value = member(name)) (options.*setter)(*value);
  }
  return options;
}

int RunDemo(const QuilletEngineApi* engine) {
  engine->draw_text(engine->engine, "Quillet\nInitialising Firebase...");
  std::vector<std::string> lines;
  // Failure is assumed until the default app is initialised or guidance is shown; the core call's
  // result does not change it.
  int status = 1;

  CallResult core = Call(engine, kInitializeCoreChannel, EncodableValue());
  if (core.value) {
    const auto* apps = std::get_if<EncodableList>(&*core.value);
    lines.push_back("Firebase core initialised; apps already running: " +
                    std::to_string(apps != nullptr ? apps->size() : 0) + ".");
  } else {
    lines.push_back(Sentence("Firebase core not initialised: " + core.error));
  }

  const std::string options_path =
      std::string(engine->assets_path) + "\\" + kOptionsFileName;
  std::string options_error;
  std::optional<CoreFirebaseOptions> options =
      ReadOptionsFile(options_path, &options_error);
  if (options) {
    lines.push_back(std::string("Options from ") + kOptionsFileName + ".");
  } else {
    if (!options_error.empty()) {
      lines.push_back(std::string(kOptionsFileName) +
                      " cannot be used: " + options_error + ".");
    }
    lines.push_back(
        "No options of its own: the configuration file in the working "
        "directory completes them.");
    // Both ways of having no options meet here: a missing file and an unusable one send four empty
    // strings to the host.
    options = CoreFirebaseOptions("", "", "", "");
  }

  CallResult app =
      Call(engine, kInitializeAppChannel,
           EncodableValue(EncodableList{EncodableValue(kDefaultAppName),
                                        CustomEncodableValue(*options)}));
  // Points into `app.value`, so `app` must stay alive and unchanged while the response is used.
  const CoreInitializeResponse* response = nullptr;
  if (app.value) {
    if (const auto* custom = std::get_if<CustomEncodableValue>(&*app.value)) {
      response = custom->TryGet<CoreInitializeResponse>();
    }
    // `error_code` is still empty here, so this case ends in the last branch below with status 1.
    if (response == nullptr) app.error = "an answer of unexpected shape";
  }
  lines.push_back("");
  if (response != nullptr) {
    const CoreFirebaseOptions& learned = response->options();
    lines.push_back("Default app \"" + response->name() + "\" initialised.");
    lines.push_back("  Project ID: " + OrNone(learned.project_id()));
    lines.push_back("  App ID: " + OrNone(learned.app_id()));
    lines.push_back("  API key: " + MaskApiKey(learned.api_key()));
    lines.push_back("  Messaging sender ID: " +
                    OrNone(learned.messaging_sender_id()));
    AddOptionalLine("Database URL", learned.database_url(), &lines);
    AddOptionalLine("Storage bucket", learned.storage_bucket(), &lines);
    if (learned.project_id() == kSampleProjectId) {
      lines.push_back("");
      lines.push_back(
          "This is the demo's sample configuration: an invented project, not "
          "a real one.");
    }
    status = 0;
  } else if (app.error_code == kMissingOptionsCode) {
    // Nothing is wrong with the program: it has not been told which
    // project to use yet.
    lines.push_back("No Firebase configuration yet: " + app.error_message);
    lines.push_back("");
    lines.push_back("To see the default app initialised, give Quillet one of:");
    lines.push_back(
        "  google-services.json or google-services-desktop.json (the Firebase "
        "console's");
    lines.push_back("    Android configuration) in the working directory;");
    lines.push_back(std::string("  ") + kOptionsFileName +
                    " (apiKey, appId, messagingSenderId, projectId) in");
    lines.push_back("    data\\flutter_assets beside Quillet.exe.");
    status = 0;
  } else {
    lines.push_back(Sentence("Default app not initialised: " + app.error));
  }

  // Blank entries separate paragraphs in the drawn text but are not printed: "A", "", "B" draws as
  // "Quillet\nA\n\nB" and prints two lines.
  std::string text = "Quillet";
  for (const std::string& line : lines) {
    text += "\n" + line;
    if (!line.empty()) std::printf("demo: %s\n", line.c_str());
  }
  std::fflush(stdout);
  engine->draw_text(engine->engine, text.c_str());
  return status;
}

}  // namespace dart_app
}  // namespace quillet
