/*
 * Turns the game's messages into bytes and back, for a stream that may deliver them in pieces of
 * any size. On the wire a message is a little-endian length, a version byte, a kind byte and then
 * the kind's fields in a fixed order, so each Encode function and its case in DecodeBody must
 * change together. The encoders append to the caller's buffer and do not check values; the ranges
 * are checked on decoding. Received bytes go in through Feed, and Next cuts one whole message at a
 * time from the buffer and hands its body to DecodeBody. After a bad message the stream decoder
 * refuses everything until Reset.
 */
#include "net/protocol.h"

#include <algorithm>
#include <cstring>

#include "battle/battle.h"

namespace net {

namespace {

constexpr size_t HeadBytes = 2;                       // version, kind
// DecodeBody refuses a Tick whose refusal byte is above this, so a reason added after it must move
// this constant too.
constexpr TRefusal LastRefusal = TRefusal::NoPoints;  // RefusalName names every one up to it

void PutU8(std::vector<uint8_t>* out, uint8_t v) { out->push_back(v); }
void PutU32(std::vector<uint8_t>* out, uint32_t v) {
  // Lowest byte first, whatever the machine's own order: 258 goes out as 2, 1, 0, 0.
  for (int k = 0; k < 4; k++) out->push_back(uint8_t(v >> (8 * k)));
}
void PutI32(std::vector<uint8_t>* out, int32_t v) { PutU32(out, static_cast<uint32_t>(v)); }
void PutBytes(std::vector<uint8_t>* out, const uint8_t* data, size_t size) {
  PutU32(out, static_cast<uint32_t>(size));
  out->insert(out->end(), data, data + size);
}
// 17 bytes: the kind and four 32-bit fields, in the order TReader::Command takes them.
void PutCommand(std::vector<uint8_t>* out, const TCommand& c) {
  PutU8(out, static_cast<uint8_t>(c.Kind));
  PutI32(out, c.Player);
  PutI32(out, c.Unit);
  PutI32(out, c.I);
  PutI32(out, c.J);
}

// Writes the length field once the body is complete.
class TFramer {
 public:
  // Reserves the length with a zero, then writes the two header bytes. An encoder declares its
  // framer before it puts any field, so the fields land behind the header.
  TFramer(std::vector<uint8_t>* out, TMessageKind kind) : out_(out), start_(out->size()) {
    PutU32(out, 0);
    PutU8(out, ProtocolVersion);
    PutU8(out, static_cast<uint8_t>(kind));
  }
  // Runs when the encoder returns, after its last field. The length counts the version and kind
  // but not itself: a Hello has 3, for version, kind and role.
  ~TFramer() {
    const uint32_t body = static_cast<uint32_t>(out_->size() - start_ - LengthBytes);
    for (int k = 0; k < 4; k++) (*out_)[start_ + size_t(k)] = uint8_t(body >> (8 * k));
  }
  TFramer(const TFramer&) = delete;
  TFramer& operator=(const TFramer&) = delete;

 private:
  std::vector<uint8_t>* out_;
  // An offset, not a pointer, because the vector may move its storage as it grows; it also lets a
  // message follow others already in the buffer.
  size_t start_;
};

// A cursor over bytes it does not own, which must outlive it. Every read checks what is left first
// and returns false when it falls short, so reads can be chained with && and stop at the first
// failure.
class TReader {
 public:
  TReader(const uint8_t* data, size_t size) : p_(data), end_(data + size) {}
  bool U8(uint8_t* v) {
    if (end_ - p_ < 1) return false;
    *v = *p_++;
    return true;
  }
  bool U32(uint32_t* v) {
    if (end_ - p_ < 4) return false;
    *v = uint32_t(p_[0]) | uint32_t(p_[1]) << 8 | uint32_t(p_[2]) << 16 | uint32_t(p_[3]) << 24;
    p_ += 4;
    return true;
  }
  bool I32(int32_t* v) {
    uint32_t u = 0;
    if (!U32(&u)) return false;
    *v = static_cast<int32_t>(u);
    return true;
  }
  // A length-prefixed run of at most `max` bytes.
  bool Bytes(size_t max, std::vector<uint8_t>* v) {
    uint32_t n = 0;
    // The claimed size is held against both the cap and the bytes left before anything is copied,
    // so a length of 4 billion with 10 bytes behind it fails without an allocation.
    if (!U32(&n) || n > max || size_t(end_ - p_) < n) return false;
    v->assign(p_, p_ + n);
    p_ += n;
    return true;
  }
  bool Text(size_t max, std::string* s) {
    uint32_t n = 0;
    if (!U32(&n) || n > max || size_t(end_ - p_) < n) return false;
    s->assign(reinterpret_cast<const char*>(p_), n);
    p_ += n;
    // Control characters are refused. The cast keeps bytes from 0x80 up, as in UTF-8 text, from
    // counting as negative and failing too where char is signed.
    for (char ch : *s)
      if (static_cast<unsigned char>(ch) < 0x20) return false;
    return true;
  }
  // The caller's max bounds the loop that later fills its command array; n is left alone on
  // failure.
  bool Count(int32_t max, int32_t* n) {
    uint8_t v = 0;
    if (!U8(&v) || v > max) return false;
    *n = v;
    return true;
  }
  bool Command(TCommand* c) {
    uint8_t kind = 0;
    if (!U8(&kind) || kind > static_cast<uint8_t>(TCommandKind::EndTurn)) return false;
    c->Kind = static_cast<TCommandKind>(kind);
    if (!I32(&c->Player) || !I32(&c->Unit) || !I32(&c->I) || !I32(&c->J)) return false;
    // Sides and slots the match can have; tiles near enough to any map that
    // the rules' arithmetic on them stays in range (the rules check the map).
    auto tile = [](int32_t v) { return v >= -1 && v <= MaxTile; };
    // -1 passes for the unit and the tile but not for the player, whatever the command's kind.
    return c->Player >= 0 && c->Player < MaxPlayers && c->Unit >= -1 && c->Unit < MaxHM && tile(c->I) &&
           tile(c->J);
  }
  bool AtEnd() const { return p_ == end_; }

 private:
  const uint8_t* p_;
  const uint8_t* end_;
};

bool Fail(std::string* why, const char* what) {
  *why = what;
  return false;
}

}  // namespace

// Any value other than Welcome, even an unknown kind, gets the small cap, so Next may ask before
// the kind has been checked.
size_t MaxBodyBytes(TMessageKind kind) {
  return kind == TMessageKind::Welcome ? MaxWelcomeBytes : MaxSmallMessageBytes;
}

void EncodeHello(const THello& m, std::vector<uint8_t>* out) {
  TFramer f(out, TMessageKind::Hello);
  PutU8(out, static_cast<uint8_t>(m.Role));
}

void EncodeWelcome(const TWelcome& m, std::vector<uint8_t>* out) {
  TFramer f(out, TMessageKind::Welcome);
  PutI32(out, m.GuestSide);
  PutI32(out, m.HostSide);
  PutU32(out, m.Tick);
  PutU32(out, m.Now);
  PutI32(out, m.Turn);
  PutU32(out, m.Hash);
  PutBytes(out, reinterpret_cast<const uint8_t*>(m.Level.data()), m.Level.size());
  PutBytes(out, m.Kinds.data(), m.Kinds.size());
  PutBytes(out, m.Save.data(), m.Save.size());
}

// The body takes 19 bytes plus 18 per command, the last of them its refusal: two commands make 55.
void EncodeTick(const TTick& m, std::vector<uint8_t>* out) {
  TFramer f(out, TMessageKind::Tick);
  PutU32(out, m.Tick);
  PutU32(out, m.Now);
  PutI32(out, m.Turn);
  PutU32(out, m.Hash);
  PutU8(out, static_cast<uint8_t>(m.Count));
  for (int32_t k = 0; k < m.Count; k++) {
    PutCommand(out, m.Commands[k].Command);
    PutU8(out, static_cast<uint8_t>(m.Commands[k].Refusal));
  }
}

void EncodeInput(const TInput& m, std::vector<uint8_t>* out) {
  TFramer f(out, TMessageKind::Input);
  PutU32(out, m.Tick);
  PutU8(out, static_cast<uint8_t>(m.Count));
  for (int32_t k = 0; k < m.Count; k++) PutCommand(out, m.Commands[k]);
}

void EncodeMismatch(const TMismatch& m, std::vector<uint8_t>* out) {
  TFramer f(out, TMessageKind::Mismatch);
  PutI32(out, m.Turn);
  PutU32(out, m.Hash);
}

void EncodeBye(const TBye& m, std::vector<uint8_t>* out) {
  TFramer f(out, TMessageKind::Bye);
  // Cut to the cap that the decoder puts on this text, since a longer reason would make the whole
  // message malformed.
  const size_t n = std::min(m.Reason.size(), MaxTextBytes);
  PutBytes(out, reinterpret_cast<const uint8_t*>(m.Reason.data()), n);
}

// Decodes one body without its length field. On false, why is set and out may be partly filled, so
// its contents must not be used.
bool DecodeBody(const uint8_t* data, size_t size, TMessage* out, std::string* why) {
  if (size < HeadBytes) return Fail(why, "a message too short for its header");
  if (data[0] != ProtocolVersion) {
    *why = "a message of protocol version " + std::to_string(data[0]) + " (this game speaks version " +
           std::to_string(ProtocolVersion) + ")";
    return false;
  }
  const uint8_t kind = data[1];
  // Checked before the cast, because the switch below has no default case.
  if (kind < static_cast<uint8_t>(TMessageKind::Hello) || kind > static_cast<uint8_t>(TMessageKind::Bye))
    return Fail(why, "a message of an unknown kind");
  out->Kind = static_cast<TMessageKind>(kind);
  if (size > MaxBodyBytes(out->Kind)) return Fail(why, "a message longer than its kind allows");
  TReader r(data + HeadBytes, size - HeadBytes);
  bool ok = false;
  switch (out->Kind) {
    case TMessageKind::Hello: {
      uint8_t role = 0;
      ok = r.U8(&role) && role <= static_cast<uint8_t>(TRole::Watcher);
      out->Hello.Role = static_cast<TRole>(role);
      break;
    }
    case TMessageKind::Welcome: {
      TWelcome& w = out->Welcome;
      ok = r.I32(&w.GuestSide) && r.I32(&w.HostSide) && r.U32(&w.Tick) && r.U32(&w.Now) && r.I32(&w.Turn) &&
           r.U32(&w.Hash) && r.Text(255, &w.Level) && r.Bytes(MaxPlayers, &w.Kinds) &&
           r.Bytes(MaxWelcomeBytes, &w.Save);
      // The guest side may be -1, the host side may not. The level must be a single name, with no
      // slash and not a directory's dot names.
      ok = ok && w.GuestSide >= -1 && w.GuestSide < MaxPlayers && w.HostSide >= 0 &&
           w.HostSide < MaxPlayers && !w.Level.empty() && w.Level.find('/') == std::string::npos &&
           w.Level != "." && w.Level != "..";
      for (uint8_t k : w.Kinds) ok = ok && k <= 1;
      break;
    }
    case TMessageKind::Tick: {
      TTick& t = out->Tick;
      ok = r.U32(&t.Tick) && r.U32(&t.Now) && r.I32(&t.Turn) && r.U32(&t.Hash) &&
           r.Count(MaxTickCommands, &t.Count);
      // Testing ok in the condition ends the loop at the first bad command, and a failed Count
      // never enters it.
      for (int32_t k = 0; ok && k < t.Count; k++) {
        uint8_t refusal = 0;
        ok = r.Command(&t.Commands[k].Command) && r.U8(&refusal) &&
             refusal <= static_cast<uint8_t>(LastRefusal);
        t.Commands[k].Refusal = static_cast<TRefusal>(refusal);
      }
      break;
    }
    case TMessageKind::Input: {
      TInput& in = out->Input;
      ok = r.U32(&in.Tick) && r.Count(MaxCommandsPerTick, &in.Count);
      for (int32_t k = 0; ok && k < in.Count; k++) ok = r.Command(&in.Commands[k]);
      break;
    }
    case TMessageKind::Mismatch:
      ok = r.I32(&out->Mismatch.Turn) && r.U32(&out->Mismatch.Hash);
      break;
    case TMessageKind::Bye:
      ok = r.Text(MaxTextBytes, &out->Bye.Reason);
      break;
  }
  if (!ok) return Fail(why, "a malformed message (a field missing or out of range)");
  // The fields must use up the body exactly; a longer body means the two ends disagree on the
  // layout.
  if (!r.AtEnd()) return Fail(why, "a malformed message (bytes after its last field)");
  return true;
}

void TStreamDecoder::Feed(const uint8_t* data, size_t size) {
  if (bad_ || size == 0) return;
  // What has been read goes before the buffer grows, so it holds at most one
  // message and the bytes behind it.
  if (read_ > 0 && (read_ == buffer_.size() || read_ > buffer_.size() / 2)) {
    // Waiting until over half is read keeps the move smaller than what it frees: with 600 of 1000
    // bytes read, 400 move.
    buffer_.erase(buffer_.begin(), buffer_.begin() + static_cast<std::ptrdiff_t>(read_));
    read_ = 0;
  }
  buffer_.insert(buffer_.end(), data, data + size);
}

// One Feed can complete several messages, so call this until it returns something other than
// Message. NeedMore consumes nothing.
TStreamDecoder::TResult TStreamDecoder::Next(TMessage* out, std::string* why) {
  if (bad_) {
    *why = "a stream refused before";
    return TResult::Bad;
  }
  const size_t have = buffer_.size() - read_;
  if (have < LengthBytes) return TResult::NeedMore;
  const uint8_t* p = buffer_.data() + read_;
  const uint32_t length = uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
  size_t limit = MaxWelcomeBytes;
  // The kind is the second header byte. Once it is in, an oversized small message is refused
  // without waiting for its body; until then only the largest cap applies.
  if (have >= LengthBytes + HeadBytes) limit = MaxBodyBytes(static_cast<TMessageKind>(p[LengthBytes + 1]));
  if (length < HeadBytes || length > limit) {
    bad_ = true;
    *why = "a message of " + std::to_string(length) + " bytes (at most " + std::to_string(limit) + ")";
    return TResult::Bad;
  }
  if (have - LengthBytes < length) return TResult::NeedMore;
  // Moves only the read position; the buffer stays as it is, so p is still valid for the decoding
  // below.
  read_ += LengthBytes + length;
  if (!DecodeBody(p + LengthBytes, length, out, why)) {
    bad_ = true;
    return TResult::Bad;
  }
  return TResult::Message;
}

// The only way out of the bad state; unread bytes are dropped with it, so the next Feed must begin
// at a message's length field.
void TStreamDecoder::Reset() {
  buffer_.clear();
  read_ = 0;
  bad_ = false;
}

// Returns string literals, which the caller must not free; a value outside the list gives
// "unknown".
const char* RefusalName(TRefusal r) {
  switch (r) {
    case TRefusal::None:
      return "accepted";
    case TRefusal::GameOver:
      return "the game is over";
    case TRefusal::NotOnTurn:
      return "not on turn";
    case TRefusal::NoUnit:
      return "no such unit";
    case TRefusal::NotOwnUnit:
      return "another side's unit";
    case TRefusal::OffMap:
      return "off the map";
    case TRefusal::OwnTile:
      return "the unit's own tile";
    case TRefusal::NotFacing:
      return "not facing the door";
    case TRefusal::NoDoor:
      return "no closed door";
    case TRefusal::NotHuman:
      return "a computer's turn";
    case TRefusal::NoPoints:
      return "too few action points";
  }
  return "unknown";
}

}  // namespace net
