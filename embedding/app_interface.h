// The interface between the embedding and the application it runs
// (data/app.so, a DLL whatever its name).
//
// The application exports one C function, QuilletAppMain, which the engine
// calls once on the application thread, a thread of its own, with the
// entry-point arguments and a table of engine functions. When the function
// returns, the application has ended; the engine and its view go on until
// the host shuts them down.
//
// Every function of the table is called on the application thread with the
// table's `engine` as first argument. None of them waits for the main thread
// except send_message, which waits for the reply; so the application never
// holds up an engine shutdown: shutting down answers a message that is
// waited on with zero bytes, and from then on send_message fails at once and
// wait_for_stop returns true. The application should then return soon; the
// engine waits a bounded time for it.
#ifndef QUILLET_EMBEDDING_APP_INTERFACE_H_
#define QUILLET_EMBEDDING_APP_INTERFACE_H_

#include <stdbool.h>
#include <stddef.h>
#include <stdint.h>

#if defined(__cplusplus)
extern "C" {
#endif

// Name of the exported entry function of the application.
#define QUILLET_APP_ENTRY_SYMBOL "QuilletAppMain"

// Channel served by the embedding itself. A message holding the UTF-8 text
// "registrars" is answered with the names of the engine's plugin registrars
// in creation order, each followed by "\n"; "font-reloads" with the number of
// system font reloads in decimal digits; "com-apartment" with the COM
// apartment of the host's main thread ("single-threaded", "multi-threaded",
// "neutral", or "none" before COM is initialised there); anything else with
// zero bytes.
#define QUILLET_EMBEDDING_CHANNEL "quillet/embedding"

typedef enum {
  kQuilletSendReplied = 0,  // the reply came (it may be zero bytes)
  kQuilletSendStopped = 1,  // the engine shuts down; the reply is empty
} QuilletSendResult;

// Receives the bytes of a reply, valid only during the call.
typedef void (*QuilletReplyReceiver)(const uint8_t* reply, size_t reply_size,
                                     void* user_data);

typedef struct QuilletEngineApi {
  size_t struct_size;  // sizeof(QuilletEngineApi)
  void* engine;        // opaque, the first argument of every function below
  // Absolute path of the assets folder, UTF-8.
  const char* assets_path;
  // The entry point the host asked for ("main" when it named none).
  const char* entry_point;

  // Sends `message` on `channel` (NUL-terminated) to the host and waits for
  // the reply, which `receiver` gets before the call returns (zero bytes when
  // the host has no handler for the channel, or when the engine shuts down).
  QuilletSendResult (*send_message)(void* engine, const char* channel,
                                    const uint8_t* message, size_t message_size,
                                    QuilletReplyReceiver receiver,
                                    void* user_data);
  // Shows `text` (UTF-8, lines separated by "\n") in the view, replacing
  // what was drawn before; the view paints a new frame with it.
  void (*draw_text)(void* engine, const char* text);
  // Closes the window that holds the view, as a user would (WM_CLOSE to the
  // top-level window). Nothing happens while the view has no top-level
  // window.
  void (*close_window)(void* engine);
  // Waits up to `timeout_ms` milliseconds; true as soon as the engine shuts
  // down, false when the time ran out first.
  bool (*wait_for_stop)(void* engine, uint32_t timeout_ms);
} QuilletEngineApi;

// The entry function. `argv` holds `argc` UTF-8 strings (null when argc is
// 0), valid until the function returns. The result is the application's
// exit status, which the engine writes to standard error when it is not 0.
typedef int (*QuilletAppMainFunction)(const QuilletEngineApi* engine, int argc,
                                      const char* const* argv);

#if defined(__cplusplus)
}  // extern "C"
#endif

#endif  // QUILLET_EMBEDDING_APP_INTERFACE_H_
