// The scripted mode of the application: a script of channel messages, sent
// in order, each waiting for its reply, with the replies written to a file.
//
// Script: UTF-8 text, one entry per line; lines end in LF or CRLF and may be
// of any length. A blank line (nothing but spaces and tabs) and a line whose
// first character that is not a space or tab is "#" are skipped.
// "!sleep N" waits N milliseconds (decimal) before the next entry. Any other
// line is "<channel> <hex>": the channel name up to the first space or tab,
// then the message bytes in hexadecimal (either case; none for a message of
// zero bytes), with spaces and tabs around it ignored.
//
// Replies: one line per message, in order, "<channel> <hex>\n" with the
// reply's bytes in lowercase hexadecimal (nothing after the space for a
// reply of zero bytes).
#ifndef QUILLET_DART_APP_CHANNEL_SCRIPT_H_
#define QUILLET_DART_APP_CHANNEL_SCRIPT_H_

#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "embedding/app_interface.h"

namespace quillet {
namespace dart_app {

struct ScriptStep {
  enum class Kind { kMessage, kSleep };
  Kind kind = Kind::kMessage;
  std::string channel;         // kMessage
  std::vector<uint8_t> bytes;  // kMessage
  uint32_t sleep_ms = 0;       // kSleep
};

// The steps of `text`, or false with `error` naming the first bad line
// ("line N: why").
bool ParseChannelScript(std::string_view text, std::vector<ScriptStep>* steps,
                        std::string* error);

// Sends the steps through `engine`, writing one replies line per message to
// `replies` (flushed after each). Stops early, returning false, when the
// engine shuts down or a line cannot be written.
bool RunChannelScript(const QuilletEngineApi* engine,
                      const std::vector<ScriptStep>& steps, FILE* replies);

// The whole scripted mode: reads the script at `script_path`, runs it with
// replies to `replies_path` (to standard output when empty), reports any
// failure on standard error, and closes the main window at the end, whatever
// happened. Returns 0 when every message got its reply.
int RunScriptedMode(const QuilletEngineApi* engine,
                    const std::wstring& script_path,
                    const std::wstring& replies_path);

}  // namespace dart_app
}  // namespace quillet

#endif  // QUILLET_DART_APP_CHANNEL_SCRIPT_H_
