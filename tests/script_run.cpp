/*
 * Drives Quillet through a script file and reads back its answers. ChannelScript gathers lines of
 * text, and RunScript writes them to the working folder, hands both file paths to the child
 * through its environment and waits for it to end. ParseReplies then turns each line of the
 * replies file back into a channel name and bytes.
 */
#include "tests/script_run.h"

#include <fstream>
#include <iterator>
#include <memory>

#include "firebase_core/pigeon_codec.h"

namespace quillet_tests {
namespace {

// Uppercase digits give -1 on purpose: replies must be lowercase, although scripts are written in
// uppercase.
int HexDigitValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

}  // namespace

void ChannelScript::Send(const std::string& channel,
                         const std::vector<uint8_t>& bytes) {
  static const char kDigits[] = "0123456789ABCDEF";
  text_ += channel + " ";
  for (uint8_t byte : bytes) {
    // The high half goes first, so 0x2F becomes "2F". An empty message leaves just the channel and
    // a space.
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
  // Encoded with the plugin's own codec, then passed to the byte overload so that the line form
  // and the count stay in one place.
  std::unique_ptr<std::vector<uint8_t>> bytes =
      firebase_core_windows::GetCodec().EncodeMessage(value);
  Send(channel, *bytes);
}

// Sleep(500) adds "!sleep 500". It is not a message, so message_count_ stays as it is.
void ChannelScript::Sleep(unsigned milliseconds) {
  text_ += "!sleep " + std::to_string(milliseconds) + "\n";
}

// Empty text is valid and gives no replies. On failure, the replies parsed before the bad line
// stay in `replies`.
bool ParseReplies(const std::string& text, std::vector<ChannelReply>* replies,
                  std::string* error) {
  replies->clear();
  size_t start = 0;
  size_t line_number = 0;
  while (start < text.size()) {
    ++line_number;
    const size_t end = text.find('\n', start);
    // A last line without its newline counts as cut off, even if its digits look complete.
    if (end == std::string::npos) {
      *error = "line " + std::to_string(line_number) + " has no line end";
      return false;
    }
    const std::string line = text.substr(start, end - start);
    start = end + 1;
    // "ch 0aff" splits into the channel "ch" and the bytes 10 and 255; "ch " is a valid reply with
    // no bytes. A carriage return would count as a digit and fail the checks below.
    const size_t space = line.find(' ');
    if (space == std::string::npos || space == 0) {
      *error = "line " + std::to_string(line_number) + " has no channel";
      return false;
    }
    ChannelReply reply;
    reply.channel = line.substr(0, space);
    const std::string hex = line.substr(space + 1);
    if (hex.size() % 2 != 0) {
      *error = "line " + std::to_string(line_number) + ": odd hex digits";
      return false;
    }
    for (size_t i = 0; i < hex.size(); i += 2) {
      const int high = HexDigitValue(hex[i]);
      const int low = HexDigitValue(hex[i + 1]);
      if (high < 0 || low < 0) {
        *error = "line " + std::to_string(line_number) +
                 ": not lowercase hex digits";
        return false;
      }
      reply.bytes.push_back(static_cast<uint8_t>(high * 16 + low));
    }
    replies->push_back(std::move(reply));
  }
  return true;
}

std::vector<std::pair<std::wstring, std::wstring>> ScriptEnvironment(
    const std::filesystem::path& script_path,
    const std::filesystem::path& replies_path) {
  // These names match kScriptVariables in quillet_process.cpp, which removes inherited values
  // before these are added.
  return {{L"QUILLET_CHANNEL_SCRIPT", script_path.wstring()},
          {L"QUILLET_CHANNEL_REPLIES", replies_path.wstring()}};
}

std::string ReadFileBytes(const std::filesystem::path& path) {
  // Binary mode keeps line ends as they are. A file that cannot be opened reads as an empty
  // string.
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in),
                     std::istreambuf_iterator<char>());
}

ScriptRun RunScript(const ChannelScript& script,
                    const std::filesystem::path& working_directory,
                    const std::vector<std::wstring>& arguments) {
  const std::filesystem::path script_path = working_directory / "script.txt";
  const std::filesystem::path replies_path = working_directory / "replies.txt";
  {
    // The inner scope closes the stream, so the whole script is on disk before the child starts.
    std::ofstream out(script_path, std::ios::binary | std::ios::trunc);
    out << script.text();
  }
  ProcessOptions options;
  options.executable = QuilletPath();
  options.arguments = arguments;
  options.working_directory = working_directory;
  options.environment = ScriptEnvironment(script_path, replies_path);

  ScriptRun run;
  run.process = RunProcess(options);
  // Checked first because a missing file would otherwise parse as a valid empty list. How the
  // process ended is left for the caller to judge from run.process.
  if (!std::filesystem::exists(replies_path)) {
    run.replies_error = "no replies file";
    return run;
  }
  run.replies_read = ParseReplies(ReadFileBytes(replies_path), &run.replies,
                                  &run.replies_error);
  return run;
}

}  // namespace quillet_tests
