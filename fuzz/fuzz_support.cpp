#include "fuzz/fuzz_support.h"

#include <stdlib.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "base/log.h"
#include "base/testing/files.h"

namespace quillet {
namespace fuzz {
namespace {

// Set once by PrepareFuzzProcess and removed at exit.
testing::ScopedTempDir* g_folder = nullptr;
// Standard error, or its duplicate from PrepareFuzzProcess: open until the
// process ends, as Fail may need it at any moment.
int g_report_fd = 2;

void RemoveFolder() {
  // Scheduler threads of the app core may still write heartbeats here; what
  // cannot be removed stays in the temporary folder.
  delete g_folder;
  g_folder = nullptr;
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
  g_folder = new testing::ScopedTempDir();
  std::atexit(&RemoveFolder);

  const std::filesystem::path data = FuzzFolder() / "data";
  if (!testing::MakeFolder(data) || !testing::MakeFolder(WorkFolder())) {
    std::fputs("quillet fuzz: cannot create the data and work folders\n",
               stderr);
    std::abort();
  }
  setenv("QUILLET_DATA_DIR", testing::PathToUtf8(data).c_str(), 1);

  const int duplicate = dup(2);
  if (duplicate >= 0) g_report_fd = duplicate;
  if (StandardErrorDiscarded(argc, argv)) {
    std::setvbuf(stderr, nullptr, _IOFBF, 1 << 16);
  }
  firebase::SetLogLevel(firebase::LogLevel::Verbose);
}

const std::filesystem::path& FuzzFolder() { return g_folder->path(); }

std::filesystem::path WorkFolder() { return FuzzFolder() / "work"; }

void Fail(const std::string& what) {
  const std::string line = "quillet fuzz oracle failed: " + what + "\n";
  // Best effort: the trap below is what reports the finding.
  const ssize_t written = write(g_report_fd, line.data(), line.size());
  (void)written;
  __builtin_trap();
}

}  // namespace fuzz
}  // namespace quillet
