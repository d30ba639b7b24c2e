/*
 * Runs one lockstep match for the host, a joining player, a watcher or a replay from a file. The
 * host accepts connections in ServeHost, sends each newcomer the whole match in Welcome, and in
 * AdvanceMatch moves on only once the guest's input for the last tick is in; EndFrame then sends
 * the finished tick out. The other modes load a welcome with TakeWelcome and from then on change
 * their match only through ReceiveTick and ApplyTick. Between AdvanceMatch and EndFrame, ticking_
 * marks a tick still open for commands, and awaitInput_ holds the host until the guest answers.
 * start_ and log_ keep the welcome and the ticks after it as encoded bytes, which a mismatch
 * writes out and replay mode reads back.
 */
#include "net/session.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>

#include "base/diag.h"
#include "base/regular_file.h"
#include "battle/battle.h"
#include "save/save.h"
#include "units/hm.h"

namespace net {

namespace {

using Clock = std::chrono::steady_clock;

constexpr int32_t ConnectMs = 10000;
// Counted from the sending of the hello, so the whole welcome, saved game included, has to arrive
// within it.
constexpr int32_t WelcomeMs = 30000;
constexpr size_t MaxWaiting = 8;      // connections that have not said hello yet
constexpr int32_t HelloSeconds = 10;  // the time a connection has to say it

// Always eight digits, so states line up in the log: 0x1A2B gives 00001A2B.
std::string Hex(uint32_t v) {
  char text[16];
  std::snprintf(text, sizeof text, "%08X", v);
  return text;
}

std::string TurnText(int32_t turn, uint32_t hash) {
  return "Turn " + std::to_string(turn) + " begins: match state " + Hex(hash);
}

// The names are indexed by the number of c.Kind, so their order must follow the command kinds in
// battle/command.h, and a new kind needs a name here. Sides are printed from 1 and units as
// stored: Player 0 reads "side 1".
std::string CommandText(const TCommand& c) {
  static const char* const names[] = {"walk", "throw", "turn", "open-door", "end-turn"};
  return std::string(names[static_cast<int>(c.Kind)]) + " side " + std::to_string(c.Player + 1) + " unit " +
         std::to_string(c.Unit) + " (" + std::to_string(c.I) + ", " + std::to_string(c.J) + ")";
}

}  // namespace

// One connection and what it said it was. Since starts when the peer is made, and ServeHost
// measures the time allowed for the hello from it.
struct TSession::TPeer {
  std::unique_ptr<TConnection> Conn;
  TRole Role = TRole::Player;
  Clock::time_point Since = Clock::now();
  enum class TPull { Message, None, Bad, Closed };
  // The next whole message that has arrived.
  TPull Pull(TMessage* m, std::string* why) {
    // The decoder is asked before the connection's state, so messages that arrived ahead of a
    // close, such as a bye with its reason, are still delivered. Closed is reported only when no
    // whole message is left.
    switch (Conn->Decoder.Next(m, why)) {
      case TStreamDecoder::TResult::Message:
        return TPull::Message;
      case TStreamDecoder::TResult::Bad:
        return TPull::Bad;
      case TStreamDecoder::TResult::NeedMore:
        break;
    }
    if (Conn->Open()) return TPull::None;
    *why = Conn->Error();
    return TPull::Closed;
  }
  // The bye must go before Close. The peer itself stays, and the caller removes it from guest_ or
  // its list.
  void Refuse(const std::string& reason) {
    std::vector<uint8_t> bye;
    EncodeBye({reason}, &bye);
    Conn->Send(bye);
    Conn->Close();
  }
};

bool ParseEndpoint(const std::string& text, bool hostRequired, std::string* host, uint16_t* port,
                   std::string* why) {
  // Splitting at the last colon leaves the colons of a bracketed address alone: "[A:B]:7000" gives
  // host "A:B" and port 7000, while "7000" alone gives an empty host.
  const size_t colon = text.rfind(':');
  std::string h = colon == std::string::npos ? "" : text.substr(0, colon);
  const std::string p = colon == std::string::npos ? text : text.substr(colon + 1);
  if (h.size() >= 2 && h.front() == '[' && h.back() == ']') h = h.substr(1, h.size() - 2);
  char* end = nullptr;
  // For an empty port strtol is not called and end stays null, which is why the next line tests
  // p.empty() before it reads *end. Trailing characters are refused, as in "70x", where end stops
  // at the x.
  const long v = p.empty() ? -1 : std::strtol(p.c_str(), &end, 10);
  const bool portOk = !p.empty() && *end == '\0' && v >= (hostRequired ? 1 : 0) && v <= 65535;
  if (!portOk || (hostRequired && h.empty())) {
    *why = hostRequired ? "takes HOST:PORT (a port from 1 to 65535), not '" + text + "'"
                        : "takes [ADDRESS:]PORT (a port from 0 to 65535), not '" + text + "'";
    return false;
  }
  *host = h;
  *port = static_cast<uint16_t>(v);
  return true;
}

TSession::TSession(const TNetOptions& options) : options_(options) {
  out_.reserve(4096);
  log_.reserve(size_t(1) << 20);
}

// A guest whose connection has already closed gets no bye. The poll comes last, after the byes
// have been handed to their connections, and does not wait.
TSession::~TSession() {
  if (guest_ && guest_->Conn->Open()) guest_->Refuse(IsHost() ? "the host has quit" : "the guest has quit");
  for (auto& w : watchers_) w->Refuse("the host has quit");
  io_.Poll(0);
}

void TSession::Log(const std::string& line) const { PrintMsg((line + "\n").c_str()); }

// On the host every side but the guest's counts as local, computer sides included. A watcher or a
// replay has no local side, so IssueLocal refuses all its commands.
bool TSession::IsLocalSide(int32_t side) const {
  if (options_.Mode == TNetMode::Host) return side >= 0 && side != guestSide_;
  if (options_.Mode == TNetMode::Join) return side == guestSide_;
  return false;
}

// ---- Joining ----------------------------------------------------------------

bool TSession::Join(std::string* why) {
  if (options_.Mode == TNetMode::Replay) return ReadReplay(why);
  if (!BeginJoin(why)) return false;
  // Blocks the caller, but not for ever: JoinProgress turns negative once welcomeDeadline_ has
  // passed.
  for (;;) {
    const int32_t r = JoinProgress(why);
    if (r != 0) return r > 0;
    io_.Poll(100);
  }
}

// Only sends the hello and sets the deadline. The caller then repeats JoinProgress until it
// returns something other than 0.
bool TSession::BeginJoin(std::string* why) {
  auto conn = io_.Connect(options_.Address, options_.Port, ConnectMs, why);
  if (!conn) return false;
  // On a joining machine guest_ holds the link to the host; only on the host is it the guest.
  guest_ = std::make_unique<TPeer>();
  guest_->Conn = std::move(conn);
  guest_->Role = options_.Mode == TNetMode::Watch ? TRole::Watcher : TRole::Player;
  out_.clear();
  EncodeHello({guest_->Role}, &out_);
  guest_->Conn->Send(out_);
  welcomeDeadline_ = Clock::now() + std::chrono::milliseconds(WelcomeMs);
  return true;
}

// Returns 1 with the welcome in welcome_, 0 while still waiting, or -1 with the reason in *why. It
// takes one message at most, so ticks that follow the welcome stay in the decoder for ReceiveTick.
int32_t TSession::JoinProgress(std::string* why) {
  if (!guest_) {
    *why = "not connected";
    return -1;
  }
  io_.Poll(0);
  std::string detail;
  switch (guest_->Pull(&msg_, &detail)) {
    case TPeer::TPull::Message:
      if (msg_.Kind == TMessageKind::Welcome) {
        // Moved out because the next Pull reuses msg_, and the save inside can be megabytes long.
        welcome_ = std::move(msg_.Welcome);
        return 1;
      }
      *why = msg_.Kind == TMessageKind::Bye ? "the host refused: " + msg_.Bye.Reason
                                            : std::string("the host sent something else than its welcome");
      return -1;
    case TPeer::TPull::Bad:
      *why = "the host sent " + detail;
      return -1;
    case TPeer::TPull::Closed:
      *why = "the host ended the connection: " + detail;
      return -1;
    case TPeer::TPull::None:
      break;
  }
  // Tested after the pull, so a welcome that has already arrived is taken even when the deadline
  // has just passed.
  if (Clock::now() < welcomeDeadline_) return 0;
  *why = "no welcome from the host within " + std::to_string(WelcomeMs / 1000) + " s";
  return -1;
}

// Needs welcome_ filled by JoinProgress or ReadReplay. False means the welcome could not be used
// and the match was not touched. A state that loads but hashes differently still returns true,
// with ended_ set by Mismatch.
bool TSession::TakeWelcome(TMatch& match, uint32_t localNow, std::string* why) {
  const TWelcome& w = welcome_;
  TBattle& b = match.Battle();
  if (options_.Mode == TNetMode::Join) {
    if (w.GuestSide < 0 || w.GuestSide >= b.Players || !b.Player[w.GuestSide]->IsHuman()) {
      *why = "the host gave this machine side " + std::to_string(w.GuestSide + 1) +
             ", which no human plays here";
      return false;
    }
  }
  save::TSavedGame game;
  // Decoded in full before anything of the match changes, so a save that does not fit leaves it as
  // it was.
  if (!save::DecodeSave(w.Save.data(), w.Save.size(), &game, why)) {
    *why = "the host's game does not fit here: " + *why;
    return false;
  }
  // The view stays this machine's own; its clocks go on in the host's time.
  const save::TSavedGame own = save::CaptureGame(localNow);
  game.View = own.View;
  game.Selected = own.Selected;
  game.TransparentWalls = own.TransparentWalls;
  game.Bars = own.Bars;
  game.HasLook = own.HasLook;
  game.Look = own.Look;
  // The difference wraps modulo 2^32: with the host at 1000 and this machine at 5000 it is
  // 4294963296, and adding that to 5000 in 32 bits gives 1000 again.
  clockOffset_ = w.Now - localNow;
  match.Map().Now = w.Now;
  save::ApplyGame(game, w.Now);
  tick_ = w.Tick;
  hostSide_ = w.HostSide;
  guestSide_ = w.GuestSide;
  // Encoded again as the head of a possible report, so that log_, which starts with the next tick,
  // follows on from it.
  start_.clear();
  EncodeWelcome(w, &start_);
  if (options_.Mode == TNetMode::Replay) {
    Log("Replaying " + options_.Address + " from tick " + std::to_string(tick_) + ".");
  } else {
    Log("Joined the game of " + options_.Address + ":" + std::to_string(options_.Port) + " at tick " +
        std::to_string(tick_) +
        (guestSide_ >= 0 ? ", playing side " + std::to_string(guestSide_ + 1) : std::string(", watching")) +
        ".");
  }
  // Both branches hash the same state; with a turn just begun, TurnLine also logs it, so that the
  // logs of both machines carry the same line.
  const uint32_t mine =
      w.Turn > 0 ? TurnLine(match, w.Turn) : save::MatchStateHash(save::CaptureGame(match.Now()));
  if (mine != w.Hash) Mismatch(match, w.Turn > 0 ? w.Turn : b.Turns, mine, w.Hash, "on joining");
  return true;
}

bool TSession::ReadReplay(std::string* why) {
  std::ifstream in(options_.Address, std::ios::binary);
  if (!in) {
    *why = "cannot open " + options_.Address;
    return false;
  }
  std::vector<uint8_t> bytes;
  char chunk[65536];
  // The last read fails when it comes up short, but gcount still tells how much it got: a file of
  // 70000 bytes gives 65536, then 4464, and the next read gives 0 and ends the loop.
  while (in.read(chunk, sizeof chunk) || in.gcount() > 0) {
    bytes.insert(bytes.end(), chunk, chunk + in.gcount());
    if (bytes.size() > MaxTicksFileBytes) {
      *why = options_.Address + " is larger than " + std::to_string(MaxTicksFileBytes >> 20) + " MiB";
      return false;
    }
  }
  // The whole file goes into replay_ at once. Only the welcome is taken here; the ticks stay
  // buffered, and ReceiveTick takes them one by one.
  replay_.Feed(bytes.data(), bytes.size());
  std::string detail;
  if (replay_.Next(&msg_, &detail) != TStreamDecoder::TResult::Message ||
      msg_.Kind != TMessageKind::Welcome) {
    *why =
        options_.Address + " does not begin with a session's welcome" + (detail.empty() ? "" : ": " + detail);
    return false;
  }
  welcome_ = std::move(msg_.Welcome);
  return true;
}

// ---- Hosting ------------------------------------------------------------------

bool TSession::Host(TMatch& match, std::string* why) {
  const TBattle& b = match.Battle();
  hostSide_ = options_.Side;
  if (hostSide_ >= b.Players) {
    *why = "--side " + std::to_string(hostSide_ + 1) + ", but the level has " + std::to_string(b.Players) +
           " sides";
    return false;
  }
  // The guest gets the first human side that is not the host's: with human, computer, human and
  // the host on side 0, that is side 2.
  for (int32_t k = 0; k < b.Players && guestSide_ < 0; k++)
    if (k != hostSide_ && b.Player[k]->IsHuman()) guestSide_ = k;
  if (guestSide_ < 0) {
    *why = "no side is left for a human to join (--players makes every other side a computer)";
    return false;
  }
  // Must be set before the first ServeHost, because Welcome stamps its save with frameNow_.
  frameNow_ = match.Now();
  listener_ = io_.Listen(options_.Address, options_.Port, false, why);
  if (!listener_) return false;
  const uint16_t port = listener_->Port();
  // Browsers speak WebSocket, on the next port.
  std::string wsWhy = "port " + std::to_string(port) + " has no next one";
  // Failing to open this port does not stop hosting; the reason is only reported. Port 65535 is
  // left out because 65536 would wrap to 0 in 16 bits.
  if (port < 65535) wsListener_ = io_.Listen(options_.Address, static_cast<uint16_t>(port + 1), true, &wsWhy);
  const std::string line = "Hosting on port " + std::to_string(port) + ", side " +
                           std::to_string(hostSide_ + 1) + ": waiting for the other player (side " +
                           std::to_string(guestSide_ + 1) + ").";
  Log(line);
  std::fprintf(stderr, "vorn: %s\n", line.c_str());
  const std::string wsLine =
      wsListener_ ? "Browsers join with ?join=ws://HOST:" + std::to_string(wsListener_->Port()) + "."
                  : "No WebSocket port for browsers: " + wsWhy + ".";
  Log(wsLine);
  std::fprintf(stderr, "vorn: %s\n", wsLine.c_str());
  // Headless, the first frame waits for the player; a window shows the
  // match held until it comes (AdvanceMatch), so it can still be closed.
  while (options_.WaitWithoutLimit && !guest_ && !ended_) ServeHost(match, 100);
  return !ended_;
}

// For a caller that holds the match without blocking: each call serves the connections once and
// tells whether the player is there.
bool TSession::AwaitGuest(TMatch& match) {
  if (!listener_ || ended_) return false;
  ServeHost(match, 0);
  return guest_ != nullptr;
}

uint16_t TSession::Port() const { return listener_ ? listener_->Port() : 0; }

// One pass over the new connections, the hellos, the watchers and the guest's input; waitMs limits
// only the poll. It can set or drop guest_ and end the session, so callers must look at both again
// afterwards.
void TSession::ServeHost(TMatch& match, int32_t waitMs) {
  io_.Poll(waitMs);
  for (TListener* l : {listener_.get(), wsListener_.get()}) {
    if (!l) continue;
    for (auto& c : l->Take()) {
      auto peer = std::make_unique<TPeer>();
      peer->Conn = std::move(c);
      if (waiting_.size() >= MaxWaiting)
        peer->Refuse("too many connections at once");
      else
        waiting_.push_back(std::move(peer));
    }
  }
  std::string why;
  // k moves on only when the connection stays; after an erase the next one already stands at k.
  for (size_t k = 0; k < waiting_.size();) {
    TPeer& p = *waiting_[k];
    TPeer::TPull r = p.Pull(&msg_, &why);
    // A hello that has come only in part also counts as None, so sending it byte by byte does not
    // extend the time.
    if (r == TPeer::TPull::None && Clock::now() - p.Since > std::chrono::seconds(HelloSeconds)) {
      r = TPeer::TPull::Bad;  // a silent connection does not keep a place from the player
      why = "no hello within " + std::to_string(HelloSeconds) + " s";
    }
    if (r == TPeer::TPull::None) {
      k++;
      continue;
    }
    // Taken out before the erase, which would otherwise destroy the peer still needed below. The
    // reference p must not be used from here on.
    std::unique_ptr<TPeer> peer = std::move(waiting_[k]);
    waiting_.erase(waiting_.begin() + static_cast<std::ptrdiff_t>(k));
    if (r != TPeer::TPull::Message || msg_.Kind != TMessageKind::Hello) {
      Log("A connection from " + peer->Conn->Peer() + " ended before it joined: " +
          (r == TPeer::TPull::Message ? std::string("it did not begin with a hello") : why) + ".");
      peer->Refuse("a connection begins with a hello");
      continue;
    }
    peer->Role = msg_.Hello.Role;
    // guestSide_ outlives a dropped guest, so a player who comes while guest_ is empty takes over
    // the same side.
    if (peer->Role == TRole::Player && guest_) {
      peer->Refuse("the game has its two players; --watch to look on");
      continue;
    }
    if (peer->Role == TRole::Watcher) {
      Log("A watcher joined from " + peer->Conn->Peer() + " at tick " + std::to_string(tick_) + ".");
      // The save holds the match as it stands after tick_, and the watcher joins the list in the
      // same pass, so the next tick EndFrame sends is the first one it lacks.
      Welcome(match, *peer);
      watchers_.push_back(std::move(peer));
      continue;
    }
    Log((guestJoined_ ? "The other player is back, from " : "The other player joined from ") +
        peer->Conn->Peer() + " at tick " + std::to_string(tick_) + ".");
    // Must come before guestJoined_ is set, since Welcome reads it to recognise the first join of
    // a new match.
    Welcome(match, *peer);
    guest_ = std::move(peer);
    guestJoined_ = true;
    paused_ = false;
    // The newcomer's save already contains tick_, so it owes no input for it. Left true, the host
    // would wait for an answer that never comes, as a guest sends input only after applying a
    // tick.
    awaitInput_ = false;
  }
  for (size_t k = 0; k < watchers_.size();) {
    const TPeer::TPull r = watchers_[k]->Pull(&msg_, &why);
    if (r == TPeer::TPull::None) {
      k++;
      continue;
    }
    if (r == TPeer::TPull::Message && msg_.Kind != TMessageKind::Bye)
      why = "a watcher sends nothing but its hello";
    if (r == TPeer::TPull::Message && msg_.Kind == TMessageKind::Bye) why = msg_.Bye.Reason;
    Log("A watcher left: " + why + ".");
    watchers_[k]->Refuse(why);
    watchers_.erase(watchers_.begin() + static_cast<std::ptrdiff_t>(k));
  }
  // The guest's messages: at most one input per tick, taken when the tick needs it.
  while (guest_ && awaitInput_ && !ended_) {
    const TPeer::TPull r = guest_->Pull(&msg_, &why);
    if (r == TPeer::TPull::None) break;
    if (r == TPeer::TPull::Bad) return DropGuest("it sent " + why);
    if (r == TPeer::TPull::Closed) return DropGuest(why);
    if (msg_.Kind == TMessageKind::Bye) return DropGuest("it said: " + msg_.Bye.Reason);
    if (msg_.Kind == TMessageKind::Mismatch) {
      // Only the latest turn's hash is kept. For another turn this machine has none to show and
      // reports 0.
      const uint32_t mine = msg_.Mismatch.Turn == lastTurn_ ? lastHash_ : 0;
      return Mismatch(match, msg_.Mismatch.Turn, mine, msg_.Mismatch.Hash, "");
    }
    if (msg_.Kind != TMessageKind::Input) return DropGuest("it sent a message only a host sends");
    const TInput& in = msg_.Input;
    // An input answers exactly the tick the host finished last; an older or newer number means the
    // two are out of step.
    if (in.Tick != tick_)
      return DropGuest("its input answers tick " + std::to_string(in.Tick) + ", not " +
                       std::to_string(tick_));
    for (int32_t k = 0; k < in.Count; k++)
      if (in.Commands[k].Player != guestSide_)
        return DropGuest("it sent a command for side " + std::to_string(in.Commands[k].Player + 1) +
                         ", which it does not play");
    // Copied because msg_ is reused. Clearing awaitInput_ ends the loop, and whatever the guest
    // sent behind this input waits in its decoder until the next tick is out.
    input_ = in;
    awaitInput_ = false;
  }
}

void TSession::Welcome(TMatch& match, TPeer& peer) {
  TWelcome w;
  w.GuestSide = peer.Role == TRole::Player ? guestSide_ : -1;
  w.HostSide = hostSide_;
  w.Tick = tick_;
  // The frame's time, where the view has taken the map's animated objects;
  // the match's next tick comes at it or later.
  w.Now = frameNow_;
  const TBattle& b = match.Battle();
  for (int32_t k = 0; k < b.Players; k++) w.Kinds.push_back(b.Player[k]->IsHuman() ? 0 : 1);
  w.Level = match.Map().FileName;
  const save::TSavedGame game = save::CaptureGame(frameNow_);
  w.Save = save::EncodeSave(game, match.Map().FileCrc);
  // The first turn is checked as it begins: when the first player joins the new match.
  const bool first = !guestJoined_ && peer.Role == TRole::Player && tick_ == 0 && b.Turns == 1;
  w.Turn = first ? 1 : 0;
  // Hashed from the same capture as the save, so the receiver can check exactly what it loaded.
  w.Hash = save::MatchStateHash(game);
  if (first) Log(TurnText(1, w.Hash));
  // Kept so that a mismatch the guest reports for turn 1 can be answered with this machine's own
  // hash.
  if (first) {
    lastTurn_ = 1;
    lastHash_ = w.Hash;
  }
  std::vector<uint8_t> bytes;
  EncodeWelcome(w, &bytes);
  // Only the first welcome is kept. log_ holds the ticks since then, so a later welcome in front
  // of it would not match them.
  if (start_.empty()) start_ = bytes;
  peer.Conn->Send(bytes);
}

// Pauses the match but keeps guestSide_ and the host's held commands for a return. guest_ is gone
// afterwards, so callers return at once. The minutes are spelled out in this text and in
// AdvanceMatch and must be changed along with RejoinSeconds.
void TSession::DropGuest(const std::string& why) {
  const std::string line = "The other player's connection ended at tick " + std::to_string(tick_) + " (" +
                           why + "): the game pauses. --join again within 5 minutes goes on with this game.";
  Log(line);
  std::fprintf(stderr, "vorn: %s\n", line.c_str());
  if (guest_) guest_->Refuse(why);
  guest_.reset();
  paused_ = true;
  awaitInput_ = false;
  // An input not yet applied is thrown away, so a returning guest starts with none.
  input_.Count = 0;
  rejoinDeadline_ = Clock::now() + std::chrono::seconds(RejoinSeconds);
}

// ---- The frame ----------------------------------------------------------------

void TSession::AdvanceMatch(TMatch& match, uint32_t now) {
  // Cleared first, so that a frame which brings no tick leaves EndFrame nothing to send.
  ticking_ = false;
  if (ended_) return;
  if (options_.Mode != TNetMode::Host) {
    if (!guest_ && options_.Mode != TNetMode::Replay) return;
    if (options_.Mode == TNetMode::Watch) {
      // A watcher takes every tick that has come, so it never falls behind.
      bool any = ReceiveTick(WaitMs());
      // Only the first receive may wait; the later ones take what has already arrived, so the loop
      // ends when that runs out.
      while (any && !ended_ && guest_) {
        ApplyTick(match);
        any = ReceiveTick(0);
      }
      // ApplyTick set it, but a watcher owes no input.
      ticking_ = false;
      return;
    }
    // One tick a frame at most, because the host expects a separate input from EndFrame for each
    // tick.
    if (ReceiveTick(WaitMs())) ApplyTick(match);
    return;
  }
  frameNow_ = now;
  ServeHost(match, 0);
  // The guest's input for the last tick; headless, the frame also waits out
  // a drop until the guest is back, so the host's frames stay its ticks.
  const auto deadline = Clock::now() + std::chrono::milliseconds(WaitMs());
  while (!ended_) {
    if (!guest_) {
      // With a window, a missing guest ends the wait at once, so the frame goes on while the match
      // stands still.
      if (!options_.WaitWithoutLimit || !guestJoined_ || Clock::now() > rejoinDeadline_) break;
      ServeHost(match, 100);
      continue;
    }
    if (!awaitInput_) break;
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
    if (left <= 0) break;
    // Waiting at most a second at a time also keeps the cast within 32 bits.
    ServeHost(match, static_cast<int32_t>(std::min<long long>(left, 1000)));
  }
  if (!guest_ && !ended_) {
    if (guestJoined_ && Clock::now() > rejoinDeadline_) {
      Log("The other player did not come back within 5 minutes: the game ends.");
      ended_ = 1;
    } else {
      io_.Poll(10);  // a paused game does not spin
    }
  }
  // Without the guest's answer the host makes no tick, so it is never more than one tick ahead.
  if (!guest_ || awaitInput_ || ended_) return;
  // All commands are checked before tick_ moves or any is applied, so dropping the guest here
  // leaves the match at the last finished tick. A unit the map does not find passes on to the
  // rules.
  for (int32_t k = 0; k < input_.Count; k++) {
    // The rules let a player turn any unit; a guest commands its own only.
    const TCommand& c = input_.Commands[k];
    const THM* unit = c.Unit >= 0 ? match.Map().GetHM(c.Unit) : nullptr;
    if (unit && unit->Player != guestSide_)
      return DropGuest("it sent a command for unit " + std::to_string(c.Unit) + ", which is side " +
                       std::to_string(unit->Player + 1) + "'s");
  }
  tick_++;
  // Time advances first and commands follow. ApplyTick keeps the same order, without which the two
  // states would part.
  match.AdvanceTo(now);
  building_.Tick = tick_;
  building_.Now = now;
  building_.Turn = 0;
  building_.Hash = 0;
  building_.Count = 0;
  ticking_ = true;
  // Records each command with the rules' answer, for the guest to compare. Guest input and held
  // commands take at most 16 places each, so of the 48 at least 16 remain for IssueLocal in this
  // frame.
  auto apply = [&](const TCommand& c) { building_.Commands[building_.Count++] = {c, match.Issue(c)}; };
  for (int32_t k = 0; k < input_.Count; k++) apply(input_.Commands[k]);
  input_.Count = 0;
  for (int32_t k = 0; k < pendingCount_; k++) apply(pending_[k]);
  pendingCount_ = 0;
}

// Closes the tick AdvanceMatch opened, so it must run after the frame's local commands have been
// issued.
void TSession::EndFrame(TMatch& match) {
  if (ended_) return;
  if (options_.Mode == TNetMode::Join) {
    if (!ticking_ || !guest_) return;
    ticking_ = false;
    // Sent even with no commands in it, because the host makes no further tick until it comes.
    input_.Tick = tick_;
    out_.clear();
    EncodeInput(input_, &out_);
    input_.Count = 0;
    if (!guest_->Conn->Send(out_)) LoseHost(guest_->Conn->Error());
    return;
  }
  if (options_.Mode != TNetMode::Host || !ticking_) return;
  ticking_ = false;
  // Done only after all the tick's commands, so the hash covers their effects; ApplyTick takes its
  // own hash at the same point.
  for (const TEvent& e : match.Events())
    if (e.Kind == TEventKind::TurnBegun) {
      building_.Turn = e.Value;
      building_.Hash = TurnLine(match, e.Value);
      lastTurn_ = e.Value;
      lastHash_ = building_.Hash;
    }
  out_.clear();
  EncodeTick(building_, &out_);
  log_.insert(log_.end(), out_.begin(), out_.end());
  for (size_t k = 0; k < watchers_.size();) {
    if (watchers_[k]->Conn->Send(out_)) {
      k++;
      continue;
    }
    Log("A watcher left: " + watchers_[k]->Conn->Error() + ".");
    watchers_.erase(watchers_.begin() + static_cast<std::ptrdiff_t>(k));
  }
  // Set before sending: if Send fails, DropGuest clears it again, and setting it afterwards would
  // undo that.
  awaitInput_ = true;
  if (!guest_->Conn->Send(out_)) DropGuest(guest_->Conn->Error());
}

// NotOnTurn also stands for a session that has ended, a side not played here and a full queue.
// Only a command issued inside the host's open tick gets its final answer; otherwise the result is
// a local check, and the command itself is applied in a later tick.
TRefusal TSession::IssueLocal(const TCommand& c) {
  if (ended_ || !IsLocalSide(c.Player)) return TRefusal::NotOnTurn;
  if (options_.Mode == TNetMode::Join) {
    if (!guest_ || input_.Count >= MaxCommandsPerTick) return TRefusal::NotOnTurn;
    // Only queued: the guest's own match changes when the host sends the command back in a tick.
    input_.Commands[input_.Count++] = c;
    return Battle ? Battle->Check(c) : TRefusal::None;
  }
  if (ticking_ && building_.Count < MaxTickCommands && Battle) {
    const TRefusal r = Battle->Issue(c);
    building_.Commands[building_.Count++] = {c, r};
    return r;
  }
  // Between ticks (the guest has not answered yet): in the next one.
  if (pendingCount_ >= MaxCommandsPerTick) return TRefusal::NotOnTurn;
  // Also reached when the open tick has no place left. AdvanceMatch applies these after the
  // guest's commands.
  pending_[pendingCount_++] = c;
  return Battle ? Battle->Check(c) : TRefusal::None;
}

// ---- The guest's side of a tick ---------------------------------------------

bool TSession::ReceiveTick(int32_t waitMs) {
  // True means msg_ holds a tick that is not yet applied; ApplyTick must use it before the next
  // pull overwrites it.
  if (options_.Mode == TNetMode::Replay) {
    std::string why;
    switch (replay_.Next(&msg_, &why)) {
      case TStreamDecoder::TResult::Message:
        if (msg_.Kind == TMessageKind::Tick) return true;
        why = "a message that is not a tick";
        break;
      case TStreamDecoder::TResult::NeedMore:
        // An empty buffer is the regular end and sets only replayDone_. Leftover bytes mean the
        // last message is incomplete, which ends the session.
        if (replay_.Buffered() == 0) {
          Log("The replay's ticks end at tick " + std::to_string(tick_) + ".");
          replayDone_ = true;
          return false;
        }
        why = "a message cut short";
        break;
      case TStreamDecoder::TResult::Bad:
        break;
    }
    Log(options_.Address + " holds " + why + " after tick " + std::to_string(tick_) + ": the replay stops.");
    ended_ = 1;
    return false;
  }
  const auto deadline = Clock::now() + std::chrono::milliseconds(waitMs);
  std::string why;
  for (;;) {
    if (!guest_) return false;
    switch (guest_->Pull(&msg_, &why)) {
      case TPeer::TPull::Message:
        if (msg_.Kind == TMessageKind::Tick) return true;
        if (msg_.Kind == TMessageKind::Bye) {
          LoseHost("the host said: " + msg_.Bye.Reason);
          return false;
        }
        if (msg_.Kind == TMessageKind::Mismatch) {
          Log("The host found the match states different at turn " + std::to_string(msg_.Mismatch.Turn) +
              " (there " + Hex(msg_.Mismatch.Hash) + "): the game stops.");
          ended_ = 1;
          return false;
        }
        LoseHost("the host sent a message only a guest sends");
        return false;
      case TPeer::TPull::Bad:
        LoseHost("the host sent " + why);
        return false;
      case TPeer::TPull::Closed:
        LoseHost(why);
        return false;
      case TPeer::TPull::None:
        break;
    }
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
    // With waitMs at 0 this returns before any poll, so only messages already in the decoder are
    // found.
    if (left <= 0) return false;
    io_.Poll(static_cast<int32_t>(std::min<long long>(left, 1000)));
  }
}

void TSession::ApplyTick(TMatch& match) {
  const TTick& t = msg_.Tick;
  // Ticks must follow without a gap: after 41 only 42 is applied. A repeated or skipped one would
  // change the match differently from the host's.
  if (t.Tick != tick_ + 1)
    return LoseHost("the host sent tick " + std::to_string(t.Tick) + " after tick " + std::to_string(tick_));
  tick_ = t.Tick;
  out_.clear();
  EncodeTick(t, &out_);
  // Logged before it is applied, so a report includes the very tick at which the machines parted.
  log_.insert(log_.end(), out_.begin(), out_.end());
  match.AdvanceTo(t.Now);
  for (int32_t k = 0; k < t.Count; k++) {
    const TRefusal r = match.Issue(t.Commands[k].Command);
    // A different answer shows the states have parted before the next turn's hash would.
    if (r != t.Commands[k].Refusal)
      return Mismatch(match, match.Battle().Turns, 0, 0,
                      "the command " + CommandText(t.Commands[k].Command) + " was " + RefusalName(r) +
                          " here and " + RefusalName(t.Commands[k].Refusal) + " on the host");
  }
  int32_t began = 0;
  for (const TEvent& e : match.Events())
    if (e.Kind == TEventKind::TurnBegun) began = e.Value;
  // On the machine where no turn began the number is 0, so the larger one names the turn: 0 here
  // and 5 on the host reports turn 5.
  if (began != t.Turn)
    return Mismatch(match, std::max(began, t.Turn), 0, 0,
                    "turn " + std::to_string(std::max(began, t.Turn)) + " began on one machine only");
  if (t.Turn > 0) {
    const uint32_t mine = TurnLine(match, t.Turn);
    lastTurn_ = t.Turn;
    lastHash_ = mine;
    if (mine != t.Hash) return Mismatch(match, t.Turn, mine, t.Hash, "");
  }
  // Set last: after an early return above, EndFrame sends no input for the tick.
  ticking_ = true;
}

// Leaves the match as it stands. With guest_ gone, AdvanceMatch returns at once from then on, and
// no further tick is applied.
void TSession::LoseHost(const std::string& why) {
  const std::string line = "The connection to the host ended at tick " + std::to_string(tick_) + " (" + why +
                           "): the game pauses. Start again with --join to go on with it.";
  Log(line);
  std::fprintf(stderr, "vorn: %s\n", line.c_str());
  guest_.reset();
  paused_ = true;
  ticking_ = false;
}

// ---- Checks -------------------------------------------------------------------

uint32_t TSession::TurnLine(TMatch& match, int32_t turn) const {
  // Captured at the match's own time, which the ticks set on both machines, and not at this
  // machine's clock.
  const uint32_t h = save::MatchStateHash(save::CaptureGame(match.Now()));
  Log(TurnText(turn, h));
  return h;
}

// The two hashes reach the log line only when detail is empty, so callers that explain the
// difference in words may pass 0. It ends the session for good, unlike a lost connection, which
// only pauses it.
void TSession::Mismatch(TMatch& match, int32_t turn, uint32_t mine, uint32_t theirs,
                        const std::string& detail) {
  std::string line = "Turn " + std::to_string(turn) + ": the match differs between the two machines";
  if (detail.empty())
    line += " (match state here " + Hex(mine) + ", on the other machine " + Hex(theirs) + ")";
  else
    line += " (" + detail + ")";
  line += ": the game stops.";
  Log(line);
  std::fprintf(stderr, "vorn: %s\n", line.c_str());
  ended_ = 1;
  if (options_.Mode == TNetMode::Replay) return;  // the report is what is being replayed
  // The other end is told before the report is written, so slow file work does not delay it.
  if (guest_ && guest_->Conn->Open()) {
    out_.clear();
    EncodeMismatch({turn, mine}, &out_);
    guest_->Conn->Send(out_);
    guest_->Conn->Close();
    io_.Poll(0);
  }
  WriteReport(match);
}

void TSession::WriteReport(TMatch& match) const {
  std::string why;
  const bool saved = save::SaveGame(DesyncSaveFile, match.Now(), &why);
  // The welcome followed by the ticks has the same form as the stream on the wire, so ReadReplay
  // can hand the file to a stream decoder unchanged.
  std::vector<uint8_t> ticks(start_.begin(), start_.end());
  ticks.insert(ticks.end(), log_.begin(), log_.end());
  std::string tickWhy;
  // The ticks file is attempted only if the save was written, so success is logged only when both
  // files exist.
  const bool ok = saved && ReplaceFile(DesyncTicksFile, ticks.data(), ticks.size(), &tickWhy);
  Log(ok ? std::string("Wrote the session's welcome and ticks to ") + DesyncTicksFile + " (--replay-ticks " +
               DesyncTicksFile + " plays them again) and the match now to " + DesyncSaveFile + "."
         : std::string("Could not write the report of the difference: ") + (saved ? "a file failed" : why) +
               ".");
}

}  // namespace net
