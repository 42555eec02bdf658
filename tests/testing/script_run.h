// Scripted runs of Quillet: a channel script written for the application's
// scripted mode (QUILLET_CHANNEL_SCRIPT), the replies it writes back
// (QUILLET_CHANNEL_REPLIES), and one call that runs Quillet with both in a
// working directory of the test's choosing.
//
// Script lines are "<channel> <HEX>" (the message bytes, written here in
// upper case: the application accepts either) and "!sleep N"; replies are
// "<channel> <hex>" lines in lower case, one per message, in order. After
// its last step the application closes the main window itself.
#ifndef QUILLET_TESTS_TESTING_SCRIPT_RUN_H_
#define QUILLET_TESTS_TESTING_SCRIPT_RUN_H_

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "embedding/wrapper/encodable_value.h"
#include "tests/testing/quillet_process.h"

namespace quillet {
namespace testing {

class ChannelScript {
 public:
  // A message of raw bytes (possibly none).
  void Send(const std::string& channel, const std::vector<uint8_t>& bytes);
  // A message encoded with the firebase_core channels' codec.
  void Send(const std::string& channel, const flutter::EncodableValue& value);
  // Waits `milliseconds` before the next step.
  void Sleep(unsigned milliseconds);

  const std::string& text() const { return text_; }
  size_t message_count() const { return message_count_; }

 private:
  std::string text_;
  size_t message_count_ = 0;
};

struct ChannelReply {
  std::string channel;
  std::vector<uint8_t> bytes;
};

// The replies file's lines; false with `error` naming the first bad line.
bool ParseReplies(const std::string& text, std::vector<ChannelReply>* replies,
                  std::string* error);

struct ScriptRun {
  ProcessResult process;
  bool replies_read = false;  // the replies file exists and parses
  std::string replies_error;
  std::vector<ChannelReply> replies;
};

// Writes `script` to script.txt in `working_directory`, runs `executable`
// (a Quillet.exe) there with it (replies to replies.txt beside it) and
// `arguments`, waits for it to end (bounded) and reads the replies.
ScriptRun RunScript(const ChannelScript& script,
                    const std::filesystem::path& working_directory,
                    const std::vector<std::wstring>& arguments = {},
                    const std::filesystem::path& executable = QuilletPath());

// The environment variables that make Quillet run `script_path` and write
// its replies to `replies_path`.
std::vector<std::pair<std::wstring, std::wstring>> ScriptEnvironment(
    const std::filesystem::path& script_path,
    const std::filesystem::path& replies_path);

}  // namespace testing
}  // namespace quillet

#endif  // QUILLET_TESTS_TESTING_SCRIPT_RUN_H_
