/*
 * Turns a list of channel messages into script text, runs the application on it and turns its
 * replies file back into bytes. RunScript ties the steps together: it writes the script, starts
 * the process with the environment that names both files, and parses the replies only once
 * RunProcess has returned. Each stage that fails leaves its own message in the ScriptRun.
 */
#include "tests/testing/script_run.h"

#include <algorithm>
#include <memory>
#include <optional>

#include "base/testing/files.h"
#include "base/testing/text.h"
#include "firebase_core/pigeon_codec.h"

namespace quillet {
namespace testing {

void ChannelScript::Send(const std::string& channel,
                         const std::vector<uint8_t>& bytes) {
  static const char kDigits[] = "0123456789ABCDEF";
  text_ += channel + " ";
  // High nibble first: 0xAF becomes "AF". With no bytes the line is just the channel and its
  // trailing space.
  for (uint8_t byte : bytes) {
    text_ += kDigits[byte >> 4];
    text_ += kDigits[byte & 0x0F];
  }
  // CRLF, as an editor on Windows would write it; the application takes
  // either line end.
  text_ += "\r\n";
  ++message_count_;
}

void ChannelScript::Send(const std::string& channel,
                         const flutter::EncodableValue& value) {
  std::unique_ptr<std::vector<uint8_t>> bytes =
      firebase_core_windows::GetCodec().EncodeMessage(value);
  // The raw overload does the counting, so an encoded message is counted once.
  Send(channel, *bytes);
}

void ChannelScript::Sleep(unsigned milliseconds) {
  // Leaves message_count_ alone, since a pause is not a message and gets no reply.
  text_ += "!sleep " + std::to_string(milliseconds) + "\n";
}

bool ParseReplies(const std::string& text, std::vector<ChannelReply>* replies,
                  std::string* error) {
  replies->clear();
  const std::vector<std::string> lines = quillet::testing::SplitLines(text);
  // The application ends every line, the last one too, in "\n" alone.
  if (!text.empty() && text.back() != '\n') {
    *error = "line " + std::to_string(lines.size()) + " has no line end";
    return false;
  }
  const size_t carriage_return = text.find('\r');
  if (carriage_return != std::string::npos) {
    *error =
        "line " +
        std::to_string(1 + std::count(text.begin(),
                                      text.begin() + carriage_return, '\n')) +
        " has a carriage return";
    return false;
  }
  for (size_t i = 0; i < lines.size(); ++i) {
    const std::string& line = lines[i];
    const std::string line_name = "line " + std::to_string(i + 1);
    const size_t space = line.find(' ');
    if (space == std::string::npos || space == 0) {
      *error = line_name + " has no channel";
      return false;
    }
    ChannelReply reply;
    reply.channel = line.substr(0, space);
    const std::string hex = line.substr(space + 1);
    // Zero digits pass this check, so "name " can stand for an empty reply.
    if (hex.size() % 2 != 0) {
      *error = line_name + ": odd hex digits";
      return false;
    }
    std::optional<std::vector<uint8_t>> bytes = quillet::testing::ParseHex(
        hex, quillet::testing::HexDigits::kLowercase);
    if (!bytes) {
      *error = line_name + ": not lowercase hex digits";
      return false;
    }
    reply.bytes = std::move(*bytes);
    // Lines parsed before a bad one stay in the list, so callers must check the result before
    // using it.
    replies->push_back(std::move(reply));
  }
  return true;
}

std::vector<std::pair<std::wstring, std::wstring>> ScriptEnvironment(
    const std::filesystem::path& script_path,
    const std::filesystem::path& replies_path) {
  return {{L"QUILLET_CHANNEL_SCRIPT", script_path.wstring()},
          {L"QUILLET_CHANNEL_REPLIES", replies_path.wstring()}};
}

ScriptRun RunScript(const ChannelScript& script,
                    const std::filesystem::path& working_directory,
                    const std::vector<std::wstring>& arguments,
                    const std::filesystem::path& executable) {
  const std::filesystem::path script_path = working_directory / "script.txt";
  const std::filesystem::path replies_path = working_directory / "replies.txt";
  ScriptRun run;
  if (!quillet::testing::WriteFileBytes(script_path, script.text())) {
    // Nothing has been started here; the failure is reported as a start error and replies_error
    // stays empty.
    run.process.start_error = "cannot write " + PathToUtf8(script_path);
    return run;
  }
  ProcessOptions options = QuilletOptions(executable);
  options.arguments = arguments;
  options.working_directory = working_directory;
  options.environment = ScriptEnvironment(script_path, replies_path);

  run.process = RunProcess(options);
  const std::optional<std::string> replies =
      quillet::testing::ReadFileBytes(replies_path);
  // The process result is already stored, so its exit code and output remain available to explain
  // the absent file.
  if (!replies) {
    run.replies_error = "no replies file";
    return run;
  }
  run.replies_read = ParseReplies(*replies, &run.replies, &run.replies_error);
  return run;
}

}  // namespace testing
}  // namespace quillet
