// The BinaryMessenger over the embedding's C messenger.
//
// Holds a counted reference to the C messenger for its whole life, and so
// does every reply function it hands to a handler: a reply kept past the
// engine's shutdown finds the messenger unavailable and sends nothing. A
// reply is sent between Lock and Unlock, only while the messenger is
// available, and once: a second call writes "Error: Response can be set only
// once. Ignoring duplicate response." on standard error.
//
// Handlers are owned here and removed from the C messenger when this object
// goes. Use on the main thread; reply functions may be called from any
// thread.
#ifndef QUILLET_EMBEDDING_WINDOWS_BINARY_MESSENGER_IMPL_H_
#define QUILLET_EMBEDDING_WINDOWS_BINARY_MESSENGER_IMPL_H_

#include <map>
#include <memory>
#include <string>

#include "embedding/flutter_messenger.h"
#include "embedding/wrapper/binary_messenger.h"

namespace flutter {

class BinaryMessengerImpl : public BinaryMessenger {
 public:
  // Takes a reference to `messenger`.
  explicit BinaryMessengerImpl(FlutterDesktopMessengerRef messenger);
  ~BinaryMessengerImpl() override;

  BinaryMessengerImpl(const BinaryMessengerImpl&) = delete;
  BinaryMessengerImpl& operator=(const BinaryMessengerImpl&) = delete;

  // Sends to the application; `reply`, when given, runs later on the main
  // thread (not at all when the messenger is no longer available).
  void Send(const std::string& channel, const uint8_t* message,
            size_t message_size, BinaryReply reply = nullptr) const override;
  void SetMessageHandler(const std::string& channel,
                         BinaryMessageHandler handler) override;

 private:
  FlutterDesktopMessengerRef messenger_;  // one reference owned
  std::map<std::string, std::unique_ptr<BinaryMessageHandler>> handlers_;
};

}  // namespace flutter

#endif  // QUILLET_EMBEDDING_WINDOWS_BINARY_MESSENGER_IMPL_H_
