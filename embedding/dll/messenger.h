// The messenger of one engine: the handlers installed per channel, the
// counted reference and the lock of the C interface (flutter_messenger.h).
//
// The engine holds the first reference and detaches the messenger when it
// shuts down; after that the messenger is unavailable and only waits for its
// last reference to go.
//
// Lock order: user_lock_ (the C interface's Lock/Unlock, held by callers
// while they answer) before state_lock_ (this object's fields) before the
// AppChannel's lock. All three are SlimLocks (slim_lock.h).
#ifndef QUILLET_EMBEDDING_DLL_MESSENGER_H_
#define QUILLET_EMBEDDING_DLL_MESSENGER_H_

#include <atomic>
#include <map>
#include <memory>
#include <optional>
#include <string>

#include "embedding/dll/app_channel.h"
#include "embedding/dll/slim_lock.h"
#include "embedding/flutter_messenger.h"

namespace quillet {
namespace embedder {

class Messenger {
 public:
  struct Handler {
    FlutterDesktopMessageCallback callback = nullptr;
    void* user_data = nullptr;
  };

  // One reference, the engine's.
  explicit Messenger(std::shared_ptr<AppChannel> channel);

  Messenger(const Messenger&) = delete;
  Messenger& operator=(const Messenger&) = delete;

  void AddRef();
  // The last release deletes this object.
  void Release();

  void Lock();
  void Unlock();
  bool IsAvailable() const;

  // Null `callback` removes the channel's handler.
  void SetCallback(const std::string& channel,
                   FlutterDesktopMessageCallback callback, void* user_data);
  std::optional<Handler> FindHandler(const std::string& channel) const;

  // Host to application: queues the (always empty) reply. False when
  // unavailable.
  bool SendToApp(FlutterDesktopBinaryReply reply, void* user_data);
  // Answers message `id` of the application; ignored when unavailable or
  // when the message is not waiting.
  void SendResponse(uint64_t id, const uint8_t* data, size_t size);

  // Engine shutdown: waits for a caller that holds the lock, then makes the
  // messenger unavailable and forgets the handlers.
  void Detach();

 private:
  ~Messenger() = default;

  std::atomic<int> references_{1};
  SlimLock user_lock_;
  mutable SlimLock state_lock_;
  // Guarded by state_lock_; channel_ is null once detached.
  std::shared_ptr<AppChannel> channel_;
  std::map<std::string, Handler> handlers_;
};

}  // namespace embedder
}  // namespace quillet

#endif  // QUILLET_EMBEDDING_DLL_MESSENGER_H_
