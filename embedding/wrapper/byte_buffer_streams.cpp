/*
 * Reads and writes fixed-width numbers as raw bytes in the machine's own order, over a bounded
 * reader and an appending writer. The reader keeps position_ at or below size_, so the
 * subtractions cannot wrap. A read past the end prints a line and ends reading for good, and the
 * number readers then return zero.
 */
#include "embedding/wrapper/byte_buffer_streams.h"

#include <cstdio>
#include <cstring>

namespace flutter {

int32_t ByteStreamReader::ReadInt32() {
  int32_t value = 0;
  ReadBytes(reinterpret_cast<uint8_t*>(&value), sizeof(value));
  return value;
}

int64_t ByteStreamReader::ReadInt64() {
  int64_t value = 0;
  ReadBytes(reinterpret_cast<uint8_t*>(&value), sizeof(value));
  return value;
}

double ByteStreamReader::ReadDouble() {
  double value = 0;
  ReadBytes(reinterpret_cast<uint8_t*>(&value), sizeof(value));
  return value;
}

void ByteStreamWriter::WriteInt32(int32_t value) {
  WriteBytes(reinterpret_cast<const uint8_t*>(&value), sizeof(value));
}

void ByteStreamWriter::WriteInt64(int64_t value) {
  WriteBytes(reinterpret_cast<const uint8_t*>(&value), sizeof(value));
}

void ByteStreamWriter::WriteDouble(double value) {
  WriteBytes(reinterpret_cast<const uint8_t*>(&value), sizeof(value));
}

uint8_t ByteBufferStreamReader::ReadByte() {
  if (position_ >= size_) {
    ReadPastEnd();
    return 0;
  }
  return bytes_[position_++];
}

void ByteBufferStreamReader::ReadBytes(uint8_t* buffer, size_t length) {
  // Comparing with what is left avoids overflow in position_ + length. On failure the buffer stays
  // untouched.
  if (length > size_ - position_) {
    ReadPastEnd();
    return;
  }
  if (length > 0) std::memcpy(buffer, bytes_ + position_, length);
  position_ += length;
}

void ByteBufferStreamReader::ReadAlignment(uint8_t alignment) {
  size_t remainder = position_ % alignment;
  if (remainder == 0) return;
  // At position 5 with alignment 8, this skips 3 bytes.
  size_t padding = alignment - remainder;
  if (padding > size_ - position_) {
    ReadPastEnd();
    return;
  }
  position_ += padding;
}

bool ByteBufferStreamReader::CheckAvailable(size_t count, size_t width) {
  if (exhausted_) return false;
  // Dividing keeps a huge count from overflowing count * width: with 20 bytes left and width 8, 2
  // passes and 3 fails.
  if (count <= (size_ - position_) / width) return true;
  ReadPastEnd();
  return false;
}

void ByteBufferStreamReader::EndReading() {
  position_ = size_;
  exhausted_ = true;
}

void ByteBufferStreamReader::ReadPastEnd() {
  std::fputs("Invalid read in StandardCodecByteStreamReader\n", stderr);
  EndReading();
}

void ByteBufferStreamWriter::WriteBytes(const uint8_t* bytes, size_t length) {
  buffer_->insert(buffer_->end(), bytes, bytes + length);
}

void ByteBufferStreamWriter::WriteAlignment(uint8_t alignment) {
  size_t remainder = buffer_->size() % alignment;
  // Pads with zeros: size 13 with alignment 8 grows to 16.
  if (remainder != 0) buffer_->resize(buffer_->size() + alignment - remainder);
}

}  // namespace flutter
