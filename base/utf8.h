// Reading UTF-8: the one decoder of the project's hand-written UTF-8 code,
// and the check that bytes are well-formed UTF-8, for text that arrives
// from outside (channel messages) before it is kept, logged, used in a file
// name or sent back. Standard C++ only, so that every layer and every
// platform build can use it; stateless, any thread.
#ifndef QUILLET_BASE_UTF8_H_
#define QUILLET_BASE_UTF8_H_

#include <cstddef>
#include <optional>
#include <string_view>

namespace quillet {

// Decodes the UTF-8 sequence that starts at `*pos` (below text.size()) and
// moves `*pos` past it. Returns its code point, or nullopt for an
// ill-formed sequence; then `*pos` moves past the longest start of it that
// a well-formed sequence could have (at least one byte), so that a
// converter that substitutes puts one U+FFFD per bad sequence. Reads no
// byte at or beyond text.size(): a sequence cut by the end of `text` is
// ill-formed even when the bytes after it would complete it.
std::optional<char32_t> DecodeUtf8Sequence(std::string_view text, size_t* pos);

// True when `text` is well-formed UTF-8 as Unicode defines it: every
// sequence in its shortest form, no encoded surrogate (U+D800 to U+DFFF),
// nothing above U+10FFFF, no truncated sequence and no stray continuation
// byte. Empty text and U+0000 are valid.
bool IsValidUtf8(std::string_view text);

}  // namespace quillet

#endif  // QUILLET_BASE_UTF8_H_
