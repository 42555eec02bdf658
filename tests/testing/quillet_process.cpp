/*
 * Derives the bundle's paths from the test executable's folder and prepares child-process options
 * in which no channel script is inherited by accident.
 */
#include "tests/testing/quillet_process.h"

namespace quillet {
namespace testing {

std::filesystem::path BundleDirectory() {
  return ExecutableDirectory().parent_path() / "bundle";
}

std::filesystem::path QuilletPath() {
  return BundleDirectory() / "Quillet.exe";
}

ProcessOptions QuilletOptions(const std::filesystem::path& executable) {
  ProcessOptions options;
  options.executable = executable;
  // ScriptEnvironment uses the same two names; keep both lists in step.
  options.removed_environment = {L"QUILLET_CHANNEL_SCRIPT",
                                 L"QUILLET_CHANNEL_REPLIES"};
  return options;
}

}  // namespace testing
}  // namespace quillet
