/*
 * Prints the two stderr lines of typed channels from plain functions, so each BasicMessageChannel
 * instantiation shares one definition and the same exact text.
 */
#include "embedding/wrapper/basic_message_channel.h"

#include <cstdio>

namespace flutter {
namespace internal {

void ReportDuplicateReply() {
  std::fputs(
      "Error: Response can be set only once. Ignoring duplicate response.\n",
      stderr);
}

void ReportUndecodableMessage(const std::string& channel) {
  std::fprintf(stderr, "Unable to decode message on channel %s\n",
               channel.c_str());
}

}  // namespace internal
}  // namespace flutter
