#include "base/testing/log_capture.h"

#include <fcntl.h>
#include <io.h>
#include <process.h>
#include <sys/stat.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>

namespace firebase {
namespace testing {

LogCapture::LogCapture() {
  static int counter = 0;
  path_ = (std::filesystem::temp_directory_path() /
           ("log-capture-" + std::to_string(_getpid()) + "-" +
            std::to_string(++counter) + ".txt"))
              .wstring();
  std::fflush(stdout);
  const int file = _wopen(path_.c_str(), _O_CREAT | _O_TRUNC | _O_WRONLY,
                          _S_IREAD | _S_IWRITE);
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
  std::vector<std::string> lines;
  size_t start = 0;
  while (start < captured_.size()) {
    size_t end = captured_.find('\n', start);
    if (end == std::string::npos) end = captured_.size();
    std::string line = captured_.substr(start, end - start);
    if (!line.empty() && line.back() == '\r') line.pop_back();
    lines.push_back(line);
    start = end + 1;
  }
  return lines;
}

void LogCapture::Stop() {
  if (saved_stdout_ < 0) return;
  std::fflush(stdout);
  _dup2(saved_stdout_, 1);
  _close(saved_stdout_);
  saved_stdout_ = -1;
  std::ifstream in(std::filesystem::path(path_), std::ios::binary);
  captured_.assign(std::istreambuf_iterator<char>(in),
                   std::istreambuf_iterator<char>());
  in.close();
  std::error_code ignored;
  std::filesystem::remove(path_, ignored);
}

}  // namespace testing
}  // namespace firebase
