// The demo's options file, data/flutter_assets/firebase_options.json: one
// JSON object whose members are the options under their Dart names
// ("apiKey", "appId", "messagingSenderId", "projectId", "authDomain",
// "databaseURL", "storageBucket", "measurementId", "trackingId",
// "deepLinkURLScheme", "androidClientId", "iosClientId", "iosBundleId",
// "appGroupId"), each a string or null. Other members are ignored, whatever
// their value.
#ifndef QUILLET_DART_APP_OPTIONS_JSON_H_
#define QUILLET_DART_APP_OPTIONS_JSON_H_

#include <map>
#include <string>
#include <string_view>

namespace quillet {
namespace dart_app {

// The string members of the object in `json` by name (UTF-8; null members
// are left out), in place of what `members` held; or false, with `members`
// empty and `error` saying what is wrong. The text is read by
// nlohmann::json: strict JSON, valid UTF-8, every escape. Other values
// (numbers, booleans, arrays, objects) are checked and skipped.
bool ParseJsonStringMembers(std::string_view json,
                            std::map<std::string, std::string>* members,
                            std::string* error);

}  // namespace dart_app
}  // namespace quillet

#endif  // QUILLET_DART_APP_OPTIONS_JSON_H_
