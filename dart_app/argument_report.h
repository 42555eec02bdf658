// How the application reports its entry-point arguments on standard output,
// so that a test can check what reached it: "entry-point arguments N\n",
// then "entry-point argument I [HEX]\n" for each argument in order, with the
// argument's UTF-8 bytes in lowercase hexadecimal between the brackets.
#ifndef QUILLET_DART_APP_ARGUMENT_REPORT_H_
#define QUILLET_DART_APP_ARGUMENT_REPORT_H_

#include <string>

namespace quillet {
namespace dart_app {

std::string ArgumentReport(int argc, const char* const* argv);

}  // namespace dart_app
}  // namespace quillet

#endif  // QUILLET_DART_APP_ARGUMENT_REPORT_H_
