#include "app/app.h"

#include "app/library_registry.h"

namespace firebase {

void App::RegisterLibrary(const char* library, const char* version) {
  firebase::RegisterLibrary(library, version);
}

std::string App::GetUserAgent() { return firebase::GetUserAgent(); }

}  // namespace firebase
