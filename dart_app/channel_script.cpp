/*
 * Parses a whole script into steps, then plays them against the engine one at a time.
 * RunScriptedMode drives both halves: nothing is sent and no replies file is opened until the
 * entire text has parsed. Each message's reply is written and flushed before the next step starts,
 * so a run that stops early leaves the replies received so far.
 */
#include "dart_app/channel_script.h"

#include <cstdio>
#include <memory>

#include "dart_app/hex.h"
#include "dart_app/read_file.h"

namespace quillet {
namespace dart_app {

namespace {

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

// The result is a view into the caller's text, so that text must outlive it.
std::string_view Trim(std::string_view text) {
  while (!text.empty() && IsBlank(text.front())) text.remove_prefix(1);
  while (!text.empty() && IsBlank(text.back())) text.remove_suffix(1);
  return text;
}

bool ParseMilliseconds(std::string_view text, uint32_t* value) {
  // Nine digits at most keep the sum within 32 bits: 999999999 fits, and no overflow check is
  // needed in the loop.
  if (text.empty() || text.size() > 9) return false;
  uint32_t result = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return false;
    result = result * 10 + static_cast<uint32_t>(c - '0');
  }
  *value = result;
  return true;
}

// Parses one line that is neither blank nor a comment.
bool ParseLine(std::string_view line, ScriptStep* step, std::string* why) {
  // The caller passes a trimmed line that is not empty, so front() is valid.
  if (line.front() == '!') {
    constexpr std::string_view kSleep = "!sleep";
    // The character after the directive must be blank or absent, so "!sleepy 5" is refused and not
    // read as a sleep.
    if (line.substr(0, kSleep.size()) != kSleep ||
        (line.size() > kSleep.size() && !IsBlank(line[kSleep.size()]))) {
      *why = "unknown directive";
      return false;
    }
    step->kind = ScriptStep::Kind::kSleep;
    if (!ParseMilliseconds(Trim(line.substr(kSleep.size())), &step->sleep_ms)) {
      *why = "!sleep needs a number of milliseconds";
      return false;
    }
    return true;
  }
  size_t name_end = 0;
  while (name_end < line.size() && !IsBlank(line[name_end])) ++name_end;
  step->kind = ScriptStep::Kind::kMessage;
  step->channel = std::string(line.substr(0, name_end));
  // Only the outer blanks are trimmed. In "a 00 11" the inner space reaches HexDecode, which
  // refuses it.
  if (!HexDecode(Trim(line.substr(name_end)), &step->bytes)) {
    *why = "the message is not an even number of hexadecimal digits";
    return false;
  }
  return true;
}

struct FileCloser {
  void operator()(FILE* file) const { fclose(file); }
};
using File = std::unique_ptr<FILE, FileCloser>;

}  // namespace

bool ParseChannelScript(std::string_view text, std::vector<ScriptStep>* steps,
                        std::string* error) {
  steps->clear();
  // A byte-order mark that an editor put in front is not part of the first
  // line.
  constexpr std::string_view kBom = "\xEF\xBB\xBF";
  if (text.substr(0, kBom.size()) == kBom) text.remove_prefix(kBom.size());
  size_t line_number = 0;
  while (!text.empty()) {
    ++line_number;
    const size_t end = text.find('\n');
    std::string_view line = text.substr(0, end);
    // Without a final newline, find returns npos: the line is the whole rest and the text becomes
    // empty, which ends the loop.
    text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
    // IsBlank does not count a carriage return, so it has to go before Trim can reach blanks in
    // front of it.
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    line = Trim(line);
    if (line.empty() || line.front() == '#') continue;
    ScriptStep step;
    std::string why;
    if (!ParseLine(line, &step, &why)) {
      *error = "line " + std::to_string(line_number) + ": " + why;
      return false;
    }
    steps->push_back(std::move(step));
  }
  return true;
}

bool RunChannelScript(const QuilletEngineApi* engine,
                      const std::vector<ScriptStep>& steps, FILE* replies) {
  for (const ScriptStep& step : steps) {
    if (step.kind == ScriptStep::Kind::kSleep) {
      // A true result means the engine is stopping, which ends the script as a failure.
      if (engine->wait_for_stop(engine->engine, step.sleep_ms)) return false;
      continue;
    }
    std::vector<uint8_t> reply;
    // The callback has no captures, so it can be passed as a plain function pointer; the reply
    // vector reaches it through user_data.
    const QuilletSendResult result = engine->send_message(
        engine->engine, step.channel.c_str(), step.bytes.data(),
        step.bytes.size(),
        [](const uint8_t* data, size_t size, void* user_data) {
          static_cast<std::vector<uint8_t>*>(user_data)->assign(data,
                                                                data + size);
        },
        &reply);
    if (result != kQuilletSendReplied) return false;
    const std::string line = step.channel + " " + HexEncode(reply) + "\n";
    if (fwrite(line.data(), 1, line.size(), replies) != line.size() ||
        fflush(replies) != 0) {
      return false;
    }
  }
  return true;
}

int RunScriptedMode(const QuilletEngineApi* engine,
                    const std::wstring& script_path,
                    const std::wstring& replies_path) {
  // Stays 1 on each failing branch; only a script that ran to its end sets 0.
  int status = 1;
  std::string script;
  std::vector<ScriptStep> steps;
  std::string error;
  File replies_file;
  if (!ReadWholeFile(script_path, &script)) {
    std::fputs("Cannot read the channel script.\n", stderr);
  } else if (!ParseChannelScript(script, &steps, &error)) {
    std::fprintf(stderr, "Channel script, %s\n", error.c_str());
  } else {
    // Standard output stays outside replies_file, so it is not closed below. The pointer is null
    // only when a named file could not be opened.
    FILE* replies = stdout;
    if (!replies_path.empty()) {
      replies_file.reset(_wfopen(replies_path.c_str(), L"wb"));
      replies = replies_file.get();
    }
    if (replies == nullptr) {
      std::fputs("Cannot write the channel replies file.\n", stderr);
    } else if (RunChannelScript(engine, steps, replies)) {
      status = 0;
    } else {
      std::fputs("The channel script did not run to its end.\n", stderr);
    }
  }
  // Closes the file before asking for the window to close, so the replies are complete by then.
  replies_file.reset();
  engine->close_window(engine->engine);
  return status;
}

}  // namespace dart_app
}  // namespace quillet
