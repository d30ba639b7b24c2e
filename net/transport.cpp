/*
 * Moves bytes between the game and its peers over Asio sockets, in callbacks that run only inside
 * TIo::Poll or the wait in TIo::Connect, so nothing here locks. Listen and Connect lead to thin
 * connection objects, each holding a shared stream that its pending operations also keep alive.
 * Received bytes go straight to the connection's decoder; sent bytes collect in one buffer while
 * another is being written. A stream keeps the first reason it ended, which the connection copies
 * when asked whether it is open.
 */
#include "net/transport.h"

#include <array>
#include <boost/asio.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/websocket.hpp>
#include <chrono>
#include <cstddef>
#include <optional>
#include <type_traits>

namespace net {

namespace asio = boost::asio;
namespace websocket = boost::beast::websocket;
using tcp = asio::ip::tcp;

// Sockets and acceptors refer to this context, so it must outlive them; TSession declares io_
// ahead of its listeners and peers.
struct TIo::TImpl {
  asio::io_context io;
};

namespace {

// Memory for the asynchronous operations of one stream (its read and its
// write, each with what it nests), so that once they run the frame loop's
// messages allocate nothing; anything larger or more at once goes to the heap.
class THandlerMemory {
 public:
  // Takes the first free slot that is big enough: 600 bytes fit a slot of 1024, while 1500 bytes,
  // or a fifth request with four slots in use, go to the heap. The used flags need no lock, as
  // handlers run on the thread that polls.
  void* Allocate(size_t n) {
    for (TSlot& s : slots_)
      if (!s.used && n <= sizeof s.bytes) {
        s.used = true;
        return s.bytes;
      }
    return ::operator new(n);
  }
  void Deallocate(void* p) {
    for (TSlot& s : slots_)
      if (p == s.bytes) {
        s.used = false;
        return;
      }
    ::operator delete(p);
  }

 private:
  struct TSlot {
    alignas(std::max_align_t) unsigned char bytes[1024];
    bool used = false;
  };
  std::array<TSlot, 4> slots_{};
};

// Allocators over the same THandlerMemory compare equal, as either may free the other's blocks.
// The converting constructor lets Asio rebind to its own types.
template <class T>
struct THandlerAllocator {
  using value_type = T;
  explicit THandlerAllocator(THandlerMemory* m) noexcept : memory(m) {}
  template <class U>
  THandlerAllocator(const THandlerAllocator<U>& o) noexcept : memory(o.memory) {}
  T* allocate(size_t n) const { return static_cast<T*>(memory->Allocate(sizeof(T) * n)); }
  void deallocate(T* p, size_t) const { memory->Deallocate(p); }
  template <class U>
  bool operator==(const THandlerAllocator<U>& o) const noexcept {
    return memory == o.memory;
  }
  template <class U>
  bool operator!=(const THandlerAllocator<U>& o) const noexcept {
    return memory != o.memory;
  }
  THandlerMemory* memory;
};

// A completion handler whose operation takes its memory from `memory`.
template <class THandler>
struct TWithMemory {
  using allocator_type = THandlerAllocator<char>;
  allocator_type get_allocator() const noexcept { return allocator_type(memory); }
  template <class... TArgs>
  void operator()(TArgs&&... args) {
    handler(std::forward<TArgs>(args)...);
  }
  THandlerMemory* memory;
  THandler handler;
};
template <class THandler>
TWithMemory<std::decay_t<THandler>> WithMemory(THandlerMemory& memory, THandler&& h) {
  return {&memory, std::forward<THandler>(h)};
}

// One peer's stream: plain TCP, or WebSocket over it for a browser (each
// binary message one or more of ours; the handshake first, and a message
// beyond our largest refused by the WebSocket layer before it is read whole).
// Its state lives as long as a handler may still reach it.
class TPeerStream : public std::enable_shared_from_this<TPeerStream> {
 public:
  // Starts no operation itself: shared_from_this needs a shared_ptr that already owns the object,
  // hence the separate Start.
  TPeerStream(tcp::socket socket, bool websocket) : socket_(std::move(socket)) {
    boost::system::error_code ec;
    socket_.set_option(tcp::no_delay(true), ec);  // one small message a tick: never wait to fill a packet
    const tcp::endpoint remote = socket_.remote_endpoint(ec);
    peer_ = ec ? std::string("an unknown peer")
               : remote.address().to_string() + ":" + std::to_string(remote.port());
    if (websocket) {
      peer_ = "a browser at " + peer_;
      ws_.emplace(socket_);
      ws_->read_message_max(LengthBytes + MaxWelcomeBytes);
      ws_->binary(true);
    }
    sending_.reserve(4096);
    queued_.reserve(4096);
  }
  void Start(TStreamDecoder* decoder) {
    decoder_ = decoder;
    if (!ws_) return Ready();
    auto self = shared_from_this();
    ws_->async_accept([self](const boost::system::error_code& ec) {
      if (ec) return self->Fail("its WebSocket handshake failed: " + ec.message());
      self->Ready();
    });
  }
  // The decoder belongs to the connection being destroyed, so the pointer is cleared. Closing the
  // socket makes pending operations finish in a later poll; their handlers still hold the stream,
  // and Fail then does nothing because open_ is false.
  void Detach() {
    decoder_ = nullptr;
    boost::system::error_code ec;
    socket_.close(ec);
    open_ = false;
  }
  bool Send(const std::vector<uint8_t>& bytes) {
    if (!open_ || closing_) return false;
    // Counts both buffers: with 10 MiB being written and 5 MiB queued, a message of 2 MiB would
    // make 17 MiB, over the limit of 16, and ends the stream.
    if (queued_.size() + sending_.size() + bytes.size() > TConnection::MaxQueuedBytes) {
      Fail("the peer has not read what was sent to it");
      return false;
    }
    queued_.insert(queued_.end(), bytes.begin(), bytes.end());
    if (ready_ && !writing_) Write();
    return true;
  }
  // From here on Send refuses. A write under way may finish, and its handler writes what is still
  // queued before it calls Shut; open_ stays true until then.
  void Close() {
    if (!open_) return;
    closing_ = true;
    if (!writing_) Shut();
  }
  bool open_ = true;
  std::string error_;
  std::string peer_;

 private:
  // Sends what collected during the handshake, then starts the read loop: each read's handler
  // starts the next, so one is outstanding at a time.
  void Ready() {
    ready_ = true;
    if (!queued_.empty() && !writing_) Write();
    Read();
  }
  void Read() {
    auto self = shared_from_this();
    if (ws_) {
      ws_->async_read(wsRead_, WithMemory(memory_, [self](const boost::system::error_code& ec, size_t) {
                        if (ec)
                          return self->Fail(ec == websocket::error::closed ? "the peer closed the connection"
                                                                           : ec.message());
                        const auto data = self->wsRead_.cdata();
                        // Null after Detach: a read that had completed before the socket was
                        // closed can still deliver its bytes here.
                        if (self->decoder_)
                          self->decoder_->Feed(static_cast<const uint8_t*>(data.data()), data.size());
                        self->wsRead_.consume(self->wsRead_.size());  // before the next read fills it
                        self->Read();
                      }));
      return;
    }
    socket_.async_read_some(
        asio::buffer(read_), WithMemory(memory_, [self](const boost::system::error_code& ec, size_t n) {
          if (ec) return self->Fail(ec == asio::error::eof ? "the peer closed the connection" : ec.message());
          if (self->decoder_) self->decoder_->Feed(self->read_.data(), n);
          self->Read();
        }));
  }
  void Write() {
    // The buffer handed to Asio must not move or change until the write is done, so new messages
    // go to queued_ meanwhile and leave together in the next write. Swapping keeps the capacity of
    // both buffers.
    sending_.swap(queued_);
    queued_.clear();
    writing_ = true;
    auto self = shared_from_this();
    auto done = [self](const boost::system::error_code& ec, size_t) {
      self->writing_ = false;
      self->sending_.clear();
      if (ec) return self->Fail(ec.message());
      if (!self->queued_.empty())
        self->Write();
      else if (self->closing_)
        self->Shut();
    };
    if (ws_)
      ws_->async_write(asio::buffer(sending_), WithMemory(memory_, done));
    else
      asio::async_write(socket_, asio::buffer(sending_), WithMemory(memory_, done));
  }
  void Shut() {
    boost::system::error_code ec;
    socket_.shutdown(tcp::socket::shutdown_both, ec);
    socket_.close(ec);
    open_ = false;
    if (error_.empty()) error_ = "closed here";
  }
  // Only the first failure counts: closing the socket makes the other pending operation fail too,
  // and its message must not replace the real reason.
  void Fail(const std::string& why) {
    if (!open_) return;
    open_ = false;
    if (error_.empty()) error_ = why;
    boost::system::error_code ec;
    socket_.close(ec);
  }

  THandlerMemory memory_;  // before the socket: its operations' memory outlives them
  tcp::socket socket_;
  std::optional<websocket::stream<tcp::socket&>> ws_;  // a browser's
  TStreamDecoder* decoder_ = nullptr;
  std::array<uint8_t, 8192> read_{};
  boost::beast::flat_buffer wsRead_;
  std::vector<uint8_t> sending_, queued_;
  bool ready_ = false, writing_ = false, closing_ = false;
};

class TTcpConnection : public TConnection {
 public:
  TTcpConnection(tcp::socket socket, bool websocket)
      : stream_(std::make_shared<TPeerStream>(std::move(socket), websocket)) {
    stream_->Start(&Decoder);
  }
  ~TTcpConnection() override { stream_->Detach(); }
  bool Send(const std::vector<uint8_t>& bytes) override { return stream_->Send(bytes) || (Sync(), false); }
  bool Open() const override {
    const_cast<TTcpConnection*>(this)->Sync();
    return stream_->open_;
  }
  void Close() override { stream_->Close(); }
  std::string Peer() const override { return stream_->peer_; }

 private:
  // Error() reads the base's own string, so a failure that happened during a poll shows there only
  // after Open() or a refused Send.
  void Sync() {
    if (!stream_->open_ && error_.empty()) error_ = stream_->error_;
  }
  std::shared_ptr<TPeerStream> stream_;
};

class TTcpListener : public TListener {
 public:
  TTcpListener(tcp::acceptor acceptor, bool websocket)
      : websocket_(websocket), state_(std::make_shared<TState>(std::move(acceptor))) {
    Accept(state_);
  }
  // The pending accept holds its own reference to the state, so its handler may run after the
  // listener is gone. An aborted accept is known by its error, one that had already succeeded by
  // alive.
  ~TTcpListener() override {
    boost::system::error_code ec;
    state_->acceptor.close(ec);
    state_->alive = false;
  }
  std::vector<std::unique_ptr<TConnection>> Take() override {
    std::vector<std::unique_ptr<TConnection>> out;
    for (tcp::socket& s : state_->accepted)
      out.push_back(std::make_unique<TTcpConnection>(std::move(s), websocket_));
    state_->accepted.clear();
    return out;
  }
  uint16_t Port() const override {
    boost::system::error_code ec;
    return state_->acceptor.local_endpoint(ec).port();
  }

 private:
  struct TState {
    explicit TState(tcp::acceptor a) : acceptor(std::move(a)) {}
    tcp::acceptor acceptor;
    std::vector<tcp::socket> accepted;
    bool alive = true;
  };
  static void Accept(const std::shared_ptr<TState>& state) {
    state->acceptor.async_accept([state](const boost::system::error_code& ec, tcp::socket socket) {
      if (!state->alive || ec == asio::error::operation_aborted) return;
      // A flood of connections nobody has taken yet is not queued without end.
      if (!ec && state->accepted.size() < 16) state->accepted.push_back(std::move(socket));
      // Accepts again after an error or a full list too. A socket not moved into accepted closes
      // as the handler returns.
      Accept(state);
    });
  }
  bool websocket_;
  std::shared_ptr<TState> state_;
};

}  // namespace

TIo::TIo() : impl_(std::make_unique<TImpl>()) {}
TIo::~TIo() = default;

bool TIo::CanWait() const { return true; }

void TIo::Poll(int32_t timeoutMs) {
  asio::io_context& io = impl_->io;
  // A context that ran out of work stays stopped and runs nothing until restarted; run_one_for can
  // stop it again, hence the second check. The wait is for one handler, then poll runs whatever
  // else is ready: with 25 ms allowed and a message after 3, waiting ends at about 3.
  if (io.stopped()) io.restart();
  if (timeoutMs > 0) io.run_one_for(std::chrono::milliseconds(timeoutMs));
  if (io.stopped()) io.restart();
  io.poll();
}

std::unique_ptr<TListener> TIo::Listen(const std::string& address, uint16_t port, bool websocket,
                                       std::string* why) {
  boost::system::error_code ec;
  asio::ip::address addr =
      address.empty() ? asio::ip::address(asio::ip::address_v6::any()) : asio::ip::make_address(address, ec);
  if (ec) {
    *why = "'" + address + "' is not an IP address";
    return nullptr;
  }
  tcp::acceptor acceptor(impl_->io);
  const tcp::endpoint at(addr, port);
  acceptor.open(at.protocol(), ec);
  if (!ec && address.empty()) acceptor.set_option(asio::ip::v6_only(false), ec);
  if (ec && address.empty()) {  // no IPv6 here: every IPv4 address
    ec.clear();
    // A fresh acceptor, since the old one may be open as IPv6 if only the option failed.
    acceptor = tcp::acceptor(impl_->io);
    acceptor.open(tcp::v4(), ec);
    if (!ec) {
      acceptor.set_option(tcp::acceptor::reuse_address(true), ec);
      acceptor.bind(tcp::endpoint(tcp::v4(), port), ec);
    }
  } else if (!ec) {
    acceptor.set_option(tcp::acceptor::reuse_address(true), ec);
    if (!ec) acceptor.bind(at, ec);
  }
  if (!ec) acceptor.listen(asio::socket_base::max_listen_connections, ec);
  if (ec) {
    *why = "cannot listen on port " + std::to_string(port) + ": " + ec.message();
    return nullptr;
  }
  return std::make_unique<TTcpListener>(std::move(acceptor), websocket);
}

std::unique_ptr<TConnection> TIo::Connect(const std::string& host, uint16_t port, int32_t timeoutMs,
                                          std::string* why) {
  asio::io_context& io = impl_->io;
  tcp::resolver resolver(io);
  boost::system::error_code ec;
  // This lookup blocks and is not counted in timeoutMs, whose deadline is set later.
  const auto endpoints = resolver.resolve(host, std::to_string(port), ec);
  if (ec) {
    *why = "cannot find " + host + ": " + ec.message();
    return nullptr;
  }
  tcp::socket socket(io);
  bool done = false;
  boost::system::error_code result = asio::error::timed_out;
  asio::async_connect(socket, endpoints, [&](const boost::system::error_code& e, const tcp::endpoint&) {
    done = true;
    result = e;
  });
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
  while (!done && std::chrono::steady_clock::now() < deadline) {
    if (io.stopped()) io.restart();
    io.run_one_until(deadline);
  }
  if (!done) {
    // Closing makes the pending connect complete with an error, which ends the loop below. The
    // restart comes first because run_one on a stopped context returns at once without running the
    // handler.
    socket.close(ec);
    if (io.stopped()) io.restart();
    while (!done) io.run_one();  // the aborted handler refers to this frame's locals
    result = asio::error::timed_out;
  }
  if (result) {
    *why = "cannot connect to " + host + ":" + std::to_string(port) + ": " + result.message();
    return nullptr;
  }
  return std::make_unique<TTcpConnection>(std::move(socket), false);
}

}  // namespace net
