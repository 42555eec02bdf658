// Starting programs of the bundle from end-to-end tests: where the bundle
// is, and the options that start Quillet.exe as a child process of the test
// (with base/testing/child_process.h, which this header includes for them).
//
// The bundle is found from the test executable's own path: the test runs as
// <build>/tests/<name>.exe, the bundle is <build>/bundle.
#ifndef QUILLET_TESTS_TESTING_QUILLET_PROCESS_H_
#define QUILLET_TESTS_TESTING_QUILLET_PROCESS_H_

#include <filesystem>
#include <string>

#include "base/testing/child_process.h"
#include "base/testing/files.h"

namespace quillet {
namespace testing {

// <build>/bundle, beside the test executable's folder.
std::filesystem::path BundleDirectory();
// <build>/bundle/Quillet.exe.
std::filesystem::path QuilletPath();

// Options that start `executable` (a Quillet.exe) without the channel-script
// variables of the test's own environment, so that it runs the demo unless
// the test sets them in `environment`.
ProcessOptions QuilletOptions(
    const std::filesystem::path& executable = QuilletPath());

// The value of the test's own environment variable `name`; empty when it is
// unset.
std::wstring EnvironmentValue(const wchar_t* name);

}  // namespace testing
}  // namespace quillet

#endif  // QUILLET_TESTS_TESTING_QUILLET_PROCESS_H_
