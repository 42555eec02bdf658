#include "app/app_options.h"

#include <cstdint>
#include <string>
#include <vector>

#include "app/config_file.h"
#include "app/google_services.h"
#include "app/work_counts.h"
#include "base/log.h"
#include "flatbuffers/idl.h"

namespace firebase {
namespace {

// Default configuration files, tried in this order by bare name, so in the
// process's working directory.
constexpr const char* kDefaultConfigFiles[] = {
    "google-services-desktop.json",
    "google-services.json",
};

// Takes the string's bytes whole, an escaped NUL ("\u0000") among them.
void CopyIfPresent(const flatbuffers::String* value, std::string* field) {
  if (value != nullptr) *field = value->str();
}

// Whether a required value is missing: empty, or (as every user of it reads
// the value as text, up to its first NUL) one that starts with a NUL, which
// a configuration file can hold ("\u0000...") and would otherwise seem to
// supply.
bool ReadsAsEmpty(const std::string& value) { return value.c_str()[0] == '\0'; }

bool AnyRequiredMissing(const AppOptions& options) {
  return ReadsAsEmpty(options.app_id) || ReadsAsEmpty(options.api_key) ||
         ReadsAsEmpty(options.project_id);
}

// The first client whose client_info has android_client_info with a
// package_name (present counts, even when empty), or null.
const fbs::Client* SelectClient(const fbs::GoogleServices& root) {
  if (root.client() == nullptr) return nullptr;
  for (const fbs::Client* client : *root.client()) {
    const fbs::ClientInfo* info = client->client_info();
    if (info != nullptr && info->android_client_info() != nullptr &&
        info->android_client_info()->package_name() != nullptr) {
      return client;
    }
  }
  return nullptr;
}

void CopyClient(const fbs::Client& client, AppOptions* options) {
  const fbs::ClientInfo& info = *client.client_info();
  CopyIfPresent(info.android_client_info()->package_name(),
                &options->package_name);
  if (client.api_key() != nullptr) {
    for (const fbs::ApiKey* key : *client.api_key()) {
      if (key->current_key() != nullptr) {
        CopyIfPresent(key->current_key(), &options->api_key);
        break;
      }
    }
  }
  CopyIfPresent(info.mobilesdk_app_id(), &options->app_id);
  const fbs::Services* services = client.services();
  if (services != nullptr && services->analytics_service() != nullptr &&
      services->analytics_service()->analytics_property() != nullptr) {
    CopyIfPresent(
        services->analytics_service()->analytics_property()->tracking_id(),
        &options->tracking_id);
  }
}

void WarnAboutEmptyFields(const AppOptions& options) {
  const struct {
    const std::string& value;
    const char* label;
  } checked[] = {
      {options.database_url, "Database URL"},
      {options.storage_bucket, "Storage bucket"},
      {options.project_id, "Project ID"},
      {options.api_key, "API key"},
      {options.app_id, "App ID"},
  };
  for (const auto& field : checked) {
    if (field.value.empty()) {
      LogWarning("%s not set in the Firebase config.", field.label);
    }
  }
}

}  // namespace

AppOptions* AppOptions::LoadFromJsonConfig(const char* config,
                                           AppOptions* options) {
  flatbuffers::IDLOptions parser_options;
  parser_options.skip_unexpected_fields_in_json = true;
  flatbuffers::Parser parser(parser_options);
  if (!parser.Parse(fbs::kGoogleServicesSchema)) {
    LogError("parse_schema_ok");
    LogAssert("Failed to load Firebase resource schema: %s.",
              parser.error_.c_str());
  }

  // ParseJson accepts one JSON object and nothing else: unlike Parse, it
  // takes no schema declarations or include directives from the
  // configuration, so a configuration file cannot make the parser read
  // other files. Its nesting limit keeps deeply nested input off the stack.
  if (!parser.ParseJson(config)) {
    LogError(
        "Failed to parse Firebase config: %s. Check the config string passed "
        "to App::CreateFromJsonConfig()",
        parser.error_.c_str());
    return nullptr;
  }
  const uint8_t* buffer = parser.builder_.GetBufferPointer();
  if (!fbs::VerifyGoogleServicesBuffer(buffer, parser.builder_.GetSize())) {
    LogError(
        "Failed to parse Firebase config: integrity check failed. Check the "
        "config string passed to App::CreateFromJsonConfig()");
    return nullptr;
  }
  const fbs::GoogleServices& root = *fbs::GetGoogleServices(buffer);

  bool failed = false;
  const fbs::ProjectInfo* project = root.project_info();
  if (project == nullptr) {
    LogError("'project_info' not found in Firebase config.");
    failed = true;
  } else {
    CopyIfPresent(project->project_number(), &options->messaging_sender_id);
    CopyIfPresent(project->firebase_url(), &options->database_url);
    CopyIfPresent(project->project_id(), &options->project_id);
    CopyIfPresent(project->storage_bucket(), &options->storage_bucket);

    const fbs::Client* client = SelectClient(root);
    if (client == nullptr) {
      LogError(
          "'client' data (oauth client ID, API key etc.) not found in "
          "Firebase config.");
      failed = true;
    } else {
      CopyClient(*client, options);
    }
  }

  WarnAboutEmptyFields(*options);
  return failed ? nullptr : options;
}

AppOptions* AppOptions::LoadDefault(AppOptions* options,
                                    std::string* out_config_file) {
  for (const char* path : kDefaultConfigFiles) {
    // Each attempt fills a record of its own, so that values from a file
    // that is then rejected (missing client, no project) never reach the
    // target; fields a file does not hold keep the target's values.
    AppOptions attempt = *options;
    if (LoadOptionsFromFile(path, &attempt)) {
      *options = attempt;
      if (out_config_file != nullptr) *out_config_file = path;
      return options;
    }
  }
  LogError(
      "Unable to load Firebase app options ([%s] are missing or malformed)",
      DefaultConfigFileNames().c_str());
  return nullptr;
}

bool AppOptions::PopulateMissingFromDefaults(std::string* out_config_file) {
  internal::CountOptionCompletion();
  if (AnyRequiredMissing(*this)) {
    AppOptions defaults;
    if (LoadDefault(&defaults, out_config_file) == nullptr) {
      LogError(
          "Failed to load default options when attempting to populate "
          "missing fields");
    } else {
      if (ReadsAsEmpty(app_id)) app_id = defaults.app_id;
      if (ReadsAsEmpty(api_key)) api_key = defaults.api_key;
      if (ReadsAsEmpty(project_id)) project_id = defaults.project_id;
    }
  }
  if (AnyRequiredMissing(*this)) {
    LogError(
        "App ID, API key, and Project ID must be specified in App options.");
    return false;
  }
  return true;
}

std::string DefaultConfigFileNames() {
  std::string names;
  for (const char* path : kDefaultConfigFiles) {
    if (!names.empty()) names += ", ";
    names += path;
  }
  return names;
}

std::string MissingRequiredOptions(const AppOptions& options) {
  std::vector<const char*> missing;
  if (ReadsAsEmpty(options.api_key)) missing.push_back("API key");
  if (ReadsAsEmpty(options.app_id)) missing.push_back("app ID");
  if (ReadsAsEmpty(options.project_id)) missing.push_back("project ID");
  std::string text;
  for (size_t i = 0; i < missing.size(); ++i) {
    if (i > 0) text += i + 1 == missing.size() ? " and " : ", ";
    text += missing[i];
  }
  return text;
}

bool LoadOptionsFromFile(const char* path_utf8, AppOptions* options) {
  std::string text;
  if (!ReadConfigFile(path_utf8, &text)) return false;
  return AppOptions::LoadFromJsonConfig(text.c_str(), options) != nullptr;
}

}  // namespace firebase
