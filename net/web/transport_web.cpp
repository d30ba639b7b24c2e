// The browser build's transport: no TCP socket in a page, and the WebSocket
// peer is not in this build yet, so every network game is refused with a
// reason at start-up and the page's game at one machine is unchanged.
#include "net/transport.h"

namespace net {

struct TIo::TImpl {};

TIo::TIo() : impl_(std::make_unique<TImpl>()) {}
TIo::~TIo() = default;

void TIo::Poll(int32_t timeoutMs) { (void)timeoutMs; }

std::unique_ptr<TListener> TIo::Listen(const std::string& address, uint16_t port, bool websocket,
                                       std::string* why) {
  (void)address, (void)port, (void)websocket;
  *why = "a page cannot host a game over the network";
  return nullptr;
}

std::unique_ptr<TConnection> TIo::Connect(const std::string& host, uint16_t port, int32_t timeoutMs,
                                          std::string* why) {
  (void)host, (void)port, (void)timeoutMs;
  *why = "the browser build cannot join a game over the network yet";
  return nullptr;
}

}  // namespace net
