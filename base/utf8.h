// Checking that bytes are well-formed UTF-8, for text that arrives from
// outside (channel messages) before it is kept, logged, used in a file name
// or sent back. Standard C++ only, so that every layer and every platform
// build can use it; stateless, any thread.
#ifndef QUILLET_BASE_UTF8_H_
#define QUILLET_BASE_UTF8_H_

#include <string_view>

namespace firebase {

// True when `text` is well-formed UTF-8 as Unicode defines it: every
// sequence in its shortest form, no encoded surrogate (U+D800 to U+DFFF),
// nothing above U+10FFFF, no truncated sequence and no stray continuation
// byte. Empty text and U+0000 are valid.
bool IsValidUtf8(std::string_view text);

}  // namespace firebase

#endif  // QUILLET_BASE_UTF8_H_
