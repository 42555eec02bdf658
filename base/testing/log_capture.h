// Test helper: observes the log sink in-process by capturing what the
// process writes to standard output.
//
// The production sink is unchanged: while a LogCapture is alive, file
// descriptor 1 points to a temporary file instead of the test's own output,
// and Lines() restores it and returns what was written. Keep a capture's
// scope small: a failing EXPECT inside it would print into the capture.
// Only one capture at a time, on the test's own thread.
#ifndef QUILLET_BASE_TESTING_LOG_CAPTURE_H_
#define QUILLET_BASE_TESTING_LOG_CAPTURE_H_

#include <filesystem>
#include <string>
#include <vector>

#include "base/testing/files.h"
#if defined(_WIN32)
#include "base/win/unique_resource.h"
#else
#include "base/posix/unique_fd.h"
#endif

namespace quillet {
namespace testing {

class LogCapture {
 public:
  LogCapture();
  ~LogCapture();

  LogCapture(const LogCapture&) = delete;
  LogCapture& operator=(const LogCapture&) = delete;

  // Ends the capture (if still running) and returns the captured standard
  // output as lines, without their line ends ("\r\n" or "\n").
  std::vector<std::string> Lines();

 private:
  void Stop();

#if defined(_WIN32)
  using Descriptor = quillet::win::UniqueCrtFd;
#else
  using Descriptor = quillet::posix::UniqueFd;
#endif

  ScopedTempDir folder_;     // holds the capture file
  Descriptor saved_stdout_;  // duplicate of the original descriptor 1
  std::string captured_;
};

}  // namespace testing
}  // namespace quillet

#endif  // QUILLET_BASE_TESTING_LOG_CAPTURE_H_
