#include "dart_app/options_json.h"

#include <nlohmann/json.hpp>

namespace quillet {
namespace dart_app {

bool ParseJsonStringMembers(std::string_view json,
                            std::map<std::string, std::string>* members,
                            std::string* error) {
  members->clear();
  nlohmann::json document;
  try {
    // Strict JSON: no comments, no trailing commas; strings must be valid
    // UTF-8 with paired surrogate escapes.
    document = nlohmann::json::parse(json.begin(), json.end());
  } catch (const nlohmann::json::parse_error& parse_error) {
    *error = parse_error.what();
    return false;
  }
  if (!document.is_object()) {
    *error = std::string("not a JSON object but ") + document.type_name();
    return false;
  }
  for (const auto& [name, value] : document.items()) {
    if (value.is_string()) (*members)[name] = value.get<std::string>();
  }
  return true;
}

}  // namespace dart_app
}  // namespace quillet
