#include "embedding/wrapper/basic_message_channel.h"

#include <iostream>

namespace flutter {
namespace internal {

void ReportDuplicateReply() {
  std::cerr << "Error: Response can be set only once. Ignoring duplicate "
               "response."
            << std::endl;
}

void ReportUndecodableMessage(const std::string& channel) {
  std::cerr << "Unable to decode message on channel " << channel << std::endl;
}

}  // namespace internal
}  // namespace flutter
