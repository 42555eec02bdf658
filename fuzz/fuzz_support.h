// What every fuzz target needs around the code it drives, on top of the
// shared test support (base/testing/files.h): a folder of its own for the
// files that code writes, the app core's data folder and a working
// directory inside it, and a way to end the run when an oracle fails.
//
// The targets are native libFuzzer programs (Linux, clang). Call
// PrepareFuzzProcess from LLVMFuzzerInitialize, before any thread starts;
// the rest may be called from the fuzzing thread only.
#ifndef QUILLET_FUZZ_FUZZ_SUPPORT_H_
#define QUILLET_FUZZ_FUZZ_SUPPORT_H_

#include <filesystem>
#include <string>

namespace quillet {
namespace fuzz {

// Creates the process's temporary folder (a testing::ScopedTempDir, removed
// at normal exit) with two folders in it: "data", which becomes the app
// core's local application-data folder (QUILLET_DATA_DIR), and "work", for
// targets that run code which reads the working directory. Keeps a
// duplicate of standard error for Fail, since campaigns close the process's
// standard streams (libFuzzer's -close_fd_mask) to spare the time the code
// under test spends printing; when the arguments close standard error that
// way, the stream is also fully buffered, so that the code's diagnostics
// cost no system call each. The app core logs at every level, so that
// formatting of fuzzed text runs too.
void PrepareFuzzProcess(int argc, char** argv);

// The temporary folder above and its "work" folder. libFuzzer resolves the
// paths it is given (corpus folders, -artifact_prefix) against the working
// directory, so a target enters the work folder (testing's
// ScopedWorkingDirectory) only around the call into the code under test; a
// crash there writes its input under an -artifact_prefix that is absolute,
// as scripts/fuzz.sh gives it.
const std::filesystem::path& FuzzFolder();
std::filesystem::path WorkFolder();

// Writes "quillet fuzz oracle failed: <what>" to the duplicate of standard
// error and traps, which libFuzzer reports as a crash with the input.
[[noreturn]] void Fail(const std::string& what);

}  // namespace fuzz
}  // namespace quillet

#endif  // QUILLET_FUZZ_FUZZ_SUPPORT_H_
