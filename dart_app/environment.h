// The application's settings come from the environment (the channel
// script's variables). Any thread.
#ifndef QUILLET_DART_APP_ENVIRONMENT_H_
#define QUILLET_DART_APP_ENVIRONMENT_H_

#include <string>

namespace quillet {
namespace dart_app {

// The value of the environment variable `name`; empty when it is unset.
std::wstring EnvironmentValue(const wchar_t* name);

}  // namespace dart_app
}  // namespace quillet

#endif  // QUILLET_DART_APP_ENVIRONMENT_H_
