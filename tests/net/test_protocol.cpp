// The network messages: every kind encodes and decodes to itself, a stream
// cut anywhere gives the same messages, and bad bytes are refused with a
// reason before anything is allocated by their lengths.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "net/protocol.h"
#include "net/session.h"

namespace {

using net::TMessage;
using net::TMessageKind;
using net::TStreamDecoder;

// Encodes one message of each of six kinds into a single buffer, in the order Hello, Welcome,
// Tick, Input, Mismatch, Bye. The first test looks them up by that index and compares against
// these values, so a change here has to be made there too.
std::vector<uint8_t> SampleStream() {
  std::vector<uint8_t> out;
  net::EncodeHello({net::TRole::Watcher}, &out);
  net::TWelcome w;
  w.GuestSide = 1;
  w.HostSide = 0;
  w.Tick = 7;
  w.Now = 10000112;
  w.Turn = 1;
  w.Hash = 0xB9ECDBFF;
  w.Level = "arena.map";
  w.Kinds = {0, 1};
  // At 3000 bytes the save is larger than the 1024 that the refusals below name for kinds 3 and 4,
  // so a welcome needs a higher limit. It is also longer than a piece of 1000, so the message
  // spans several feeds.
  w.Save = std::vector<uint8_t>(3000, 0x5A);
  net::EncodeWelcome(w, &out);
  net::TTick t;
  t.Tick = 8;
  t.Now = 10000128;
  t.Turn = 2;
  t.Hash = 0x097BB959;
  t.Count = 2;
  t.Commands[0] = {{TCommandKind::Walk, 1, 3, 30, 9}, TRefusal::None};
  // This command carries -1 for its unit and both tile numbers, so the decoder's range checks have
  // to let -1 through here.
  t.Commands[1] = {{TCommandKind::EndTurn, 0, -1, -1, -1}, TRefusal::NotOnTurn};
  net::EncodeTick(t, &out);
  net::TInput in;
  in.Tick = 8;
  in.Count = 1;
  in.Commands[0] = {TCommandKind::Throw, 1, 4, 33, 6};
  net::EncodeInput(in, &out);
  net::EncodeMismatch({5, 0xCAAABD4A}, &out);
  net::EncodeBye({"the other machine has quit"}, &out);
  return out;
}

// The stream fed in pieces of `piece` bytes: every message in order.
std::vector<TMessage> DecodeInPieces(const std::vector<uint8_t>& bytes, size_t piece) {
  TStreamDecoder d;
  std::vector<TMessage> got;
  TMessage m;
  std::string why;
  for (size_t k = 0; k < bytes.size(); k += piece) {
    // The last piece may be shorter than the rest, and the minimum keeps the read inside the
    // buffer.
    d.Feed(bytes.data() + k, std::min(piece, bytes.size() - k));
    // One feed can complete several messages, as when the whole stream comes at once and yields
    // all six, so the decoder is drained before more bytes go in.
    for (;;) {
      const TStreamDecoder::TResult r = d.Next(&m, &why);
      EXPECT_NE(r, TStreamDecoder::TResult::Bad) << why;
      if (r != TStreamDecoder::TResult::Message) break;
      got.push_back(m);
    }
  }
  // Every byte must have been used up by a message; a remainder would mean that a length was
  // counted wrongly.
  EXPECT_EQ(d.Buffered(), 0u);
  return got;
}

TEST(NetProtocol, EveryKindComesBackAsItWasInAnyPieces) {
  const std::vector<uint8_t> bytes = SampleStream();
  // Pieces of 1 and 3 bytes split even the four-byte length, 17 and 1000 cut at uneven places
  // inside fields, and the last size feeds everything in one call.
  for (size_t piece : {size_t(1), size_t(3), size_t(17), size_t(1000), bytes.size()}) {
    const std::vector<TMessage> got = DecodeInPieces(bytes, piece);
    // The count has to stop the test on failure, because the checks below index up to got[5].
    ASSERT_EQ(got.size(), 6u) << piece;
    EXPECT_EQ(got[0].Kind, TMessageKind::Hello);
    EXPECT_EQ(got[0].Hello.Role, net::TRole::Watcher);
    ASSERT_EQ(got[1].Kind, TMessageKind::Welcome);
    const net::TWelcome& w = got[1].Welcome;
    EXPECT_EQ(w.GuestSide, 1);
    EXPECT_EQ(w.Tick, 7u);
    EXPECT_EQ(w.Now, 10000112u);
    EXPECT_EQ(w.Turn, 1);
    EXPECT_EQ(w.Hash, 0xB9ECDBFFu);
    EXPECT_EQ(w.Level, "arena.map");
    EXPECT_EQ(w.Kinds, (std::vector<uint8_t>{0, 1}));
    EXPECT_EQ(w.Save, std::vector<uint8_t>(3000, 0x5A));
    ASSERT_EQ(got[2].Kind, TMessageKind::Tick);
    const net::TTick& t = got[2].Tick;
    EXPECT_EQ(t.Tick, 8u);
    EXPECT_EQ(t.Now, 10000128u);
    EXPECT_EQ(t.Turn, 2);
    ASSERT_EQ(t.Count, 2);
    EXPECT_EQ(t.Commands[0].Command.Kind, TCommandKind::Walk);
    EXPECT_EQ(t.Commands[0].Command.Unit, 3);
    EXPECT_EQ(t.Commands[0].Command.J, 9);
    EXPECT_EQ(t.Commands[1].Refusal, TRefusal::NotOnTurn);
    ASSERT_EQ(got[3].Kind, TMessageKind::Input);
    EXPECT_EQ(got[3].Input.Count, 1);
    EXPECT_EQ(got[3].Input.Commands[0].I, 33);
    EXPECT_EQ(got[4].Mismatch.Hash, 0xCAAABD4Au);
    EXPECT_EQ(got[5].Bye.Reason, "the other machine has quit");
  }
}

// Builds one framed message by hand, so that fields the encoders would not write can be tested.
// The length is four bytes, low byte first, and counts the version and kind bytes but not itself:
// Message(1, 1, {0}) gives 3 0 0 0, 1, 1, 0.
std::vector<uint8_t> Message(uint8_t version, uint8_t kind, const std::vector<uint8_t>& fields) {
  std::vector<uint8_t> out;
  const uint32_t n = static_cast<uint32_t>(fields.size() + 2);
  for (int k = 0; k < 4; k++) out.push_back(uint8_t(n >> (8 * k)));
  out.push_back(version);
  out.push_back(kind);
  out.insert(out.end(), fields.begin(), fields.end());
  return out;
}

// Writes each value as four bytes, low byte first: 5000 (0x1388) becomes 88 13 00 00. The cast to
// unsigned keeps the bit pattern of negative values, so -1 gives four bytes of FF.
std::vector<uint8_t> Le(std::initializer_list<int32_t> values) {
  std::vector<uint8_t> out;
  for (int32_t v : values)
    for (int k = 0; k < 4; k++) out.push_back(uint8_t(uint32_t(v) >> (8 * k)));
  return out;
}

std::vector<uint8_t> Cat(std::initializer_list<std::vector<uint8_t>> parts) {
  std::vector<uint8_t> out;
  for (const auto& p : parts) out.insert(out.end(), p.begin(), p.end());
  return out;
}

TEST(NetProtocol, BadBytesAreRefusedWithAReason) {
  // A well-formed command of 17 bytes: the kind, then side 1, unit 3 and tile 30, 9 as four-byte
  // numbers. Rows that reuse it put the fault elsewhere, in the count before it or the refusal
  // after it.
  const std::vector<uint8_t> walk = Cat({{0}, Le({1, 3, 30, 9})});
  // The limit in the first rows depends on what has arrived. With the length alone it is 8388608;
  // once the kind byte shows an input (kind 4), it is 1024, so 5000 is refused. The later rows
  // have correct lengths and fail on the version, the kind or a field.
  const struct {
    const char* name;
    std::vector<uint8_t> bytes;
    const char* why;
  } cases[] = {
      {"a huge length", Le({0x7FFFFFFF}), "a message of 2147483647 bytes (at most 8388608)"},
      {"a small kind's length beyond its limit", Cat({Le({5000}), {1, 4}}),
       "a message of 5000 bytes (at most 1024)"},
      {"a length below the header", Cat({Le({1}), {1}}), "a message of 1 bytes (at most 8388608)"},
      {"another version", Message(2, 1, {0}), "a message of protocol version 2 (this game speaks version 1)"},
      {"an unknown kind", Message(1, 9, {}), "a message of an unknown kind"},
      {"a hello of an unknown role", Message(1, 1, {2}),
       "a malformed message (a field missing or out of range)"},
      {"bytes after the last field", Message(1, 1, {0, 0}),
       "a malformed message (bytes after its last field)"},
      {"an unknown command", Message(1, 4, Cat({Le({0}), {1, 5}, Le({1, 3, 30, 9})})),
       "a malformed message (a field missing or out of range)"},
      {"a unit beyond the slots", Message(1, 4, Cat({Le({0}), {1, 0}, Le({1, 99, 30, 9})})),
       "a malformed message (a field missing or out of range)"},
      {"a side beyond the players", Message(1, 4, Cat({Le({0}), {1, 0}, Le({8, 3, 30, 9})})),
       "a malformed message (a field missing or out of range)"},
      {"a tile beyond any map", Message(1, 4, Cat({Le({0}), {1, 2}, Le({1, 3, -2147483647 - 1, 9})})),
       "a malformed message (a field missing or out of range)"},
      {"more commands than an input holds", Message(1, 4, Cat({Le({0}), {17}, walk})),
       "a malformed message (a field missing or out of range)"},
      {"a command cut short", Message(1, 4, Cat({Le({0}), {1, 0}, Le({1, 3})})),
       "a malformed message (a field missing or out of range)"},
      {"an unknown refusal", Message(1, 3, Cat({Le({1, 2, 0, 0}), {1}, walk, {99}})),
       "a malformed message (a field missing or out of range)"},
      {"a text longer than it says", Message(1, 6, Cat({Le({300}), std::vector<uint8_t>(10, 'a')})),
       "a malformed message (a field missing or out of range)"},
      {"a control character in a text", Message(1, 6, Cat({Le({2}), {'a', '\n'}})),
       "a malformed message (a field missing or out of range)"},
      {"a level name with a folder",
       Message(1, 2,
               Cat({Le({1, 0, 0, 0, 0, 0}), Le({6}), {'.', '.', '/', 'e', 't', 'c'}, Le({0}), Le({0})})),
       "a malformed message (a field missing or out of range)"},
  };
  for (const auto& c : cases) {
    // A refusal is permanent for a decoder, so every row needs a fresh one.
    TStreamDecoder d;
    d.Feed(c.bytes.data(), c.bytes.size());
    TMessage m;
    std::string why;
    EXPECT_EQ(d.Next(&m, &why), TStreamDecoder::TResult::Bad) << c.name;
    EXPECT_EQ(why, c.why) << c.name;
    // A refused stream stays refused, whatever follows.
    const std::vector<uint8_t> hello = Message(1, 1, {0});
    d.Feed(hello.data(), hello.size());
    EXPECT_EQ(d.Next(&m, &why), TStreamDecoder::TResult::Bad) << c.name;
  }
}

TEST(NetProtocol, AHugeLengthIsRefusedBeforeItsBytesArrive) {
  // Only the length and the header have come: the decoder does not wait for (or keep) 8 MiB.
  const std::vector<uint8_t> bytes = Cat({Le({1000000}), {1, 3}});
  TStreamDecoder d;
  d.Feed(bytes.data(), bytes.size());
  TMessage m;
  std::string why;
  EXPECT_EQ(d.Next(&m, &why), TStreamDecoder::TResult::Bad);
  EXPECT_EQ(why, "a message of 1000000 bytes (at most 1024)");
}

TEST(NetProtocol, Endpoints) {
  // A bare port is accepted only where no host is required. Port 0 passes in that form but not
  // after a host, and the brackets around an IPv6 address are stripped from the result.
  const struct {
    const char* text;
    bool hostRequired;
    bool ok;
    const char* host;
    uint16_t port;
  } cases[] = {
      {"4000", false, true, "", 4000},
      {"0", false, true, "", 0},
      {"127.0.0.1:4000", false, true, "127.0.0.1", 4000},
      {"[::1]:4000", true, true, "::1", 4000},
      {"lan-box:65535", true, true, "lan-box", 65535},
      {"4000", true, false, "", 0},
      {"host:0", true, false, "", 0},
      {"host:65536", true, false, "", 0},
      {"host:", true, false, "", 0},
      {"host:40x", true, false, "", 0},
      {"", false, false, "", 0},
  };
  for (const auto& c : cases) {
    std::string host, why;
    // Starting from 1 shows that the row with port 0 really had its port written.
    uint16_t port = 1;
    EXPECT_EQ(net::ParseEndpoint(c.text, c.hostRequired, &host, &port, &why), c.ok) << c.text;
    if (!c.ok) {
      EXPECT_FALSE(why.empty()) << c.text;
      continue;
    }
    EXPECT_EQ(host, c.host) << c.text;
    EXPECT_EQ(port, c.port) << c.text;
  }
}

}  // namespace
