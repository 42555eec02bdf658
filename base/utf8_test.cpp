/*
 * Runs byte strings around the limits of UTF-8 through IsValidUtf8 and DecodeUtf8Sequence. Tables
 * fix the verdict on whole texts, and the code point and next position for single sequences; two
 * further tests cut sequences short, by prefix and by slice. IsValidUtf8 walks its text with
 * DecodeUtf8Sequence, so a wrong byte range in the decoder can show in either group.
 */
#include "base/utf8.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <string_view>

namespace quillet {
namespace {

struct Utf8Case {
  const char* name;
  // A std::string with an explicit length where needed, so that the row with U+0000 inside keeps
  // its third byte.
  std::string bytes;
  bool valid;
};

TEST(IsValidUtf8, AcceptsWellFormedTextAndRefusesEveryIllFormedSequence) {
  // Many rows stand on the two sides of one limit: E0 A0 80 is U+0800, the first code point that
  // needs three bytes, while E0 9F BF would be U+07FF in a form one byte too long.
  const Utf8Case cases[] = {
      {"empty", "", true},
      {"ASCII", "app-1", true},
      {"U+0000 inside", std::string("a\0b", 3), true},
      {"e acute", "caf\xC3\xA9", true},
      {"CJK", "\xE4\xB8\xAD\xE6\x96\x87", true},
      {"emoji, four bytes", "\xF0\x9F\x98\x80", true},
      {"U+007F", "\x7F", true},
      {"U+0080", "\xC2\x80", true},
      {"U+07FF", "\xDF\xBF", true},
      {"U+0800", "\xE0\xA0\x80", true},
      {"U+D7FF, below the surrogates", "\xED\x9F\xBF", true},
      {"U+E000, above the surrogates", "\xEE\x80\x80", true},
      {"U+FFFF", "\xEF\xBF\xBF", true},
      {"U+10000", "\xF0\x90\x80\x80", true},
      {"U+10FFFF", "\xF4\x8F\xBF\xBF", true},

      {"stray continuation 80", "a\x80", false},
      {"stray continuation BF", "\xBF", false},
      {"continuation after a complete sequence", "\xC3\xA9\xA9", false},
      {"overlong NUL (C0 80)", "\xC0\x80", false},
      {"overlong U+007F (C1 BF)", "\xC1\xBF", false},
      {"overlong U+07FF (E0 9F BF)", "\xE0\x9F\xBF", false},
      {"overlong U+FFFF (F0 8F BF BF)", "\xF0\x8F\xBF\xBF", false},
      {"surrogate U+D800", "\xED\xA0\x80", false},
      {"surrogate U+DFFF", "\xED\xBF\xBF", false},
      {"surrogate pair encoded separately", "\xED\xA0\xBD\xED\xB8\x80", false},
      {"U+110000", "\xF4\x90\x80\x80", false},
      {"lead F5", "\xF5\x80\x80\x80", false},
      {"lead FF", "\xFF", false},
      {"two-byte lead at the end", "a\xC3", false},
      {"three-byte sequence cut after two", "\xE4\xB8", false},
      {"four-byte sequence cut after three", "\xF0\x9F\x98", false},
      {"ASCII where a continuation belongs", "\xE4\xB8\x41", false},
      {"lead where a continuation belongs", "\xC3\xC3\xA9", false},
      {"ill-formed after valid text", "caf\xC3\xA9 \xE9", false},
  };
  for (const Utf8Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(IsValidUtf8(c.bytes), c.valid);
  }
}

// Every shorter prefix of a multi-byte sequence is truncated, wherever the
// text ends; the whole sequence is valid.
TEST(IsValidUtf8, EveryPrefixOfAMultiByteSequenceIsRefused) {
  for (const std::string sequence :
       {"\xC3\xA9", "\xE4\xB8\xAD", "\xF0\x9F\x98\x80", "\xF4\x8F\xBF\xBF"}) {
    // Starts at 1, since a prefix of length 0 would leave the valid text "x", and stops before the
    // full size: the four bytes F0 9F 98 80 give three prefixes.
    for (size_t length = 1; length < sequence.size(); ++length) {
      SCOPED_TRACE(length);
      // Here the decoder runs into the end of the text; with the "y" below it meets a byte under
      // 0x80 where a continuation belongs. Both ways of refusing are covered for each prefix.
      EXPECT_FALSE(IsValidUtf8("x" + sequence.substr(0, length)));
      EXPECT_FALSE(IsValidUtf8("x" + sequence.substr(0, length) + "y"));
    }
    EXPECT_TRUE(IsValidUtf8("x" + sequence + "y"));
  }
}

// Text is judged on its own bytes only: a slice of a longer buffer that
// ends inside a multi-byte sequence is cut there, even though the bytes
// right after it would complete the sequence.
TEST(IsValidUtf8, ASliceIsJudgedOnItsOwnBytes) {
  const struct {
    const char* name;
    std::string buffer;
    size_t slice_length;
  } cases[] = {
      {"two-byte lead last", "a\xC3\xA9", 2},
      {"three-byte sequence cut after one", "\xE4\xB8\xAD", 1},
      {"three-byte sequence cut after two", "\xE4\xB8\xAD", 2},
      {"four-byte sequence cut after three", "x\xF0\x9F\x98\x80", 4},
      {"cut after valid text", "caf\xC3\xA9 \xE6\x97\xA5", 8},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The whole buffer has to be valid, so that the refusal of the slice can come from the cut
    // alone.
    ASSERT_TRUE(IsValidUtf8(c.buffer));
    // The view points into the buffer without copying, so the missing bytes really follow it in
    // memory. A copied string would hide a read past the end.
    const std::string_view slice(c.buffer.data(), c.slice_length);
    EXPECT_FALSE(IsValidUtf8(slice));
    // The decoder stops at the slice's end, whatever lies behind it.
    size_t pos = c.slice_length - 1;
    // Steps back over continuation bytes (10xxxxxx) to the lead of the cut sequence. In
    // "x\xF0\x9F\x98\x80" with length 4, `pos` goes from 3 over 2 to 1, where F0 stands.
    while (pos > 0 &&
           (static_cast<unsigned char>(c.buffer[pos]) & 0xC0) == 0x80) {
      --pos;
    }
    EXPECT_EQ(DecodeUtf8Sequence(slice, &pos), std::nullopt);
    // `pos` may equal the size, when the whole remaining start of the sequence was consumed, but
    // must not pass it.
    EXPECT_LE(pos, slice.size());
  }
}

TEST(DecodeUtf8Sequence, GivesTheCodePointAndSkipsEachBadSequenceOnce) {
  const struct {
    const char* name;
    std::string bytes;
    std::optional<char32_t> code_point;
    // After a bad sequence this decides how often a converter substitutes. E6 97 is a possible
    // start, so decoding goes on at 2, with the "!"; after ED the byte A0 is already out of range,
    // so it goes on at 1.
    size_t next;  // where decoding goes on
  } cases[] = {
      {"ASCII", "A!", U'A', 1},
      {"two bytes", "\xC3\xA9!", U'\u00E9', 2},
      {"three bytes", "\xE6\x97\xA5!", U'\u65E5', 3},
      {"four bytes", "\xF0\x9F\x98\x80!", U'\U0001F600', 4},
      {"stray continuation: one byte", "\x80\x80", std::nullopt, 1},
      {"unused lead: one byte", "\xFF\xC3\xA9", std::nullopt, 1},
      // The valid start of a sequence goes as one, up to the bad byte.
      {"cut after two of three", "\xE6\x97!", std::nullopt, 2},
      {"cut after three of four", "\xF0\x9F\x98!", std::nullopt, 3},
      {"surrogate: the lead alone", "\xED\xA0\x80", std::nullopt, 1},
      {"overlong: the lead alone", "\xE0\x80\xAF", std::nullopt, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    size_t pos = 0;
    EXPECT_EQ(DecodeUtf8Sequence(c.bytes, &pos), c.code_point);
    EXPECT_EQ(pos, c.next);
  }
}

}  // namespace
}  // namespace quillet
