// The standard-output half of the log sink, shared by both back ends
// (log_sink_windows.cpp, log_sink_posix.cpp): a log line is formatted whole
// and handed to the C runtime in one write.
#include <atomic>
#include <cstdio>
#include <cstring>
#include <string>

#include "base/log.h"

namespace firebase {
namespace internal {
namespace {

void WriteToStandardOutput(const char* bytes, size_t size) {
  // Write errors are ignored: the sink has no one to tell.
  std::fwrite(bytes, 1, size, stdout);
}

std::atomic<LogLineWriter> g_log_line_writer{&WriteToStandardOutput};

}  // namespace

LogLineWriter SetLogLineWriterForTesting(LogLineWriter writer) {
  return g_log_line_writer.exchange(writer != nullptr ? writer
                                                      : &WriteToStandardOutput);
}

void WriteLogLine(const char* prefix, const char* format, va_list args) {
  const LogLineWriter write = g_log_line_writer;
  const size_t prefix_length = std::strlen(prefix);
  char line[kLogLineSize];
  std::memcpy(line, prefix, prefix_length);
  va_list line_args;
  va_copy(line_args, args);
  const int message_length = std::vsnprintf(
      line + prefix_length, sizeof(line) - prefix_length, format, line_args);
  va_end(line_args);
  if (message_length < 0) {
    // A format the runtime cannot apply: the prefix alone, as a line.
    line[prefix_length] = '\n';
    write(line, prefix_length + 1);
  } else if (static_cast<size_t>(message_length) <
             sizeof(line) - prefix_length) {
    // The terminating NUL's place takes the line end.
    line[prefix_length + message_length] = '\n';
    write(line, prefix_length + static_cast<size_t>(message_length) + 1);
  } else {
    // Longer than the buffer: only a caller of the sink itself can ask for
    // that (LogMessageV cuts messages at 510 characters), so the rare line
    // is formatted on the heap, still to go out in one write.
    std::string long_line(prefix, prefix_length);
    long_line.resize(prefix_length + static_cast<size_t>(message_length) + 1);
    va_copy(line_args, args);
    std::vsnprintf(&long_line[prefix_length],
                   static_cast<size_t>(message_length) + 1, format, line_args);
    va_end(line_args);
    long_line.back() = '\n';
    write(long_line.data(), long_line.size());
  }
  std::fflush(stdout);
}

}  // namespace internal
}  // namespace firebase
