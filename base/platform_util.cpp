#include "base/platform_util.h"

namespace firebase {

std::vector<std::string> SplitString(const std::string& input, char delimiter) {
  std::vector<std::string> pieces;
  size_t start = 0;
  while (start < input.size()) {
    size_t end = input.find(delimiter, start);
    if (end == std::string::npos) end = input.size();
    if (end > start) pieces.push_back(input.substr(start, end - start));
    start = end + 1;
  }
  return pieces;
}

}  // namespace firebase
