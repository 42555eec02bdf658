// The channel side of the embedding's messenger: sends messages to the
// application and installs one handler per channel name for the messages the
// application sends. Messages and replies are opaque bytes here; typed
// channels put a codec on top.
//
// The messenger calls handlers on the thread that delivers platform messages
// (the thread of the window message loop). A handler may call its reply
// function later and from another thread, at most once per message.
#ifndef QUILLET_EMBEDDING_WRAPPER_BINARY_MESSENGER_H_
#define QUILLET_EMBEDDING_WRAPPER_BINARY_MESSENGER_H_

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>

namespace flutter {

// Reply bytes; a null pointer with size 0 means no reply.
typedef std::function<void(const uint8_t* reply, size_t reply_size)>
    BinaryReply;
typedef std::function<void(const uint8_t* message, size_t message_size,
                           BinaryReply reply)>
    BinaryMessageHandler;

class BinaryMessenger {
 public:
  virtual ~BinaryMessenger() = default;
  virtual void Send(const std::string& channel, const uint8_t* message,
                    size_t message_size, BinaryReply reply = nullptr) const = 0;
  // A null handler removes the channel's handler.
  virtual void SetMessageHandler(const std::string& channel,
                                 BinaryMessageHandler handler) = 0;
};

}  // namespace flutter

#endif  // QUILLET_EMBEDDING_WRAPPER_BINARY_MESSENGER_H_
