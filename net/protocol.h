// The messages two machines exchange to play one match in lockstep, and
// their encoding. The host orders everything: each tick it sends the game
// time it advanced the match to and the commands it then applied, in order,
// with what the rules answered; a guest sends the commands of its side and
// applies only what the host sends.
//
// On the wire every message is a u32 length (little-endian) followed by that
// many bytes: u8 protocol version, u8 kind, the kind's fields (little-endian).
// A message longer than its kind allows, of an unknown version or kind, or
// with fields out of range is refused whole; the decoder never allocates by a
// length it has not checked.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "battle/command.h"

namespace net {

constexpr uint8_t ProtocolVersion = 1;
constexpr size_t LengthBytes = 4;
// The most commands one tick carries: a player clicks a few times a frame at most.
constexpr int32_t MaxCommandsPerTick = 16;
// A tick holds the guest's commands, the host's held since the last tick and its frame's.
constexpr int32_t MaxTickCommands = 3 * MaxCommandsPerTick;
// A welcome carries a whole saved game; every other kind is small.
constexpr size_t MaxWelcomeBytes = size_t(8) << 20;
constexpr size_t MaxSmallMessageBytes = 1024;
constexpr size_t MaxTextBytes = 200;
constexpr int32_t MaxTile = 65535;  // a command's tile lies in -1..MaxTile

enum class TMessageKind : uint8_t {
  Hello = 1,     // guest → host: who joins
  Welcome = 2,   // host → guest: the sides, the level, the match as a saved game
  Tick = 3,      // host → guests: one tick of the match
  Input = 4,     // guest → host: the guest's commands since its last input; one per applied tick
  Mismatch = 5,  // either way: the match states differ; both stop
  Bye = 6,       // either way: the connection ends, and why
};

enum class TRole : uint8_t { Player = 0, Watcher = 1 };

struct THello {
  TRole Role = TRole::Player;
};

struct TWelcome {
  int32_t GuestSide = -1;  // the side the guest plays; -1 for a watcher
  int32_t HostSide = 0;
  uint32_t Tick = 0;  // the tick the save was taken after; the next tick is Tick + 1
  uint32_t Now = 0;   // the match's game time in the save
  int32_t Turn = 0;   // > 0: the turn just began, checked against Hash on arrival
  uint32_t Hash = 0;
  std::string Level;           // the level's file name
  std::vector<uint8_t> Kinds;  // per side: 0 human, 1 computer
  std::vector<uint8_t> Save;   // save::EncodeSave's image
};

struct TTickCommand {
  TCommand Command;
  TRefusal Refusal = TRefusal::None;  // what the host's rules answered
};

struct TTick {
  uint32_t Tick = 0;
  uint32_t Now = 0;  // the game time the match advances to
  int32_t Turn = 0;  // > 0: this tick began turn Turn, whose match state is Hash
  uint32_t Hash = 0;
  int32_t Count = 0;
  TTickCommand Commands[MaxTickCommands];
};

struct TInput {
  uint32_t Tick = 0;  // the last tick the guest applied
  int32_t Count = 0;
  TCommand Commands[MaxCommandsPerTick];
};

struct TMismatch {
  int32_t Turn = 0;
  uint32_t Hash = 0;  // the sender's match state
};

struct TBye {
  std::string Reason;
};

// One decoded message: Kind says which member holds it.
struct TMessage {
  TMessageKind Kind = TMessageKind::Bye;
  THello Hello;
  TWelcome Welcome;
  TTick Tick;
  TInput Input;
  TMismatch Mismatch;
  TBye Bye;
};

// The most bytes a message of `kind` may have after its length field.
size_t MaxBodyBytes(TMessageKind kind);

// Appends one whole message (length field included) to *out.
void EncodeHello(const THello& m, std::vector<uint8_t>* out);
void EncodeWelcome(const TWelcome& m, std::vector<uint8_t>* out);
void EncodeTick(const TTick& m, std::vector<uint8_t>* out);
void EncodeInput(const TInput& m, std::vector<uint8_t>* out);
void EncodeMismatch(const TMismatch& m, std::vector<uint8_t>* out);
void EncodeBye(const TBye& m, std::vector<uint8_t>* out);

// Decodes one message body (the bytes after the length field). False with
// the reason in *why when it is not a well-formed message of this version.
bool DecodeBody(const uint8_t* data, size_t size, TMessage* out, std::string* why);

// Splits a byte stream into messages: bytes go in as they arrive, in any
// pieces; whole messages come out in order. A length beyond any kind's
// limit, or beyond its own kind's once the kind is known, is refused before
// the body is read, so memory stays bounded by the limits.
class TStreamDecoder {
 public:
  enum class TResult { Message, NeedMore, Bad };
  void Feed(const uint8_t* data, size_t size);
  // The next whole message into *out, NeedMore, or Bad with *why (the stream
  // is then unusable).
  TResult Next(TMessage* out, std::string* why);
  void Reset();
  size_t Buffered() const { return buffer_.size() - read_; }

 private:
  std::vector<uint8_t> buffer_;
  size_t read_ = 0;
  bool bad_ = false;
};

const char* RefusalName(TRefusal r);

}  // namespace net
