// App::Create telling why it gave no app: for callers that must say why,
// such as the firebase_core plugin, without looking up or completing
// anything themselves. Same thread rules as App::Create.
#ifndef QUILLET_APP_CREATE_APP_H_
#define QUILLET_APP_CREATE_APP_H_

#include <string>

#include "app/app.h"
#include "app/app_options.h"

namespace firebase {
namespace internal {

// App::Create, which runs exactly this. When no app comes back and
// `why_not` is given, it receives why, as a sentence ending in a full stop:
// the required values still missing and the configuration file used ("API
// key missing from its options and from google-services.json, the
// configuration file used."), or that no configuration file in the working
// directory completed them.
App* CreateApp(const AppOptions& options, const char* name,
               std::string* why_not);

}  // namespace internal
}  // namespace firebase

#endif  // QUILLET_APP_CREATE_APP_H_
