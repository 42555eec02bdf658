#include "base/testing/log_capture.h"

#include <fcntl.h>

#include <cstdio>

#include "base/testing/text.h"

#ifdef _WIN32
#include <io.h>
#include <sys/stat.h>
#else
#include <unistd.h>
#endif

namespace quillet {
namespace testing {
namespace {

constexpr char kCaptureFile[] = "stdout.txt";

// The descriptor calls, which the C runtime of Windows spells its own way.
#ifdef _WIN32
int OpenCaptureFile(const std::filesystem::path& path) {
  return _wopen(path.c_str(), _O_CREAT | _O_TRUNC | _O_WRONLY,
                _S_IREAD | _S_IWRITE);
}
int DuplicateStdout() { return _dup(1); }
void PointStdoutAt(int file) { _dup2(file, 1); }
#else
int OpenCaptureFile(const std::filesystem::path& path) {
  return open(path.c_str(), O_CREAT | O_TRUNC | O_WRONLY | O_CLOEXEC, 0666);
}
int DuplicateStdout() { return fcntl(1, F_DUPFD_CLOEXEC, 0); }
void PointStdoutAt(int file) { dup2(file, 1); }
#endif

}  // namespace

LogCapture::LogCapture() {
  std::fflush(stdout);
  const Descriptor file(OpenCaptureFile(folder_.path() / kCaptureFile));
  if (!file) {
    // Reported through Lines(), so that an expectation of "no output"
    // cannot pass on a capture that never ran.
    captured_ = "<log capture could not start>\n";
    return;
  }
  saved_stdout_.reset(DuplicateStdout());
  PointStdoutAt(file.get());
}

LogCapture::~LogCapture() { Stop(); }

std::vector<std::string> LogCapture::Lines() {
  Stop();
  return SplitLines(captured_);
}

void LogCapture::Stop() {
  if (!saved_stdout_) return;
  std::fflush(stdout);
  PointStdoutAt(saved_stdout_.get());
  saved_stdout_.reset();
  captured_ = ReadFileBytes(folder_.path() / kCaptureFile)
                  .value_or("<log capture could not be read>\n");
}

}  // namespace testing
}  // namespace quillet
