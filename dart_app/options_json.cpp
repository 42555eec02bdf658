#include "dart_app/options_json.h"

#include <cstdint>

namespace dart_app {

namespace {

// A recursive-descent reader over the text; every Read* leaves the position
// after what it read, or returns false with `error` set.
class JsonReader {
 public:
  explicit JsonReader(std::string_view text) : text_(text) {}

  bool ReadTopObject(std::map<std::string, std::string>* members) {
    SkipSpace();
    if (!Expect('{')) return false;
    SkipSpace();
    if (Peek() == '}') {
      ++position_;
    } else {
      for (;;) {
        SkipSpace();
        std::string name;
        if (!ReadString(&name)) return false;
        SkipSpace();
        if (!Expect(':')) return false;
        SkipSpace();
        if (Peek() == '"') {
          std::string value;
          if (!ReadString(&value)) return false;
          (*members)[name] = value;
        } else if (!SkipValue(0)) {
          return false;
        }
        SkipSpace();
        if (Peek() == ',') {
          ++position_;
          continue;
        }
        if (!Expect('}')) return false;
        break;
      }
    }
    SkipSpace();
    if (position_ != text_.size()) return Fail("text after the object");
    return true;
  }

  const std::string& error() const { return error_; }

 private:
  static constexpr int kMaxDepth = 64;

  char Peek() const { return position_ < text_.size() ? text_[position_] : 0; }

  bool Fail(const std::string& why) {
    error_ = why + " at offset " + std::to_string(position_);
    return false;
  }

  bool Expect(char c) {
    if (Peek() != c) return Fail(std::string("expected '") + c + "'");
    ++position_;
    return true;
  }

  void SkipSpace() {
    while (position_ < text_.size() &&
           (text_[position_] == ' ' || text_[position_] == '\t' ||
            text_[position_] == '\n' || text_[position_] == '\r')) {
      ++position_;
    }
  }

  bool ReadHex4(uint32_t* value) {
    if (text_.size() - position_ < 4) return Fail("short \\u escape");
    uint32_t result = 0;
    for (int i = 0; i < 4; ++i) {
      const char c = text_[position_++];
      result <<= 4;
      if (c >= '0' && c <= '9') {
        result |= static_cast<uint32_t>(c - '0');
      } else if (c >= 'a' && c <= 'f') {
        result |= static_cast<uint32_t>(c - 'a' + 10);
      } else if (c >= 'A' && c <= 'F') {
        result |= static_cast<uint32_t>(c - 'A' + 10);
      } else {
        return Fail("bad \\u escape");
      }
    }
    *value = result;
    return true;
  }

  static void AppendUtf8(uint32_t code_point, std::string* out) {
    if (code_point < 0x80) {
      *out += static_cast<char>(code_point);
    } else if (code_point < 0x800) {
      *out += static_cast<char>(0xC0 | (code_point >> 6));
      *out += static_cast<char>(0x80 | (code_point & 0x3F));
    } else if (code_point < 0x10000) {
      *out += static_cast<char>(0xE0 | (code_point >> 12));
      *out += static_cast<char>(0x80 | ((code_point >> 6) & 0x3F));
      *out += static_cast<char>(0x80 | (code_point & 0x3F));
    } else {
      *out += static_cast<char>(0xF0 | (code_point >> 18));
      *out += static_cast<char>(0x80 | ((code_point >> 12) & 0x3F));
      *out += static_cast<char>(0x80 | ((code_point >> 6) & 0x3F));
      *out += static_cast<char>(0x80 | (code_point & 0x3F));
    }
  }

  bool ReadString(std::string* out) {
    if (!Expect('"')) return false;
    out->clear();
    for (;;) {
      if (position_ >= text_.size()) return Fail("unterminated string");
      const char c = text_[position_++];
      if (c == '"') return true;
      if (static_cast<unsigned char>(c) < 0x20) {
        return Fail("control character in a string");
      }
      if (c != '\\') {
        *out += c;
        continue;
      }
      if (position_ >= text_.size()) return Fail("unterminated string");
      const char escape = text_[position_++];
      switch (escape) {
        case '"':
        case '\\':
        case '/':
          *out += escape;
          break;
        case 'b':
          *out += '\b';
          break;
        case 'f':
          *out += '\f';
          break;
        case 'n':
          *out += '\n';
          break;
        case 'r':
          *out += '\r';
          break;
        case 't':
          *out += '\t';
          break;
        case 'u': {
          uint32_t unit = 0;
          if (!ReadHex4(&unit)) return false;
          if (unit >= 0xDC00 && unit <= 0xDFFF) {
            return Fail("lone low surrogate");
          }
          if (unit >= 0xD800 && unit <= 0xDBFF) {
            uint32_t low = 0;
            if (text_.substr(position_, 2) != "\\u") {
              return Fail("lone high surrogate");
            }
            position_ += 2;
            if (!ReadHex4(&low)) return false;
            if (low < 0xDC00 || low > 0xDFFF) {
              return Fail("lone high surrogate");
            }
            unit = 0x10000 + ((unit - 0xD800) << 10) + (low - 0xDC00);
          }
          AppendUtf8(unit, out);
          break;
        }
        default:
          return Fail("unknown escape");
      }
    }
  }

  bool SkipLiteral(std::string_view literal) {
    if (text_.substr(position_, literal.size()) != literal) {
      return Fail("unexpected value");
    }
    position_ += literal.size();
    return true;
  }

  bool SkipNumber() {
    const size_t start = position_;
    if (Peek() == '-') ++position_;
    while (position_ < text_.size()) {
      const char c = text_[position_];
      if ((c >= '0' && c <= '9') || c == '.' || c == 'e' || c == 'E' ||
          c == '+' || c == '-') {
        ++position_;
      } else {
        break;
      }
    }
    if (position_ == start || (position_ == start + 1 && text_[start] == '-')) {
      return Fail("unexpected value");
    }
    return true;
  }

  // Skips one value of any kind; `depth` bounds the nesting.
  bool SkipValue(int depth) {
    if (depth > kMaxDepth) return Fail("nested too deeply");
    switch (Peek()) {
      case '"': {
        std::string ignored;
        return ReadString(&ignored);
      }
      case 'n':
        return SkipLiteral("null");
      case 't':
        return SkipLiteral("true");
      case 'f':
        return SkipLiteral("false");
      case '[':
      case '{': {
        const bool object = Peek() == '{';
        const char close = object ? '}' : ']';
        ++position_;
        SkipSpace();
        if (Peek() == close) {
          ++position_;
          return true;
        }
        for (;;) {
          SkipSpace();
          if (object) {
            std::string ignored;
            if (!ReadString(&ignored)) return false;
            SkipSpace();
            if (!Expect(':')) return false;
            SkipSpace();
          }
          if (!SkipValue(depth + 1)) return false;
          SkipSpace();
          if (Peek() == ',') {
            ++position_;
            continue;
          }
          return Expect(close);
        }
      }
      default:
        return SkipNumber();
    }
  }

  std::string_view text_;
  size_t position_ = 0;
  std::string error_;
};

}  // namespace

bool ParseJsonStringMembers(std::string_view json,
                            std::map<std::string, std::string>* members,
                            std::string* error) {
  members->clear();
  JsonReader reader(json);
  if (!reader.ReadTopObject(members)) {
    *error = reader.error();
    members->clear();
    return false;
  }
  return true;
}

}  // namespace dart_app
