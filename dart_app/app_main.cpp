// The application the engine runs (data/app.so): reports its entry-point
// arguments on standard output (see argument_report.h), then runs the
// scripted mode when QUILLET_CHANNEL_SCRIPT names a script, else the demo.
#include <windows.h>

#include <cstdio>
#include <string>

#include "dart_app/argument_report.h"
#include "dart_app/channel_script.h"
#include "dart_app/demo.h"
#include "dart_app/environment.h"
#include "embedding/app_interface.h"

namespace {

// The value of an environment variable; empty when unset.

}  // namespace

extern "C" __declspec(dllexport) int QuilletAppMain(
    const QuilletEngineApi* engine, int argc, const char* const* argv) {
  std::fputs(quillet::dart_app::ArgumentReport(argc, argv).c_str(), stdout);
  std::fflush(stdout);
  const std::wstring script =
      quillet::dart_app::EnvironmentValue(L"QUILLET_CHANNEL_SCRIPT");
  if (!script.empty()) {
    return quillet::dart_app::RunScriptedMode(
        engine, script,
        quillet::dart_app::EnvironmentValue(L"QUILLET_CHANNEL_REPLIES"));
  }
  return quillet::dart_app::RunDemo(engine);
}
