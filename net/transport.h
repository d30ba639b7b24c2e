// The byte streams under the lockstep: TCP connections and a listener,
// polled from the frame loop (no thread of their own, so nothing here runs
// while the match is touched). Messages are framed by net/protocol.h; this
// layer only moves bytes and says when a stream has ended.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <utility>  // before Asio in transport.cpp: 1.74 uses std::exchange without it
#include <vector>

#include "net/protocol.h"

namespace net {

class TIo;

// One peer's stream. Bytes sent are queued and written as the peer takes
// them; bytes received go into Decoder.
class TConnection {
 public:
  virtual ~TConnection() = default;
  // Queues a whole encoded message; false once the stream has ended or when
  // the peer has left more than MaxQueuedBytes unread.
  virtual bool Send(const std::vector<uint8_t>& bytes) = 0;
  virtual bool Open() const = 0;
  // Ends the stream after what is queued has been handed to the system.
  virtual void Close() = 0;
  virtual std::string Peer() const = 0;
  const std::string& Error() const { return error_; }  // why the stream ended; empty while open

  TStreamDecoder Decoder;
  static constexpr size_t MaxQueuedBytes = size_t(16) << 20;

 protected:
  std::string error_;
};

// Accepts connections on one TCP port.
class TListener {
 public:
  virtual ~TListener() = default;
  // The connections accepted since the last call.
  virtual std::vector<std::unique_ptr<TConnection>> Take() = 0;
  virtual uint16_t Port() const = 0;
};

// The network's event loop, run only by Poll.
class TIo {
 public:
  TIo();
  ~TIo();
  TIo(const TIo&) = delete;
  TIo& operator=(const TIo&) = delete;
  // Runs what the network has for us; waits up to `timeoutMs` for the first
  // thing to happen (0: does not wait).
  void Poll(int32_t timeoutMs);
  // False in the page, where the network's events come only between frames:
  // nothing there waits for them within a frame.
  bool CanWait() const;

  // Listens on `address` ("" for every address) and `port` (0: one the
  // system chooses); null with *why on failure. `websocket`: the peers speak
  // WebSocket (a browser), each binary frame one or more messages.
  std::unique_ptr<TListener> Listen(const std::string& address, uint16_t port, bool websocket,
                                    std::string* why);
  // Connects to host:port within `timeoutMs`; null with *why on failure.
  std::unique_ptr<TConnection> Connect(const std::string& host, uint16_t port, int32_t timeoutMs,
                                       std::string* why);

  struct TImpl;

 private:
  std::unique_ptr<TImpl> impl_;
};

}  // namespace net
