#include "base/testing/log_capture.h"

#include <fcntl.h>
#include <io.h>
#include <sys/stat.h>

#include <cstdio>

#include "base/testing/text.h"

namespace firebase {
namespace testing {
namespace {

constexpr char kCaptureFile[] = "stdout.txt";

}  // namespace

LogCapture::LogCapture() {
  std::fflush(stdout);
  const int file =
      _wopen((folder_.path() / kCaptureFile).c_str(),
             _O_CREAT | _O_TRUNC | _O_WRONLY, _S_IREAD | _S_IWRITE);
  if (file < 0) {
    // Reported through Lines(), so that an expectation of "no output"
    // cannot pass on a capture that never ran.
    captured_ = "<log capture could not start>\n";
    return;
  }
  saved_stdout_ = _dup(1);
  _dup2(file, 1);
  _close(file);
}

LogCapture::~LogCapture() { Stop(); }

std::vector<std::string> LogCapture::Lines() {
  Stop();
  return SplitLines(captured_);
}

void LogCapture::Stop() {
  if (saved_stdout_ < 0) return;
  std::fflush(stdout);
  _dup2(saved_stdout_, 1);
  _close(saved_stdout_);
  saved_stdout_ = -1;
  captured_ = ReadFileBytes(folder_.path() / kCaptureFile)
                  .value_or("<log capture could not be read>\n");
}

}  // namespace testing
}  // namespace firebase
