// Platform messages between the host and the application that the engine
// runs. Messages and replies are opaque bytes (the codec is the caller's).
//
// A messenger belongs to its engine and is counted: the engine holds one
// reference until it shuts down, and anyone who may outlive the engine (a
// pending reply, a wrapper object) takes one of its own with AddRef. Once
// the engine has shut down the messenger stays valid until the last
// reference goes but is no longer available: sends fail, responses are
// dropped, and no handler is called again.
//
// Handlers run on the engine's main thread (the thread that created the
// engine and runs its message loop), one message at a time. A response may
// be sent from any thread, between Lock and Unlock, while IsAvailable holds;
// the lock keeps the engine from shutting down in the middle of it.
#ifndef QUILLET_EMBEDDING_FLUTTER_MESSENGER_H_
#define QUILLET_EMBEDDING_FLUTTER_MESSENGER_H_

#include <stdbool.h>
#include <stddef.h>
#include <stdint.h>

#include "embedding/flutter_export.h"

#if defined(__cplusplus)
extern "C" {
#endif

typedef struct FlutterDesktopMessenger* FlutterDesktopMessengerRef;

// Identifies one incoming message until it has been answered. Opaque; it
// is not a pointer to anything the caller may read.
typedef struct _FlutterPlatformMessageResponseHandle
    FlutterDesktopMessageResponseHandle;

// One incoming message, valid only during the handler's call.
typedef struct {
  size_t struct_size;   // sizeof(FlutterDesktopMessage)
  const char* channel;  // NUL-terminated
  const uint8_t* message;
  size_t message_size;
  // Answer with FlutterDesktopMessengerSendResponse, exactly once.
  const FlutterDesktopMessageResponseHandle* response_handle;
} FlutterDesktopMessage;

// Receives the reply to a message sent with SendWithReply, on the main
// thread; `data` is valid only during the call and may be empty.
typedef void (*FlutterDesktopBinaryReply)(const uint8_t* data, size_t data_size,
                                          void* user_data);

// Handles the messages of one channel.
typedef void (*FlutterDesktopMessageCallback)(
    FlutterDesktopMessengerRef messenger, const FlutterDesktopMessage* message,
    void* user_data);

// Sends a message to the application without expecting a reply. False when
// the messenger is no longer available.
FLUTTER_EXPORT bool FlutterDesktopMessengerSend(
    FlutterDesktopMessengerRef messenger, const char* channel,
    const uint8_t* message, size_t message_size);

// Sends a message to the application; `reply` runs later on the main thread
// with the answer. The application of this embedding listens on no channel,
// so the answer is always zero bytes; it also comes (empty) when the engine
// shuts down first. False, with `reply` never called, when the messenger is
// no longer available.
FLUTTER_EXPORT bool FlutterDesktopMessengerSendWithReply(
    FlutterDesktopMessengerRef messenger, const char* channel,
    const uint8_t* message, size_t message_size,
    FlutterDesktopBinaryReply reply, void* user_data);

// Answers one incoming message. A handle that was already answered, or
// whose message was answered empty at shutdown, is ignored.
FLUTTER_EXPORT void FlutterDesktopMessengerSendResponse(
    FlutterDesktopMessengerRef messenger,
    const FlutterDesktopMessageResponseHandle* handle, const uint8_t* data,
    size_t data_length);

// Installs the handler of `channel`, replacing the one before; a null
// callback removes it. Messages on a channel without a handler are answered
// with zero bytes.
FLUTTER_EXPORT void FlutterDesktopMessengerSetCallback(
    FlutterDesktopMessengerRef messenger, const char* channel,
    FlutterDesktopMessageCallback callback, void* user_data);

// Takes one more reference; returns `messenger`.
FLUTTER_EXPORT FlutterDesktopMessengerRef
FlutterDesktopMessengerAddRef(FlutterDesktopMessengerRef messenger);

// Drops one reference; the last one frees the messenger.
FLUTTER_EXPORT void FlutterDesktopMessengerRelease(
    FlutterDesktopMessengerRef messenger);

// True while the engine that owns the messenger is running.
FLUTTER_EXPORT bool FlutterDesktopMessengerIsAvailable(
    FlutterDesktopMessengerRef messenger);

// Takes the messenger's lock (not recursive); returns `messenger`.
FLUTTER_EXPORT FlutterDesktopMessengerRef
FlutterDesktopMessengerLock(FlutterDesktopMessengerRef messenger);

FLUTTER_EXPORT void FlutterDesktopMessengerUnlock(
    FlutterDesktopMessengerRef messenger);

#if defined(__cplusplus)
}  // extern "C"
#endif

#endif  // QUILLET_EMBEDDING_FLUTTER_MESSENGER_H_
