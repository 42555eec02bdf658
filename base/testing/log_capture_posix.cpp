// The native log capture: descriptor 1 is pointed at a file, as on Windows.
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>

#include "base/testing/log_capture.h"
#include "base/testing/text.h"

namespace firebase {
namespace testing {
namespace {

constexpr char kCaptureFile[] = "stdout.txt";

}  // namespace

LogCapture::LogCapture() {
  std::fflush(stdout);
  const int file = open((folder_.path() / kCaptureFile).c_str(),
                        O_CREAT | O_TRUNC | O_WRONLY | O_CLOEXEC, 0666);
  if (file < 0) {
    // Reported through Lines(), so that an expectation of "no output"
    // cannot pass on a capture that never ran.
    captured_ = "<log capture could not start>\n";
    return;
  }
  saved_stdout_ = fcntl(1, F_DUPFD_CLOEXEC, 0);
  dup2(file, 1);
  close(file);
}

LogCapture::~LogCapture() { Stop(); }

std::vector<std::string> LogCapture::Lines() {
  Stop();
  return SplitLines(captured_);
}

void LogCapture::Stop() {
  if (saved_stdout_ < 0) return;
  std::fflush(stdout);
  dup2(saved_stdout_, 1);
  close(saved_stdout_);
  saved_stdout_ = -1;
  captured_ = ReadFileBytes(folder_.path() / kCaptureFile)
                  .value_or("<log capture could not be read>\n");
}

}  // namespace testing
}  // namespace firebase
