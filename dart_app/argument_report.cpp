/*
 * Builds the report as one string, a count line and then one line per argument, hex-encoding the
 * bytes so that a newline or bracket inside an argument cannot break the format.
 */
#include "dart_app/argument_report.h"

#include <cstdint>
#include <cstring>

#include "dart_app/hex.h"

namespace quillet {
namespace dart_app {

std::string ArgumentReport(int argc, const char* const* argv) {
  std::string report = "entry-point arguments " + std::to_string(argc) + "\n";
  for (int i = 0; i < argc; ++i) {
    const auto* bytes = reinterpret_cast<const uint8_t*>(argv[i]);
    report += "entry-point argument " + std::to_string(i) + " [" +
              HexEncode(bytes, std::strlen(argv[i])) + "]\n";
  }
  return report;
}

}  // namespace dart_app
}  // namespace quillet
