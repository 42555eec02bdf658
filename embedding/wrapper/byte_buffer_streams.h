// The byte streams over memory: a reader over a message's bytes, which the
// caller keeps alive while it reads, and a writer that appends to a vector
// whose first byte is the start of the message.
#ifndef QUILLET_EMBEDDING_WRAPPER_BYTE_BUFFER_STREAMS_H_
#define QUILLET_EMBEDDING_WRAPPER_BYTE_BUFFER_STREAMS_H_

#include <cstddef>
#include <cstdint>
#include <vector>

#include "embedding/wrapper/byte_streams.h"

namespace flutter {

class ByteBufferStreamReader : public ByteStreamReader {
 public:
  // `bytes` (may be null when `size` is 0) is not owned.
  ByteBufferStreamReader(const uint8_t* bytes, size_t size)
      : bytes_(bytes), size_(size) {}

  ByteBufferStreamReader(const ByteBufferStreamReader&) = delete;
  ByteBufferStreamReader& operator=(const ByteBufferStreamReader&) = delete;

  uint8_t ReadByte() override;
  void ReadBytes(uint8_t* buffer, size_t length) override;
  void ReadAlignment(uint8_t alignment) override;
  size_t BytesLeft() const override { return size_ - position_; }
  bool exhausted() const override { return exhausted_; }
  void EndReading() override;
  bool CheckAvailable(size_t count, size_t width) override;

  size_t position() const { return position_; }

 private:
  // Writes the "Invalid read" line and ends reading.
  void ReadPastEnd();

  const uint8_t* bytes_;
  size_t size_;
  size_t position_ = 0;
  bool exhausted_ = false;
};

class ByteBufferStreamWriter : public ByteStreamWriter {
 public:
  // `buffer` is not owned; bytes are appended to it, and alignment counts
  // from its first byte.
  explicit ByteBufferStreamWriter(std::vector<uint8_t>* buffer)
      : buffer_(buffer) {}

  ByteBufferStreamWriter(const ByteBufferStreamWriter&) = delete;
  ByteBufferStreamWriter& operator=(const ByteBufferStreamWriter&) = delete;

  void WriteByte(uint8_t byte) override { buffer_->push_back(byte); }
  void WriteBytes(const uint8_t* bytes, size_t length) override;
  void WriteAlignment(uint8_t alignment) override;

 private:
  std::vector<uint8_t>* buffer_;
};

}  // namespace flutter

#endif  // QUILLET_EMBEDDING_WRAPPER_BYTE_BUFFER_STREAMS_H_
