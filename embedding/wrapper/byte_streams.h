// Byte streams under the standard codec serializer: a reader over the bytes
// of one incoming message and a writer that builds one outgoing message.
//
// Both count positions from the first byte of the message, so alignment
// padding is the same however deeply a value is nested. Numbers are
// little-endian on the wire, as on every machine this program runs on.
//
// A stream belongs to the one decode or encode that uses it; it is not
// shared between threads.
#ifndef QUILLET_EMBEDDING_WRAPPER_BYTE_STREAMS_H_
#define QUILLET_EMBEDDING_WRAPPER_BYTE_STREAMS_H_

#include <cstddef>
#include <cstdint>

namespace flutter {

class StandardCodecSerializer;

// Reads one message. A read past the end of the message does not fail: it
// writes "Invalid read in StandardCodecByteStreamReader" to the standard
// error stream, a single byte read there yields 0, a longer read copies
// nothing, and the reader counts as exhausted from then on (the position is
// at the end), so that a decoder can stop instead of making up values beyond
// the message's bytes.
class ByteStreamReader {
 public:
  virtual ~ByteStreamReader() = default;

  virtual uint8_t ReadByte() = 0;
  // Copies `length` bytes into `buffer`, or nothing when fewer are left.
  virtual void ReadBytes(uint8_t* buffer, size_t length) = 0;
  // Skips the padding up to the next multiple of `alignment` (a power of two)
  // counted from the start of the message.
  virtual void ReadAlignment(uint8_t alignment) = 0;

  // Bytes between the read position and the end of the message.
  virtual size_t BytesLeft() const = 0;
  // True once a read went past the end or EndReading() was called.
  virtual bool exhausted() const = 0;
  // Gives up on the rest of the message: the position moves to the end and
  // the reader counts as exhausted. Writes nothing.
  virtual void EndReading() = 0;

  // Checks a size claim before anything is allocated for it: true when
  // `count` items of `width` bytes are left; otherwise this is a read past
  // the end (the "Invalid read" line, and the reader is exhausted). False
  // without a line when the reader is exhausted already.
  virtual bool CheckAvailable(size_t count, size_t width) = 0;

  int32_t ReadInt32();
  int64_t ReadInt64();
  double ReadDouble();

 private:
  // Values the serializer currently has open on this stream; it bounds the
  // nesting of lists, maps and records so that decoding cannot exhaust the
  // thread's stack.
  friend class StandardCodecSerializer;
  size_t open_values_ = 0;
  // Elements that lists read from this stream may still reserve room for
  // ahead of reading them: the bytes left when the outermost value started,
  // less what lists took already. Each element takes a byte at least, so an
  // honest message never runs out, and size claims cannot make nested lists
  // reserve the message's length over again at every level.
  size_t reservable_elements_ = 0;
};

// Writes one message.
class ByteStreamWriter {
 public:
  virtual ~ByteStreamWriter() = default;

  virtual void WriteByte(uint8_t byte) = 0;
  virtual void WriteBytes(const uint8_t* bytes, size_t length) = 0;
  // Writes zero bytes up to the next multiple of `alignment` (a power of two)
  // counted from the start of the message.
  virtual void WriteAlignment(uint8_t alignment) = 0;

  void WriteInt32(int32_t value);
  void WriteInt64(int64_t value);
  void WriteDouble(double value);
};

}  // namespace flutter

#endif  // QUILLET_EMBEDDING_WRAPPER_BYTE_STREAMS_H_
