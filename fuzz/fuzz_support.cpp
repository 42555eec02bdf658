#include "fuzz/fuzz_support.h"

#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <system_error>

#include "base/log.h"

namespace quillet_fuzz {
namespace {

// Set once by PrepareFuzzProcess; never freed, the process ends with it.
std::string* g_folder = nullptr;
// Standard error, or its duplicate from PrepareFuzzProcess: open until the
// process ends, as Fail may need it at any moment.
int g_report_fd = 2;

void RemoveFolder() {
  // Scheduler threads of the app core may still write heartbeats here; a
  // failure only leaves files behind in the temporary folder.
  std::error_code ignored;
  std::filesystem::remove_all(*g_folder, ignored);
}

// True when libFuzzer's arguments close standard error (-close_fd_mask=2
// or 3), so that nothing written there is ever read.
bool StandardErrorDiscarded(int argc, char** argv) {
  constexpr char kFlag[] = "-close_fd_mask=";
  for (int i = 1; i < argc; ++i) {
    if (std::strncmp(argv[i], kFlag, sizeof(kFlag) - 1) == 0 &&
        (std::atoi(argv[i] + sizeof(kFlag) - 1) & 2) != 0) {
      return true;
    }
  }
  return false;
}

}  // namespace

void PrepareFuzzProcess(int argc, char** argv) {
  if (g_folder != nullptr) return;
  const char* tmp = std::getenv("TMPDIR");
  std::string pattern =
      std::string(tmp != nullptr && *tmp != '\0' ? tmp : "/tmp") +
      "/quillet-fuzz-XXXXXX";
  if (mkdtemp(&pattern[0]) == nullptr) {
    std::perror("quillet fuzz: mkdtemp");
    std::abort();
  }
  g_folder = new std::string(pattern);
  std::atexit(&RemoveFolder);

  const std::string data = *g_folder + "/data";
  const std::string work = *g_folder + "/work";
  std::filesystem::create_directory(data);
  std::filesystem::create_directory(work);
  setenv("QUILLET_DATA_DIR", data.c_str(), 1);

  const int duplicate = dup(2);
  if (duplicate >= 0) g_report_fd = duplicate;
  if (StandardErrorDiscarded(argc, argv)) {
    std::setvbuf(stderr, nullptr, _IOFBF, 1 << 16);
  }
  firebase::SetLogLevel(firebase::LogLevel::Verbose);
}

const std::string& FuzzFolder() { return *g_folder; }

std::string WorkFolder() { return *g_folder + "/work"; }

ScopedWorkingDirectory::ScopedWorkingDirectory()
    : previous_fd_(open(".", O_RDONLY | O_DIRECTORY | O_CLOEXEC)) {
  if (!previous_fd_ || chdir(WorkFolder().c_str()) != 0) {
    Fail("cannot enter the work folder");
  }
}

ScopedWorkingDirectory::~ScopedWorkingDirectory() {
  if (fchdir(previous_fd_.get()) != 0) {
    Fail("cannot return to the working directory");
  }
}

void Fail(const std::string& what) {
  const std::string line = "quillet fuzz oracle failed: " + what + "\n";
  // Best effort: the trap below is what reports the finding.
  const ssize_t written = write(g_report_fd, line.data(), line.size());
  (void)written;
  __builtin_trap();
}

}  // namespace quillet_fuzz
