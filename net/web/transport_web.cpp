// The page's transport: the browser's WebSocket (emscripten's API), which a
// host serves on the port after its TCP one. Its events arrive between
// frames, never within one, so nothing here waits; a page cannot listen.
#include <emscripten/websocket.h>

#include <cstring>  // memset, in emscripten_websocket_init_create_attributes

#include "net/transport.h"

namespace net {

namespace {

// Wraps one browser WebSocket, whose callbacks get this object's address, so it must stay in place
// and unregister them before it dies. They write open_, error_ and Decoder directly, so Error() is
// current without a call to Open().
class TWebConnection : public TConnection {
 public:
  TWebConnection(EMSCRIPTEN_WEBSOCKET_T ws, std::string peer) : ws_(ws), peer_(std::move(peer)) {
    emscripten_websocket_set_onopen_callback(ws_, this, &TWebConnection::OnOpen);
    emscripten_websocket_set_onmessage_callback(ws_, this, &TWebConnection::OnMessage);
    emscripten_websocket_set_onerror_callback(ws_, this, &TWebConnection::OnError);
    emscripten_websocket_set_onclose_callback(ws_, this, &TWebConnection::OnClose);
  }
  ~TWebConnection() override {
    // The callbacks go first, or the close below could report to an object already destroyed. 1000
    // is WebSocket's code for a normal closure.
    emscripten_websocket_set_onopen_callback(ws_, nullptr, nullptr);
    emscripten_websocket_set_onmessage_callback(ws_, nullptr, nullptr);
    emscripten_websocket_set_onerror_callback(ws_, nullptr, nullptr);
    emscripten_websocket_set_onclose_callback(ws_, nullptr, nullptr);
    emscripten_websocket_close(ws_, 1000, "");
    emscripten_websocket_delete(ws_);
  }
  bool Send(const std::vector<uint8_t>& bytes) override {
    if (!open_) return false;
    // A browser socket cannot send before it is open, so messages are held here; once connected,
    // the browser's own buffer is measured instead. The limit is the same for both: with 15 MiB
    // waiting, 2 MiB more is refused and ends the connection.
    if (!connected_) {  // until the handshake is done
      if (queued_.size() + bytes.size() > MaxQueuedBytes) return Fail("the host has not answered");
      queued_.insert(queued_.end(), bytes.begin(), bytes.end());
      return true;
    }
    unsigned long long buffered = 0;
    emscripten_websocket_get_buffered_amount(ws_, &buffered);
    if (buffered + bytes.size() > MaxQueuedBytes) return Fail("the host has not read what was sent to it");
    std::vector<uint8_t>& b = const_cast<std::vector<uint8_t>&>(bytes);
    if (emscripten_websocket_send_binary(ws_, b.data(), static_cast<uint32_t>(b.size())) !=
        EMSCRIPTEN_RESULT_SUCCESS)
      return Fail("the browser could not send");
    return true;
  }
  bool Open() const override { return open_; }
  void Close() override {
    // The browser still sends what it has buffered before the closing handshake.
    if (open_) emscripten_websocket_close(ws_, 1000, "");
    open_ = false;
    if (error_.empty()) error_ = "closed here";
  }
  std::string Peer() const override { return peer_; }

 private:
  // Returns false so that Send can end with it. The first reason stays: a failed connection raises
  // an error event and then a close event, and the second leaves the message alone.
  bool Fail(const std::string& why) {
    if (error_.empty()) error_ = why;
    open_ = false;
    return false;
  }
  static EM_BOOL OnOpen(int, const EmscriptenWebSocketOpenEvent*, void* user) {
    auto* c = static_cast<TWebConnection*>(user);
    // Set before Send, which would otherwise queue the bytes again. The messages held so far leave
    // as one binary message.
    c->connected_ = true;
    if (!c->queued_.empty()) {
      std::vector<uint8_t> q;
      q.swap(c->queued_);
      c->Send(q);
    }
    return EM_TRUE;
  }
  static EM_BOOL OnMessage(int, const EmscriptenWebSocketMessageEvent* e, void* user) {
    auto* c = static_cast<TWebConnection*>(user);
    if (e->isText) {
      c->Fail("the host sent text, not a message");
      return EM_TRUE;
    }
    c->Decoder.Feed(e->data, e->numBytes);
    return EM_TRUE;
  }
  static EM_BOOL OnError(int, const EmscriptenWebSocketErrorEvent*, void* user) {
    static_cast<TWebConnection*>(user)->Fail("the WebSocket connection failed");
    return EM_TRUE;
  }
  static EM_BOOL OnClose(int, const EmscriptenWebSocketCloseEvent* e, void* user) {
    static_cast<TWebConnection*>(user)->Fail(e->wasClean ? "the host closed the connection"
                                                         : "the connection was lost");
    return EM_TRUE;
  }

  EMSCRIPTEN_WEBSOCKET_T ws_;
  std::string peer_;
  bool open_ = true, connected_ = false;
  std::vector<uint8_t> queued_;
};

}  // namespace

// Holds nothing, but unique_ptr needs the complete type where TIo is constructed and destroyed.
struct TIo::TImpl {};

TIo::TIo() : impl_(std::make_unique<TImpl>()) {}
TIo::~TIo() = default;

// Makes TSession::WaitMs give 0, whatever WaitWithoutLimit says.
bool TIo::CanWait() const { return false; }

void TIo::Poll(int32_t timeoutMs) { (void)timeoutMs; }

std::unique_ptr<TListener> TIo::Listen(const std::string& address, uint16_t port, bool websocket,
                                       std::string* why) {
  (void)address, (void)port, (void)websocket;
  *why = "a page cannot host a game over the network";
  return nullptr;
}

// `host` may be given with its scheme ("ws://192.168.1.20"), as in ?join=ws://HOST:PORT.
std::unique_ptr<TConnection> TIo::Connect(const std::string& host, uint16_t port, int32_t timeoutMs,
                                          std::string* why) {
  (void)timeoutMs;  // the host's welcome has its own time limit
  if (!emscripten_websocket_is_supported()) {
    *why = "this browser has no WebSocket";
    return nullptr;
  }
  const bool scheme = host.rfind("ws://", 0) == 0 || host.rfind("wss://", 0) == 0;
  const std::string url = (scheme ? host : "ws://" + host) + ":" + std::to_string(port);
  EmscriptenWebSocketCreateAttributes attrs;
  emscripten_websocket_init_create_attributes(&attrs);
  // Points into url, which must live until emscripten_websocket_new has returned.
  attrs.url = url.c_str();
  attrs.protocols = nullptr;
  const EMSCRIPTEN_WEBSOCKET_T ws = emscripten_websocket_new(&attrs);
  if (ws <= 0) {
    *why = "cannot open a WebSocket to " + url;
    return nullptr;
  }
  // The handshake is still to come: a host that cannot be reached shows later, through Open() and
  // Error(), not as a null result here.
  return std::make_unique<TWebConnection>(ws, url);
}

}  // namespace net
