// Bytes from the network, as a guest or host receives them: the first byte
// chooses how the rest arrives (in pieces of 1 to 256 bytes). The stream
// decoder either refuses it with a reason or yields messages whose fields lie
// in their ranges and which encode again to the bytes they came from.
#include <cstdlib>
#include <string>
#include <vector>

#include "battle/battle.h"
#include "net/protocol.h"

namespace {

void Check(bool ok) {
  if (!ok) std::abort();
}

void Encode(const net::TMessage& m, std::vector<uint8_t>* out) {
  switch (m.Kind) {
    case net::TMessageKind::Hello:
      return net::EncodeHello(m.Hello, out);
    case net::TMessageKind::Welcome:
      return net::EncodeWelcome(m.Welcome, out);
    case net::TMessageKind::Tick:
      return net::EncodeTick(m.Tick, out);
    case net::TMessageKind::Input:
      return net::EncodeInput(m.Input, out);
    case net::TMessageKind::Mismatch:
      return net::EncodeMismatch(m.Mismatch, out);
    case net::TMessageKind::Bye:
      return net::EncodeBye(m.Bye, out);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  const size_t piece = size_t(data[0]) + 1;
  data++, size--;
  net::TStreamDecoder decoder;
  net::TMessage m;
  std::string why;
  size_t fed = 0, consumed = 0;
  for (;;) {
    const net::TStreamDecoder::TResult r = decoder.Next(&m, &why);
    if (r == net::TStreamDecoder::TResult::Bad) {
      Check(!why.empty());
      return 0;
    }
    if (r == net::TStreamDecoder::TResult::NeedMore) {
      Check(decoder.Buffered() <= net::LengthBytes + net::MaxWelcomeBytes + piece);
      if (fed == size) return 0;
      const size_t n = std::min(piece, size - fed);
      decoder.Feed(data + fed, n);
      fed += n;
      continue;
    }
    if (m.Kind == net::TMessageKind::Tick) Check(m.Tick.Count >= 0 && m.Tick.Count <= net::MaxTickCommands);
    if (m.Kind == net::TMessageKind::Input)
      Check(m.Input.Count >= 0 && m.Input.Count <= net::MaxCommandsPerTick);
    std::vector<uint8_t> again;
    Encode(m, &again);
    Check(again.size() <= size - consumed);
    for (size_t k = 0; k < again.size(); k++) Check(again[k] == data[consumed + k]);
    consumed += again.size();
  }
}
