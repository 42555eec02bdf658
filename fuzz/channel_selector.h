// The channel target's selector byte, the first byte of each of its inputs:
// which channel the rest of the input is sent on, and whether a
// configuration file lies in the working directory, so that both outcomes
// of completing options from a file are reached. Shared by the target and
// the seed maker, whose committed seeds hold such bytes.
#ifndef QUILLET_FUZZ_CHANNEL_SELECTOR_H_
#define QUILLET_FUZZ_CHANNEL_SELECTOR_H_

#include <cstdint>

#include "firebase_core/testing/channels.h"

namespace quillet {
namespace fuzz {

struct ChannelSelection {
  testing::Channel channel;
  bool with_configuration;
};

// The channel is selector % 6 in the order of testing::Channel; the file is
// present when (selector / 6) % 2 is 1. Every byte selects something.
constexpr ChannelSelection ReadSelector(uint8_t selector) {
  return {static_cast<testing::Channel>(selector % testing::kChannelCount),
          (selector / testing::kChannelCount) % 2 == 1};
}

// The smallest selector byte for `channel` with or without the file.
constexpr uint8_t MakeSelector(testing::Channel channel,
                               bool with_configuration) {
  return static_cast<uint8_t>(
      static_cast<uint8_t>(channel) +
      (with_configuration ? testing::kChannelCount : 0));
}

}  // namespace fuzz
}  // namespace quillet

#endif  // QUILLET_FUZZ_CHANNEL_SELECTOR_H_
