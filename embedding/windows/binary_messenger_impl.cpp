#include "embedding/windows/binary_messenger_impl.h"

#include <atomic>
#include <cstdio>
#include <utility>

namespace flutter {

namespace {

// The answer to one incoming message, shared by the copies of its reply
// function.
class PendingReply {
 public:
  PendingReply(FlutterDesktopMessengerRef messenger,
               const FlutterDesktopMessageResponseHandle* handle)
      : messenger_(FlutterDesktopMessengerAddRef(messenger)), handle_(handle) {}
  ~PendingReply() { FlutterDesktopMessengerRelease(messenger_); }

  PendingReply(const PendingReply&) = delete;
  PendingReply& operator=(const PendingReply&) = delete;

  void Send(const uint8_t* data, size_t size) {
    if (replied_.exchange(true)) {
      std::fputs(
          "Error: Response can be set only once. Ignoring duplicate "
          "response.\n",
          stderr);
      return;
    }
    // The lock keeps the engine from shutting down between the check and
    // the response.
    FlutterDesktopMessengerLock(messenger_);
    if (FlutterDesktopMessengerIsAvailable(messenger_)) {
      FlutterDesktopMessengerSendResponse(messenger_, handle_, data, size);
    }
    FlutterDesktopMessengerUnlock(messenger_);
  }

 private:
  FlutterDesktopMessengerRef messenger_;
  const FlutterDesktopMessageResponseHandle* handle_;
  std::atomic<bool> replied_{false};
};

void ForwardToHandler(FlutterDesktopMessengerRef messenger,
                      const FlutterDesktopMessage* message, void* user_data) {
  // A copy: the handler may replace itself (and free the original) while it
  // runs.
  BinaryMessageHandler handler = *static_cast<BinaryMessageHandler*>(user_data);
  auto pending =
      std::make_shared<PendingReply>(messenger, message->response_handle);
  BinaryReply reply = [pending](const uint8_t* data, size_t size) {
    pending->Send(data, size);
  };
  handler(message->message, message->message_size, std::move(reply));
}

void ForwardReply(const uint8_t* data, size_t size, void* user_data) {
  std::unique_ptr<BinaryReply> reply(static_cast<BinaryReply*>(user_data));
  (*reply)(data, size);
}

}  // namespace

BinaryMessengerImpl::BinaryMessengerImpl(FlutterDesktopMessengerRef messenger)
    : messenger_(FlutterDesktopMessengerAddRef(messenger)) {}

BinaryMessengerImpl::~BinaryMessengerImpl() {
  // The C messenger must not keep pointers to the handlers freed here; after
  // the engine's shutdown this does nothing.
  for (const auto& entry : handlers_) {
    FlutterDesktopMessengerSetCallback(messenger_, entry.first.c_str(), nullptr,
                                       nullptr);
  }
  FlutterDesktopMessengerRelease(messenger_);
}

void BinaryMessengerImpl::Send(const std::string& channel,
                               const uint8_t* message, size_t message_size,
                               BinaryReply reply) const {
  if (!reply) {
    FlutterDesktopMessengerSend(messenger_, channel.c_str(), message,
                                message_size);
    return;
  }
  auto owned = std::make_unique<BinaryReply>(std::move(reply));
  if (FlutterDesktopMessengerSendWithReply(messenger_, channel.c_str(), message,
                                           message_size, ForwardReply,
                                           owned.get())) {
    owned.release();  // ForwardReply frees it
  }
}

void BinaryMessengerImpl::SetMessageHandler(const std::string& channel,
                                            BinaryMessageHandler handler) {
  if (!handler) {
    FlutterDesktopMessengerSetCallback(messenger_, channel.c_str(), nullptr,
                                       nullptr);
    handlers_.erase(channel);
    return;
  }
  auto owned = std::make_unique<BinaryMessageHandler>(std::move(handler));
  FlutterDesktopMessengerSetCallback(messenger_, channel.c_str(),
                                     ForwardToHandler, owned.get());
  // The handler before is freed only once the C side points to the new one.
  handlers_[channel] = std::move(owned);
}

}  // namespace flutter
