// AppOptions: the identifiers with which a Firebase app is created, and
// their loading from a project configuration file.
//
// AppOptions is a plain value record of UTF-8 text fields, each empty when
// unset. The three required values are app_id, api_key and project_id.
// When a caller's options lack one of them, PopulateMissingFromDefaults
// takes the missing ones from a configuration file in the working
// directory ("google-services-desktop.json", else "google-services.json"):
// JSON in the format that the Firebase console issues for Android apps, at
// most 512000 bytes, read against the schema in app/google_services.h.
//
// Failures are logged (base/log.h) and come back as a null or false result;
// nothing throws. No state is shared: any thread may call these functions,
// as long as no other thread uses the record passed in during the call.
#ifndef QUILLET_APP_APP_OPTIONS_H_
#define QUILLET_APP_APP_OPTIONS_H_

#include <string>

namespace firebase {

struct AppOptions {
  // The Android package name of the configuration's client; only
  // LoadFromJsonConfig writes it. First part of an app's heartbeat key.
  std::string package_name;
  std::string api_key;  // required
  std::string app_id;   // required
  std::string database_url;
  std::string tracking_id;
  std::string messaging_sender_id;
  std::string storage_bucket;
  std::string project_id;  // required

  // Fills `options` from the configuration JSON in `config` (NUL-terminated,
  // UTF-8; neither may be null). Values are taken as the strings' bytes,
  // escaped NULs included; values the configuration does not hold are left
  // as they were. Keys the schema does not know are skipped at any
  // depth. Returns `options`, or null when the text does not parse, the
  // built buffer fails verification, or `project_info` or a client with an
  // Android package name is missing; on such a failure `options` may hold
  // values written before it was found. Logs each failure as an error and
  // each of database URL, storage bucket, project id, API key and app id
  // that is still empty as a warning.
  static AppOptions* LoadFromJsonConfig(const char* config,
                                        AppOptions* options);

  // Fills `options` from the first default configuration file in the
  // working directory that loads, and returns it; a file that fails leaves
  // nothing behind in `options`. Returns null, with an error naming the
  // files tried, when none loads. The name of the file that loaded goes to
  // `out_config_file` when given (left untouched when none loads).
  static AppOptions* LoadDefault(AppOptions* options,
                                 std::string* out_config_file = nullptr);

  // Completes this record's empty app_id, api_key and project_id from the
  // default configuration files (no other field is taken from them; nothing
  // is read when all three are set). A value that starts with a NUL counts
  // as empty, as it reads as empty text wherever it is used. Returns true
  // when all three are set afterwards; otherwise logs an error and returns
  // false. The
  // name of the configuration file that was used goes to `out_config_file`
  // when given; it is left untouched when no file was read or none loaded.
  bool PopulateMissingFromDefaults(std::string* out_config_file = nullptr);
};

// The default configuration files in the order they are tried, joined by
// ", ": "google-services-desktop.json, google-services.json".
std::string DefaultConfigFileNames();

// The required values that `options` lacks (empty, or starting with a NUL),
// in words: "API key", "app ID"
// and "project ID" in that order, joined by ", " and a final " and ".
// Empty when none is missing.
std::string MissingRequiredOptions(const AppOptions& options);

// Reads the configuration file at `path_utf8` whole (app/config_file.h,
// shared with other readers and writers) and runs
// AppOptions::LoadFromJsonConfig on its text with `options`. Returns false
// without logging when the file cannot be opened or read or is larger than
// kMaxConfigFileBytes; otherwise whether the text loaded.
bool LoadOptionsFromFile(const char* path_utf8, AppOptions* options);

}  // namespace firebase

#endif  // QUILLET_APP_APP_OPTIONS_H_
