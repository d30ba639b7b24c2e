// One machine's part in a match played over the network, in lockstep with
// the host in charge (net/protocol.h). The host advances its match one tick
// at a time, each at the game time of its frame, applies the guest's
// commands, then its own, and sends the tick; a guest applies the host's
// ticks in order and sends the commands of its side, which the host applies
// in its next tick. Both run the computer players from the same ticks, and
// at every turn's beginning both log the match state's CRC and compare.
//
// Everything here runs in the frame loop's thread, between the frame's
// reading of the clock and its drawing: the network is polled (net/transport.h).
#pragma once

#include <chrono>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "battle/match.h"
#include "net/protocol.h"
#include "net/transport.h"

namespace net {

// Replay: the ticks of a desync report played again offline (--replay-ticks).
enum class TNetMode : uint8_t { Off, Host, Join, Watch, Replay };

// The report a difference between the two machines leaves in the working
// directory: the match as it is when the difference was found, and the
// session's welcome followed by every tick since, as they went over the wire.
inline constexpr const char* DesyncSaveFile = "desync.vsg";
inline constexpr const char* DesyncTicksFile = "desync-ticks.vnt";
constexpr size_t MaxTicksFileBytes = size_t(256) << 20;

struct TNetOptions {
  TNetMode Mode = TNetMode::Off;
  std::string
      Address;  // host: the address to listen on ("" every one); join, watch: the host; replay: the file
  uint16_t Port = 0;  // host: 0 lets the system choose (logged)
  int32_t Side = 0;   // host: the side it plays, 0-based
  // Headless: a peer waits for the other's next message as long as the
  // connection stands, so a scripted game plays the same however the
  // messages travel. Otherwise a frame waits briefly and the match holds.
  bool WaitWithoutLimit = false;
};

// "[ADDR:]PORT" for --host, "HOST:PORT" for --join and --watch.
bool ParseEndpoint(const std::string& text, bool hostRequired, std::string* host, uint16_t* port,
                   std::string* why);

class TSession {
 public:
  explicit TSession(const TNetOptions& options);
  ~TSession();
  TSession(const TSession&) = delete;
  TSession& operator=(const TSession&) = delete;

  const TNetOptions& Options() const { return options_; }
  bool IsHost() const { return options_.Mode == TNetMode::Host; }

  // Guest or watcher, before its match starts: connects and waits for the
  // host's welcome (the level, its sides' kinds, the match as a saved game);
  // a replay reads it from its file.
  bool Join(std::string* why);
  // Join in two halves, for a caller that cannot wait within a call (the
  // page): BeginJoin connects and says hello; JoinProgress, asked once a
  // frame, is 1 once the welcome is in, 0 while it is awaited, -1 (with
  // *why) when the join failed.
  bool BeginJoin(std::string* why);
  int32_t JoinProgress(std::string* why);
  const TWelcome& Welcome() const { return welcome_; }
  // Guest or watcher, with its match started on the welcome's level and
  // kinds at game time `localNow`: takes the host's match, keeping its own
  // view. The game time the frame loop reads from then on is the host's:
  // local time plus ClockOffset().
  bool TakeWelcome(TMatch& match, uint32_t localNow, std::string* why);
  uint32_t ClockOffset() const { return clockOffset_; }

  // Host, with its match started: listens; headless, waits for the first
  // guest (else the frames show the match held until it joins).
  bool Host(TMatch& match, std::string* why);

  // The frame's advance of the match, in place of TMatch::AdvanceTo(now):
  // the next tick when the other side is ready, else none (the match holds).
  void AdvanceMatch(TMatch& match, uint32_t now);
  // After the frame's own input: the host sends the tick, a guest its input.
  void EndFrame(TMatch& match);
  // A command of a player at this machine (the mouse, the keys): refused
  // unless it is for a side played here; on the host applied in the tick
  // (or the next one), on a guest sent to the host.
  TRefusal IssueLocal(const TCommand& c);

  // The session has ended the game: a difference found, nobody back in time,
  // the end of a replay; with ExitStatus (0 only for a replay that agreed).
  bool Ended() const { return ended_ != 0 || replayDone_; }
  int32_t ExitStatus() const { return ended_; }
  // The match holds, waiting for the other side (a drop, a rejoin).
  bool Paused() const { return paused_; }
  uint32_t TickCount() const { return tick_; }

  static constexpr int32_t RejoinSeconds = 300;

 private:
  struct TPeer;

  void Log(const std::string& line) const;
  bool ReadReplay(std::string* why);
  // Host: new connections, hellos, the guest's and watchers' messages.
  void ServeHost(TMatch& match, int32_t waitMs);
  void Welcome(TMatch& match, TPeer& peer);
  void DropGuest(const std::string& why);
  // Guest: the host's messages until a tick arrives (true) or the wait ends.
  bool ReceiveTick(int32_t waitMs);
  void ApplyTick(TMatch& match);
  void LoseHost(const std::string& why);
  // Logs the turn that began this tick and its match state; the hash.
  uint32_t TurnLine(TMatch& match, int32_t turn) const;
  void Mismatch(TMatch& match, int32_t turn, uint32_t mine, uint32_t theirs, const std::string& detail);
  void WriteReport(TMatch& match) const;
  void RecordTick(const TTick& t);
  bool IsLocalSide(int32_t side) const;
  int32_t WaitMs() const {
    if (!io_.CanWait()) return 0;
    return options_.WaitWithoutLimit ? 60000 : 25;
  }

  TNetOptions options_;
  TIo io_;
  std::unique_ptr<TListener> listener_, wsListener_;  // host: TCP on its port, WebSocket on the next
  std::unique_ptr<TPeer> guest_;                      // host: the guest; guest: the host
  std::vector<std::unique_ptr<TPeer>> waiting_;       // host: connections that have not said hello
  std::vector<std::unique_ptr<TPeer>> watchers_;      // host: read-only peers
  TWelcome welcome_;
  std::chrono::steady_clock::time_point welcomeDeadline_{};
  TMessage msg_;
  TTick building_;        // host: the tick of this frame
  TInput input_;          // guest: the commands to send; host: the guest's last input
  bool ticking_ = false;  // host: between this frame's tick and its end; guest: a tick was applied
  bool awaitInput_ = false;
  bool guestJoined_ = false;  // host: a guest has played, so a drop waits for its return
  bool paused_ = false;
  int32_t ended_ = 0;
  uint32_t tick_ = 0;
  uint32_t clockOffset_ = 0;
  uint32_t frameNow_ = 0;  // host: the game time of the frame being played
  int32_t hostSide_ = 0, guestSide_ = -1;
  int32_t lastTurn_ = 0;
  uint32_t lastHash_ = 0;
  std::chrono::steady_clock::time_point rejoinDeadline_{};
  TCommand pending_[MaxCommandsPerTick];  // host: its own commands between ticks
  int32_t pendingCount_ = 0;
  std::vector<uint8_t> out_;    // the message being sent
  std::vector<uint8_t> start_;  // the welcome the session's ticks start from, encoded
  TStreamDecoder replay_;       // replay: the file's messages
  bool replayDone_ = false;
  std::vector<uint8_t> log_;  // every tick since then, encoded
};

}  // namespace net
