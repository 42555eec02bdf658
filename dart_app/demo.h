// The demo mode of the application: initialises the core and the default
// app through the firebase_core channels and shows what came back.
//
// Options come from firebase_options.json in the assets folder when that
// file exists (see options_json.h), else the options are empty and the
// host completes them from the configuration file in its working
// directory. The API key is never shown whole.
#ifndef QUILLET_DART_APP_DEMO_H_
#define QUILLET_DART_APP_DEMO_H_

#include <map>
#include <string>
#include <vector>

#include "embedding/app_interface.h"
#include "firebase_core/core_firebase_options.h"

namespace quillet {
namespace dart_app {

// The name of the default app on the channels.
inline constexpr char kDefaultAppName[] = "__FIRAPP_DEFAULT";

// The project ID of the sample configuration that ships with the demo
// (dart_app/sample/google-services.json), an invented project.
inline constexpr char kSampleProjectId[] = "quillet-sample-invented";

// The first four characters of `api_key` followed by eight asterisks; only
// asterisks for a key of fewer than eight characters; "(none)" when empty.
std::string MaskApiKey(const std::string& api_key);

// The record for the options file's members (by their Dart names).
firebase_core_windows::CoreFirebaseOptions OptionsFromMembers(
    const std::map<std::string, std::string>& members);

// The lines the demo shows: a title line, then what it learned. Draws an
// interim text first, then the outcome; also writes the outcome to standard
// output, one "demo: " line each. Without any configuration (the host
// answers missing-options) it shows what to put where. Returns 0 when the
// default app was initialised or guidance was shown, 1 on any other
// failure.
int RunDemo(const QuilletEngineApi* engine);

}  // namespace dart_app
}  // namespace quillet

#endif  // QUILLET_DART_APP_DEMO_H_
