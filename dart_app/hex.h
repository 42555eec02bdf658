// Hexadecimal text for message bytes, as the channel script and replies
// files carry them.
#ifndef QUILLET_DART_APP_HEX_H_
#define QUILLET_DART_APP_HEX_H_

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace quillet {
namespace dart_app {

// Two lowercase digits per byte; empty for no bytes.
std::string HexEncode(const uint8_t* bytes, size_t size);
inline std::string HexEncode(const std::vector<uint8_t>& bytes) {
  return HexEncode(bytes.data(), bytes.size());
}

// Digits of either case, two per byte, nothing else. False (with `bytes`
// unspecified) for an odd count or any other character.
bool HexDecode(std::string_view text, std::vector<uint8_t>* bytes);

}  // namespace dart_app
}  // namespace quillet

#endif  // QUILLET_DART_APP_HEX_H_
