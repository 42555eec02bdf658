// The application the engine runs (data/app.so): reports its entry-point
// arguments on standard output (see argument_report.h), then runs the
// scripted mode when QUILLET_CHANNEL_SCRIPT names a script, else the demo.
#include <windows.h>

#include <cstdio>
#include <string>

#include "dart_app/argument_report.h"
#include "dart_app/channel_script.h"
#include "dart_app/demo.h"
#include "embedding/app_interface.h"

namespace {

// The value of an environment variable; empty when unset.
std::wstring Environment(const wchar_t* name) {
  const DWORD size = GetEnvironmentVariableW(name, nullptr, 0);
  if (size == 0) return std::wstring();
  std::wstring value(size, L'\0');
  const DWORD length = GetEnvironmentVariableW(name, value.data(), size);
  value.resize(length < size ? length : 0);
  return value;
}

}  // namespace

extern "C" __declspec(dllexport) int QuilletAppMain(
    const QuilletEngineApi* engine, int argc, const char* const* argv) {
  std::fputs(quillet::dart_app::ArgumentReport(argc, argv).c_str(), stdout);
  std::fflush(stdout);
  const std::wstring script = Environment(L"QUILLET_CHANNEL_SCRIPT");
  if (!script.empty()) {
    return quillet::dart_app::RunScriptedMode(
        engine, script, Environment(L"QUILLET_CHANNEL_REPLIES"));
  }
  return quillet::dart_app::RunDemo(engine);
}
