/*
 * Runs the title, pause, set-up, options, slot and network screens on one shared menu. Show
 * switches the screen and has Build fill g.menu with its rows; Key, Type and Frame feed input to
 * that menu, and the event that comes back goes to Changed for a new value or to Activated for a
 * chosen row, which may call Show again. Nearly everything lives in the single state g, so values
 * chosen on one screen are still there when its rows are rebuilt. Open must come before the other
 * drawing and input calls, and Close gives the surfaces back. While a network game waits for the
 * other side, Frame polls the connection instead of reading the mouse.
 */
#include "app/title.h"

#include <algorithm>
#include <ctime>
#include <filesystem>
#include <memory>

#include "app/game.h"
#include "app/slots.h"
#include "audio/sound.h"
#include "base/diag.h"
#include "battle/battle.h"
#include "battle/level_choice.h"
#include "gui/text.h"
#include "input/mouse.h"
#include "map/level_catalogue.h"
#include "map/map.h"
#include "net/session.h"
#include "resource/resource.h"
#include "save/save.h"
#include "video/video.h"

namespace menus {
namespace {

constexpr int32_t PlaqueX = 20, PlaqueY = 20;              // the big plaque, 600 x 440
constexpr int32_t SmallPlaqueX = 160, SmallPlaqueY = 115;  // the pause menu's own, 320 x 250
constexpr int32_t ButtonX = 446, ButtonY = 448, ButtonW = 44, ButtonH = 18;
constexpr int32_t ThumbX = 470, ThumbY = 150;  // the chosen slot's picture on the slot screen

// Who plays a side: the set-up's choices in their order ("Computer" is the
// normal strength, as plain "computer" on the command line).
const std::vector<std::string> Kinds = {"Human", "Computer: easy", "Computer: hard", "Computer"};
// Runs in step with Kinds above: a row's choice is an index into both, so an entry added to or
// moved in one must be added to or moved in the other.
const PlayerKind KindChoices[] = {PlayerKind::Human, PlayerKind::ComputerEasy, PlayerKind::ComputerHard,
                                  PlayerKind::Computer};
int32_t KindChoice(PlayerKind k) {
  for (int32_t c = 0; c < int32_t(std::size(KindChoices)); c++)
    if (KindChoices[c] == k) return c;
  // A kind that is not on offer shows as the first choice, Human.
  return 0;
}
const std::vector<std::string> RuleNames = {"Tactics", "Free fireballs"};  // the set-up's default first
const std::vector<std::string> OnOff = {"Off", "On"};
// The cap in frames per second for each name below, index for index; 0 is the one shown as "Off".
const std::vector<int32_t> FrameCaps = {0, 30, 60, 120, 144};
const std::vector<std::string> FrameCapNames = {"Off", "30", "60", "120", "144"};
const std::vector<std::string> ScaleNames = {"1", "2", "3", "4"};
const std::vector<std::string> SideCounts = {"2", "3", "4"};
constexpr int32_t DungeonSize = 60, DungeonSeeds = 99;  // the dungeon's tiles a side; seeds 1..99
// The index is the volume divided by ten: BuildOptions and Changed convert with / 10 and * 10, so
// the steps must stay even.
const std::vector<std::string> VolumeNames = {"0",  "10", "20", "30", "40", "50",
                                              "60", "70", "80", "90", "100"};

// What the screens share between calls. It outlives Close, so Open sets the values that must start
// afresh.
struct TState {
  TVideo* video = nullptr;
  TResourceManager* rm = nullptr;
  std::unique_ptr<TMenuText> text;
  MYSURFACE* title = nullptr;     // owned
  MYSURFACE* plaque = nullptr;    // owned
  MYSURFACE* small = nullptr;     // owned
  MYSURFACE* button = nullptr;    // owned
  MYSURFACE* backdrop = nullptr;  // owned: the match under the pause menu
  // Raised by Show when the pause menu opens over a match and lowered by TakeBackdrop once a
  // picture has been offered.
  bool needBackdrop = false;
  TMenu menu;
  std::string heading;
  // Set-up.
  std::vector<TLevelChoice> levels;
  int32_t level = 0;
  PlayerKind kinds[MaxPlayerKinds] = {PlayerKind::Human, PlayerKind::Computer, PlayerKind::Computer,
                                      PlayerKind::Computer};
  int32_t rules = 0;                   // index into RuleNames
  int32_t seed = 1, dungeonSides = 2;  // the random dungeon's
  // Options.
  settings::TSettings settings;
  // Slots.
  bool saving = false;
  // Index k holds slot k + 1, since the slots count from 1; thumb and detail are indexed the same
  // way.
  slots::TSlotInfo slot[slots::Count];
  MYSURFACE* thumb[slots::Count] = {};  // owned while the slot screen shows
  std::string detail[slots::Count][3];  // the chosen slot's lines under its picture
  std::string status;                   // the last save or load, under the rows
  // Host and join.
  TScreen shown = TScreen::Title;  // the screen whose rows the menu holds
  std::string port = "5000", address;
  int32_t hostSide = 0;
  enum class TWait : uint8_t { None, Guest, Welcome } wait = TWait::None;  // Start or Connect awaits
  // Mouse: a row is chosen when the pointer comes onto it, so that a
  // pointer resting on the menu (or moving within a row) leaves the keys' choice.
  int32_t lastRow = -1;
  // Set while the button is drawn and kept until MenuButtonPressed collects it.
  bool buttonPressed = false;
};
TState g;

// Gives null when the resource has no such name. The drawing code tests for that, so a missing
// picture is left out and the menu still works.
MYSURFACE* Take(const char* name) {
  const int32_t index = g.rm->GetIndexByName(name);
  return index >= 0 ? g.rm->GetSurface(index) : nullptr;
}

// Takes the pointer by reference and leaves it null, so a second call does nothing and later
// drawing skips the surface.
void Release(MYSURFACE*& s) {
  if (s) g.video->DeleteSurface(&s);
  s = nullptr;
}

void ReleaseThumbs() {
  for (MYSURFACE*& t : g.thumb) Release(t);
}

void Report(const std::string& line) {
  g.status = line;
  PrintMsg((line + "\n").c_str());
}

void BuildTitle() {
  g.heading.clear();
  g.menu.Add(RowNewGame, "New game");
  g.menu.Add(RowLoadGame, "Load game");
  g.menu.Add(RowOptions, "Options");
  g.menu.Add(RowControls, "Controls");
  g.menu.Add(RowHostGame, "Host game");
  g.menu.Add(RowJoinGame, "Join game");
  g.menu.Add(RowQuit, "Quit");
}

void BuildPause() {
  g.heading = "Paused";
  g.menu.Add(RowResume, "Resume");
  g.menu.Add(RowSaveGame, "Save game");
  g.menu.Add(RowLoadGame, "Load game");
  g.menu.Add(RowOptions, "Options");
  g.menu.Add(RowControls, "Controls");
  g.menu.Add(RowQuitToTitle, "Quit to title");
  g.menu.Add(RowQuit, "Quit");
}

// The level and what it is: the set-up's rows, the host's too.
void BuildLevelRows() {
  // Listing reads the map files, so the list is kept while rows are merely rebuilt. Show empties
  // it on entering the title, set-up or host screen, which makes this line read the directory
  // afresh.
  if (g.levels.empty()) g.levels = ListLevels();
  if (g.levels.empty())
    g.levels.push_back({DefaultLevelFile, "test", 0, 0, 2});  // the loader will say what is wrong
  std::vector<std::string> names;
  for (const TLevelChoice& l : g.levels) names.push_back(l.Name);
  // The index may come from an earlier, longer list; without the clamp it could point past the end
  // of this one.
  g.level = std::clamp(g.level, 0, static_cast<int32_t>(g.levels.size()) - 1);
  g.menu.AddSetting(RowLevel, "Level", names, g.level);
  const TLevelChoice& chosen = g.levels[static_cast<size_t>(g.level)];
  if (chosen.Dungeon) {
    std::vector<std::string> seeds;
    for (int32_t k = 1; k <= DungeonSeeds; k++) seeds.push_back(std::to_string(k));
    // Choices count from 0 but seeds from 1 and sides from 2: seed 7 is choice 6, and three sides
    // are choice 1. Changed adds the same offsets back.
    g.menu.AddSetting(RowSeed, "Seed", seeds, g.seed - 1);
    g.menu.AddSetting(RowDungeonSides, "Sides", SideCounts, g.dungeonSides - 2);
  } else {
    g.menu.Add(RowText,
               std::to_string(chosen.SizeI) + " x " + std::to_string(chosen.SizeJ) + ", " +
                   std::to_string(chosen.Sides) + " sides",
               false);
  }
}

// The sides of the level chosen.
int32_t ChosenSides() {
  // Needs the list filled and g.level within it, which BuildLevelRows sees to; call that first.
  const TLevelChoice& l = g.levels[static_cast<size_t>(g.level)];
  return std::min(l.Dungeon ? g.dungeonSides : l.Sides, MaxPlayerKinds);
}

// The level specifier of the level chosen.
std::string ChosenLevel() {
  const TLevelChoice& l = g.levels[static_cast<size_t>(g.level)];
  return l.Dungeon ? DungeonName(static_cast<uint32_t>(g.seed), DungeonSize, ChosenSides()) : l.File;
}

void BuildSetup() {
  g.heading = "New game";
  BuildLevelRows();
  const int32_t sides = ChosenSides();
  // Only the sides this level has get a row. The kinds of the others stay in g.kinds and show
  // again when a level with more sides is chosen.
  for (int32_t k = 0; k < sides; k++)
    g.menu.AddSetting(RowSide1 + k, "Side " + std::to_string(k + 1), Kinds, KindChoice(g.kinds[k]));
  g.menu.AddSetting(RowRules, "Rules", RuleNames, g.rules);
  g.menu.Add(RowStart, "Start");
  g.menu.Add(RowBack, "Back");
}

void BuildHost() {
  g.heading = "Host game";
  g.menu.AddField(RowNetPort, "Port", g.port, 5, true);
  // Must come before the ChosenSides calls below, as it fills the level list and puts g.level in
  // range.
  BuildLevelRows();
  std::vector<std::string> sides;
  for (int32_t k = 1; k <= ChosenSides(); k++) sides.push_back("Side " + std::to_string(k));
  // A side chosen on a larger level may not exist on this one: with side 4 chosen (index 3) and a
  // level of two sides, the index becomes 1, side 2.
  g.hostSide = std::clamp(g.hostSide, 0, ChosenSides() - 1);
  g.menu.AddSetting(RowNetSide, "You play", sides, g.hostSide);
  g.menu.AddSetting(RowRules, "Rules", RuleNames, g.rules);
  g.menu.Add(RowNetStart, "Start");
  g.menu.Add(RowBack, "Back");
}

void BuildJoin() {
  g.heading = "Join game";
  g.menu.Add(RowText, "The host's address, HOST:PORT:", false);
  g.menu.AddField(RowNetAddress, "Host", g.address, 40, false);
  g.menu.Add(RowNetConnect, "Connect");
  g.menu.Add(RowBack, "Back");
}

int32_t FrameCapIndex(int32_t fps) {
  for (size_t k = 0; k < FrameCaps.size(); k++)
    if (FrameCaps[k] == fps) return static_cast<int32_t>(k);
  // A cap that is not on the list, such as 75 from the settings file, shows as "Off". g.settings
  // keeps the 75 until the player changes this row.
  return 0;
}

void BuildOptions() {
  g.heading = "Options";
  // The settings file allows scales up to 16 but the row offers four, so a scale of 8 shows as "4"
  // and stays 8 unless the row is changed. In the same way a volume of 55 shows as "50" below.
  g.menu.AddSetting(RowScale, "Window scale", ScaleNames, std::clamp(g.settings.Scale, 1, 4) - 1);
  g.menu.AddSetting(RowFullScreen, "Full screen", OnOff, g.settings.FullScreen ? 1 : 0);
  g.menu.AddSetting(RowFrameCap, "Frame cap", FrameCapNames, FrameCapIndex(g.settings.Fps));
  g.menu.AddSetting(RowVolume, "Volume", VolumeNames, std::clamp(g.settings.Volume, 0, 100) / 10);
  g.menu.AddSetting(RowBackgroundMute, "Mute in background", OnOff, g.settings.BackgroundMute ? 1 : 0);
  g.menu.Add(RowText, "(all but the volume: at the next start)", false);
  g.menu.Add(RowBack, "Back");
}

void BuildControls() {
  g.heading = "Controls";
  g.menu.Add(RowBack, "Back");
}

std::string SlotLine(int32_t k) {
  const slots::TSlotInfo& s = g.slot[k];
  const std::string n = std::to_string(k + 1) + "  ";
  switch (s.State) {
    case slots::TSlotInfo::TState::Empty:
      return n + "empty";
    case slots::TSlotInfo::TState::Damaged:
      return n + "damaged";
    case slots::TSlotInfo::TState::Ok:
      break;
  }
  // Directory and extension are dropped and the name is cut to 12 characters to keep the row
  // short. For slot 3, "castle.map" on turn 7 gives "3  castle, turn 7".
  const std::string level = std::filesystem::path(s.Level).stem().string();
  return n + level.substr(0, 12) + ", turn " + std::to_string(s.Turn);
}

void BuildSlots() {
  g.heading = g.saving ? "Save game" : "Load game";
  // The loop below creates new surfaces in these same pointers, so the old ones have to go first
  // or they would be lost.
  ReleaseThumbs();
  for (int32_t k = 0; k < slots::Count; k++) {
    // Reads both files of the slot and checks the CRC, so the rows show what is on disk at this
    // moment. That is also how a slot just saved gets its new line.
    g.slot[k] = slots::ReadSlot(k + 1);
    const slots::TSlotInfo& s = g.slot[k];
    const bool loadable = s.State == slots::TSlotInfo::TState::Ok;
    // Any slot can be saved over, empty and damaged ones included, but only one that passed its
    // checks can be loaded.
    g.menu.Add(RowSlot1 + k, SlotLine(k), g.saving || loadable);
    g.detail[k][0] = loadable                                       ? s.Side + " on turn"
                     : s.State == slots::TSlotInfo::TState::Damaged ? s.Why
                                                                    : "";
    g.detail[k][1] = loadable ? s.Date : "";
    g.detail[k][2] = !loadable ? "" : s.Rules == TRuleSet::Tactics ? "Tactics rules" : "Free fireballs";
    if (!loadable || s.Thumb.size() != static_cast<size_t>(slots::ThumbW * slots::ThumbH)) continue;
    g.video->CreateSurface(&g.thumb[k], slots::ThumbW, slots::ThumbH);
    // Copies the picture as one block, which takes the surface's rows to be exactly ThumbW pixels
    // with no padding between them.
    std::copy(s.Thumb.begin(), s.Thumb.end(), g.thumb[k]->data);
  }
  g.menu.Add(RowBack, "Back");
}

void Build(TScreen screen) {
  g.shown = screen;
  g.menu.Clear();
  // These are the common positions, set on every build because the menu object is reused; the
  // screens that differ override them below.
  g.menu.Left = -1;
  g.menu.Top = 196;
  if (screen != TScreen::Slots) ReleaseThumbs();
  switch (screen) {
    case TScreen::Title:
      BuildTitle();
      break;
    case TScreen::Pause:
      BuildPause();
      g.menu.Top = 160;
      break;
    case TScreen::Setup:
      BuildSetup();
      break;
    case TScreen::Options:
      BuildOptions();
      break;
    case TScreen::Controls:
      BuildControls();
      // Places Back under the drawn list: 14 controls from y = 60 in steps of 26 put the last at
      // 398. A fifteenth would land at 424, on top of this row.
      g.menu.Top = 426;
      break;
    case TScreen::Slots:
      BuildSlots();
      g.menu.Left = 60;
      g.menu.Top = 150;
      break;
    case TScreen::Host:
      BuildHost();
      break;
    case TScreen::Join:
      BuildJoin();
      break;
    case TScreen::Match:
    case TScreen::MatchOver:
      break;
  }
}

std::string Today() {
  const std::time_t t = std::time(nullptr);
  std::tm local{};
  char buf[32] = "";
  // If the local time cannot be had, buf keeps its empty string and the slot is saved without a
  // date.
  if (localtime_r(&t, &local)) std::strftime(buf, sizeof buf, "%Y-%m-%d %H:%M", &local);
  return buf;
}

void SaveTo(int32_t slot, uint32_t now) {
  slots::TSlotInfo info;
  // Map and Battle are used without a test, so a match must be running. The Save row exists only
  // on the pause menu.
  info.Level = Map->FileName;
  info.Turn = Battle->Turns;
  const int32_t p = Battle->ActivePlayer;
  // The active player can be out of range or have no object; the side's name is then left empty.
  info.Side = p >= 0 && p < Battle->Players && Battle->Player[p] ? Battle->Player[p]->Name : "";
  info.Date = Today();
  info.Rules = Battle->Rules.Set;
  // Computer strengths are folded into plain Computer, the only one a slot description can hold,
  // so an easy or hard opponent is recorded at normal strength.
  for (int32_t k = 0; k < Battle->Players && k < MaxPlayerKinds; k++)
    info.Kinds.push_back(Battle->Player[k] && !Battle->Player[k]->IsHuman() ? PlayerKind::Computer
                                                                            : PlayerKind::Human);
  // The picture comes from the backdrop, the match as it was when the pause menu opened, because
  // the frame on screen now shows the menu.
  if (g.backdrop) info.Thumb = slots::Thumbnail(g.backdrop->data, g.backdrop->kx);
  std::string why;
  const bool saved = slots::SaveSlot(slot, now, info, &why);
  audio::PlayUiSound(saved ? audio::UiSound::Save : audio::UiSound::Refused);
  if (saved)
    Report("Game saved to slot " + std::to_string(slot) + ".");
  else
    Report("Cannot save to slot " + std::to_string(slot) + ": " + why + ".");
}

// Starts the slot's level with its sides, then puts the saved game in.
bool LoadFrom(int32_t slot, uint32_t now) {
  // Reads the slot again instead of using g.slot, so files changed since the rows were built are
  // judged as they are now. On every failure below g.status gets the reason and false keeps the
  // caller on the slot screen.
  const slots::TSlotInfo s = slots::ReadSlot(slot);
  if (s.State != slots::TSlotInfo::TState::Ok) {
    audio::PlayUiSound(audio::UiSound::Refused);
    Report("Slot " + std::to_string(slot) + " cannot be loaded.");
    return false;
  }
  // Kinds and rules are set before GameStartNewOn, so that the level starts with the slot's own;
  // LoadGame comes last because it puts the saved game into that started match.
  SetPlayerKinds(s.Kinds.data(), static_cast<int32_t>(s.Kinds.size()));
  SetFeedback(true);
  SetComputerPace(TComputerPace::Watch);
  SetRules(s.Rules);
  if (!GameStartNewOn(s.Level)) {
    audio::PlayUiSound(audio::UiSound::Refused);
    Report("Cannot load slot " + std::to_string(slot) + ": its level " + s.Level + " cannot be played.");
    return false;
  }
  std::string why;
  if (!save::LoadGame(slots::GameFile(slot), now, &why)) {
    audio::PlayUiSound(audio::UiSound::Refused);
    Report("Cannot load slot " + std::to_string(slot) + ": " + why + ".");
    return false;
  }
  audio::PlayUiSound(audio::UiSound::Load);
  Report("Game loaded from slot " + std::to_string(slot) + ".");
  return true;
}

void StartSetupGame() {
  const std::string levelName = ChosenLevel();
  SetPlayerKinds(g.kinds, ChosenSides());
  // A game set up here shows its feedback and lets the computer's turn be watched.
  SetFeedback(true);
  SetComputerPace(TComputerPace::Watch);
  SetRules(g.rules == 0 ? TRuleSet::Tactics : TRuleSet::Free);
  const TMapLoadResult started = GameStartNewOn(levelName);
  // Only the first line of the reason fits the status line; when it has no newline, find gives
  // npos and substr keeps it all.
  if (!started)
    Report("The level " + levelName +
           " cannot be played: " + started.Reason.substr(0, started.Reason.find('\n')));
}

void NetworkWait(TScreens& screens);

// Start on the host screen: a new match that waits for the guest on the
// port; the host's side and the guest's (the first other) human, the rest
// computers.
void StartHosting(TScreens& screens) {
  // An empty field becomes 0, which the range check below refuses, since stoi would throw on an
  // empty string.
  const int32_t port = g.port.empty() ? 0 : std::stoi(g.port);  // at most five digits
  if (port < 1 || port > 65535) return Report("The port is a number from 1 to 65535.");
  const int32_t sides = ChosenSides();
  // The guest gets the lowest side that is not the host's. If the host plays side 3 of 3 (index
  // 2), the guest has side 1 and side 2 goes to the computer.
  const int32_t guest = g.hostSide == 0 ? 1 : 0;
  PlayerKind kinds[MaxPlayerKinds] = {};
  for (int32_t k = 0; k < sides; k++)
    kinds[k] = k == g.hostSide || k == guest ? PlayerKind::Human : PlayerKind::Computer;
  SetPlayerKinds(kinds, sides);
  SetFeedback(true);
  SetRules(g.rules == 0 ? TRuleSet::Tactics : TRuleSet::Free);
  net::TNetOptions o;
  o.Mode = net::TNetMode::Host;
  o.Port = static_cast<uint16_t>(port);
  o.Side = g.hostSide;
  std::string why;
  if (!GameStartNetwork(o, ChosenLevel(), &why)) return Report("Cannot host: " + why + ".");
  // Has to be set before the call below, because NetworkWait looks at g.wait to tell hosting from
  // joining.
  g.wait = TState::TWait::Guest;
  NetworkWait(screens);  // headless the guest is there now
  // NetworkWait sets g.wait to None on success and on failure alike, so this message appears only
  // while the guest is still awaited and never covers a failure's reason.
  if (g.wait == TState::TWait::Guest) Report("Waiting for a player on port " + g.port + ".");
}

// Connect on the join screen: headless the welcome is awaited at once,
// else a frame at a time (NetworkWait).
void StartJoining(TScreens& screens) {
  net::TNetOptions o;
  o.Mode = net::TNetMode::Join;
  std::string why;
  if (!net::ParseEndpoint(g.address, true, &o.Address, &o.Port, &why))
    return Report("Not an address to join: " + why + ".");
  // On this path GameStartNetwork does the whole join in one call and the match is resumed at
  // once, so g.wait stays None.
  if (NetworkWaitsWithoutLimit()) {
    if (!GameStartNetwork(o, "", &why)) return Report("Cannot join " + g.address + ": " + why + ".");
    SetFeedback(true);
    return screens.Resume();
  }
  SetNetOptions(o);
  if (!BeginNetworkJoin(&why)) {
    // The options were already set and the join begun, so the network state is cleared before the
    // player can try again.
    GameEndNetwork();
    return Report("Cannot join " + g.address + ": " + why + ".");
  }
  g.wait = TState::TWait::Welcome;
  Report("Connected to " + g.address + ": waiting for the host's game.");
}

// A frame of the host's or the guest's wait: the match once the other is there.
void NetworkWait(TScreens& screens) {
  // Expects g.wait to be Guest or Welcome. Both progress calls answer 0 for still waiting, a
  // negative number for failure and a positive one for ready; g.wait is cleared as soon as the
  // answer is not 0, so the next frame does not poll again.
  std::string why;
  if (g.wait == TState::TWait::Guest) {
    uint16_t port = 0;
    const int32_t r = NetworkHostProgress(&port, &why);
    if (r == 0) return;
    g.wait = TState::TWait::None;
    if (r < 0) return Report("Hosting stopped: " + why + ".");
    g.status.clear();
    return screens.Resume();
  }
  const int32_t r = NetworkJoinProgress(&why);
  if (r == 0) return;
  g.wait = TState::TWait::None;
  net::TNetOptions o;
  o.Mode = net::TNetMode::Join;
  std::string ignored;
  // This address was already parsed when the join began, and typing is blocked during the wait, so
  // it gives the same result and its error text can be ignored.
  net::ParseEndpoint(g.address, true, &o.Address, &o.Port, &ignored);
  // The game is started only when the welcome has arrived; if either step fails, why holds the
  // reason and the connection is ended.
  if (r < 0 || !GameStartNetwork(o, "", &why)) {
    GameEndNetwork();
    return Report("Cannot join " + g.address + ": " + why + ".");
  }
  SetFeedback(true);
  g.status.clear();
  screens.Resume();
}

// Escape while the host or guest waits: the game over the network is given up.
void CancelWait() {
  g.wait = TState::TWait::None;
  GameEndNetwork();
  PrintMsg("Network game cancelled.\n");
}

void Changed(int32_t id) {
  // Points at a row inside g.menu, so its value must be copied out before anything clears the
  // menu, as the level branch below does.
  const TMenuRow* r = g.menu.Find(id);
  if (!r) return;
  if (id == RowLevel || id == RowDungeonSides) {
    if (id == RowLevel) g.level = r->Choice;
    if (id == RowDungeonSides) g.dungeonSides = r->Choice + 2;
    // Another level can bring other rows: a dungeon has Seed and Sides where a map has one line of
    // text. The choice is therefore remembered by id, not by position, and restored after the
    // rebuild.
    const int32_t selected = g.menu.SelectedId();
    g.menu.Clear();
    if (g.shown == TScreen::Host)
      BuildHost();
    else
      BuildSetup();
    g.menu.Select(selected);
  } else if (id >= RowSide1 && id < RowSide1 + MaxPlayerKinds) {
    // The side rows have consecutive ids, so the distance from RowSide1 is the side's index.
    g.kinds[id - RowSide1] = KindChoices[std::clamp(r->Choice, 0, int32_t(std::size(KindChoices)) - 1)];
  } else if (id == RowSeed) {
    g.seed = r->Choice + 1;
  } else if (id == RowRules) {
    g.rules = r->Choice;
  } else if (id == RowNetSide) {
    g.hostSide = r->Choice;
  } else if (id == RowNetPort) {
    g.port = r->Value;
  } else if (id == RowNetAddress) {
    g.address = r->Value;
  } else if (id == RowScale || id == RowFullScreen || id == RowFrameCap || id == RowVolume ||
             id == RowBackgroundMute) {
    if (id == RowScale) g.settings.Scale = r->Choice + 1;
    if (id == RowFullScreen) g.settings.FullScreen = r->Choice != 0;
    if (id == RowFrameCap) g.settings.Fps = FrameCaps[static_cast<size_t>(r->Choice)];
    if (id == RowBackgroundMute) g.settings.BackgroundMute = r->Choice != 0;
    if (id == RowVolume) {
      g.settings.Volume = r->Choice * 10;
      audio::SetVolume(g.settings.Volume);  // heard at once
    }
    std::string why;
    // The whole set is written at every change, so there is no separate step to confirm it. A
    // failed write is only reported; g.settings keeps the new value.
    if (!settings::Write(settings::FileName, g.settings, &why))
      Report("Cannot keep the settings: " + why + ".");
  }
}

void Activated(TScreens& screens, int32_t id, uint32_t now) {
  switch (id) {
    case RowNewGame:
      Show(screens, TScreen::Setup);
      break;
    case RowLoadGame:
    case RowSaveGame:
      // Must be set before Show, because BuildSlots takes the heading and the rows it enables from
      // it.
      g.saving = id == RowSaveGame;
      g.status.clear();
      Show(screens, TScreen::Slots);
      break;
    case RowOptions:
      Show(screens, TScreen::Options);
      break;
    case RowControls:
      Show(screens, TScreen::Controls);
      break;
    case RowQuit:
      GameRequestQuit();
      break;
    case RowResume:
      screens.Resume();
      break;
    case RowQuitToTitle:
      GameEndNetwork();  // the other machine is told; the game over the network ends here
      Show(screens, TScreen::Title);
      break;
    case RowHostGame:
      Show(screens, TScreen::Host);
      break;
    case RowJoinGame:
      Show(screens, TScreen::Join);
      break;
    case RowNetStart:
      StartHosting(screens);
      break;
    // Enter in the address field does the same as the Connect row.
    case RowNetAddress:
    case RowNetConnect:
      StartJoining(screens);
      break;
    case RowStart:
      StartSetupGame();
      screens.Resume();
      break;
    case RowBack:
      // Base is the screen underneath: options opened from the pause menu go back to it, those
      // opened from the title go back to the title.
      Show(screens, screens.Base());
      break;
    default:
      if (id >= RowSlot1 && id < RowSlot1 + slots::Count) {
        const int32_t slot = id - RowSlot1 + 1;
        if (g.saving) {
          SaveTo(slot, now);
          const std::string status = g.status;
          Show(screens, TScreen::Slots);  // the slot's new line and picture
          g.status = status;
          // Show has rebuilt the rows, so the slot just saved is chosen again by its id.
          g.menu.Select(id);
        } else if (LoadFrom(slot, now)) {
          screens.Resume();
        }
      }
  }
}

// What a player hears of an input to the menu: a choice when a row is done,
// a setting changed or the menu left (a slot's save or load has its own
// sound), a move when the choice went to another row. `before` is the chosen
// row before the input, e the menu's answer to it.
void Hear(const TScreens& screens, int32_t before, TMenuEvent e) {
  // Handle must run after this function: the tests need the screen and the choice as the input
  // left them, before Show or Select changes either. Activated slot rows are left out because
  // SaveTo and LoadFrom play their own sounds.
  const bool slot = e.Id >= RowSlot1 && e.Id < RowSlot1 + slots::Count;
  const bool choice = (e.Kind == TMenuEventKind::Activated && !slot) || e.Kind == TMenuEventKind::Changed ||
                      (e.Kind == TMenuEventKind::Back && screens.Current() != TScreen::Title);
  // Escape on the title moves the choice to Quit (Handle does it).
  const bool titleBack = e.Kind == TMenuEventKind::Back && screens.Current() == TScreen::Title;
  if (choice)
    audio::PlayUiSound(audio::UiSound::MenuChoice);
  else if (titleBack ? g.menu.SelectedId() != RowQuit
                     : e.Kind == TMenuEventKind::None && g.menu.Selected() != before)
    audio::PlayUiSound(audio::UiSound::MenuMove);
}

void Handle(TScreens& screens, TMenuEvent e, uint32_t now) {
  if (e.Kind == TMenuEventKind::Changed) Changed(e.Id);
  if (e.Kind == TMenuEventKind::Activated) Activated(screens, e.Id, now);
  if (e.Kind == TMenuEventKind::Back) {
    // The wait is given up first, while its screen is still current; the same Escape then goes on
    // to leave that screen.
    if (g.wait != TState::TWait::None) CancelWait();
    if (screens.Current() == TScreen::Pause)
      screens.Resume();
    else if (screens.Current() != TScreen::Title)
      Show(screens, screens.Base());
    else
      g.menu.Select(RowQuit);
  }
}

void DrawControls() {
  int32_t y = 60;
  for (const TControl& c : Controls()) {
    g.text->Draw(40, y, c.Keys, true);
    g.text->Draw(256, y, c.Action, false);
    y += 26;
  }
}

void DrawSlotDetail() {
  const int32_t k = g.menu.SelectedId() - RowSlot1;
  // With Back chosen the difference falls outside the slots, and no details are drawn.
  if (k < 0 || k >= slots::Count) return;
  if (g.thumb[k])
    g.video->PutSprite(nullptr, ThumbX, ThumbY, slots::ThumbW, slots::ThumbH, g.thumb[k], nullptr, 0);
  g.text->Draw(ThumbX - 60, ThumbY + slots::ThumbH + 10, g.detail[k][0], false);
  g.text->Draw(ThumbX - 60, ThumbY + slots::ThumbH + 34, g.detail[k][1], false);
  g.text->Draw(ThumbX - 60, ThumbY + slots::ThumbH + 58, g.detail[k][2], false);
}

}  // namespace

const std::vector<TOptionReach>& OptionsReached() {
  // Pairs a command-line option with the screen and row where a player can set the same thing.
  // "--players" names the first side's row, which stands for all the sides.
  static const std::vector<TOptionReach> reach = {
      {"--level", TScreen::Setup, RowLevel},
      {"--players", TScreen::Setup, RowSide1},
      {"--load", TScreen::Title, RowLoadGame},
      {"--scale", TScreen::Options, RowScale},
      {"--window", TScreen::Options, RowFullScreen},
      {"--fps", TScreen::Options, RowFrameCap},
      {"--rules", TScreen::Setup, RowRules},
      {"--volume", TScreen::Options, RowVolume},
      {"--background-mute", TScreen::Options, RowBackgroundMute},
  };
  return reach;
}

const std::vector<TControl>& Controls() {
  // DrawControls shows these in this order, keys at x = 40 and action at x = 256, so long texts
  // would run into each other. The row count also decides where Back may stand.
  static const std::vector<TControl> list = {
      {"Left click", "select, walk, throw"},
      {"Right click", "turn; at a door: open"},
      {"Arrows, edge", "scroll the map"},
      {"Enter", "end the turn"},
      {"Tab", "select the next unit"},
      {"Status click", "see-through walls"},
      {"F1", "this list"},
      {"F5, F9", "quick save, quick load"},
      {"F10, MENU", "pause menu"},
      {"Escape", "pause menu (or quit)"},
      {"Alt+Enter", "window, full screen"},
      {"F12", "screenshot"},
      {"Space", "the computer's turn: end"},
      {"Arrows, Enter", "menus; Escape: back"},
  };
  return list;
}

std::vector<TLevelChoice> ListLevels() {
  std::vector<TLevelChoice> out;
  auto add = [&](const TLevelInfo& info) {
    const std::string stem = std::filesystem::path(info.File).stem().string();
    // A map without a name is listed by its file name without the extension. Sides are held
    // between 2 and MaxPlayerKinds, the size of the array that stores who plays them.
    out.push_back({info.File, (info.Name.empty() ? stem : info.Name).substr(0, 24), info.SizeI, info.SizeJ,
                   std::clamp(info.Sides, 2, MaxPlayerKinds)});
  };
  for (const TLevelInfo& info : ShippedLevels(".")) add(info);
  // Map files of the player's own beside the shipped ones, in name order.
  std::vector<std::string> others;
  // With an error code, a directory that cannot be opened gives an empty loop instead of an
  // exception, and the shipped levels are still listed.
  std::error_code ec;
  for (const auto& e : std::filesystem::directory_iterator(".", ec)) {
    const std::string name = e.path().filename().string();
    const auto& shipped = ShippedLevelFiles();
    // Shipped files were added above, so they are passed over here to keep them from being listed
    // twice.
    if (e.path().extension() == ".map" && e.is_regular_file(ec) &&
        std::find(shipped.begin(), shipped.end(), name) == shipped.end())
      others.push_back(name);
  }
  // A directory is read in no particular order; sorting keeps the rows the same from one listing
  // to the next.
  std::sort(others.begin(), others.end());
  for (const std::string& f : others) {
    TLevelInfo info{};
    if (ReadLevelInfo(f, &info)) add(info);
  }
  // Always added, so the list is never empty. The 2 only fills the field: for the dungeon
  // ChosenSides uses g.dungeonSides.
  out.push_back({"dungeon", "Random dungeon", DungeonSize, DungeonSize, 2, true});
  return out;
}

void Open(TVideo* video, TResourceManager* rm, const settings::TSettings& current) {
  // These two come first because Take and the surface calls depend on them. The surface pointers
  // are overwritten below, so an earlier Open must have been closed.
  g.video = video;
  g.rm = rm;
  g.text = std::make_unique<TMenuText>(video, rm);
  g.title = Take("Title Screen");
  g.plaque = Take("Menu Plaque");
  g.small = Take("Menu Plaque Small");
  g.button = Take("Menu Button");
  video->CreateSurface(&g.backdrop, video->XRes, video->YRes);
  // Black until TakeBackdrop copies a match into it.
  std::fill(g.backdrop->data, g.backdrop->data + video->XRes * video->YRes, 0u);
  // A copy: the options screen changes this one and writes it to disk, while the caller's stays as
  // it was.
  g.settings = current;
  g.levels.clear();
  // The set-up as a new program shows it.
  g.level = 0;
  g.kinds[0] = PlayerKind::Human;
  for (int32_t k = 1; k < MaxPlayerKinds; k++) g.kinds[k] = PlayerKind::Computer;
  g.rules = 0;
  g.seed = 1;
  g.dungeonSides = 2;
  g.wait = TState::TWait::None;
  g.hostSide = 0;
}

void Close() {
  // A null g.video means the menus are not open, which makes a second Close harmless and Frame do
  // nothing. It is cleared only after the surfaces, because Release needs it.
  if (!g.video) return;
  ReleaseThumbs();
  for (MYSURFACE** s : {&g.title, &g.plaque, &g.small, &g.button, &g.backdrop}) Release(*s);
  g.text.reset();
  g.menu.Clear();
  g.video = nullptr;
  g.rm = nullptr;
}

void Show(TScreens& screens, TScreen screen) {
  // Tested before screens.Show changes the answer. Only coming from the match asks for a new
  // picture; going back to Pause from Options, for instance, keeps the old one, since the screen
  // then shows a menu.
  if (screen == TScreen::Pause && screens.Current() != TScreen::Pause && !screens.InMenu())
    g.needBackdrop = true;
  if (screen == TScreen::Title || screen == TScreen::Setup || screen == TScreen::Host) g.levels.clear();
  screens.Show(screen);
  // The slot screen keeps its status line so that the result of a save survives the rebuild that
  // follows it.
  if (screen != TScreen::Slots) g.status.clear();
  Build(screen);
  // Where the pointer rests chooses nothing: only coming onto a row or a press does.
  if (Mouse) g.lastRow = g.menu.RowAt(Mouse->State.X, Mouse->State.Y);
}

void Key(TScreens& screens, TMenuKey key, uint32_t now) {
  // While the host or guest waits, only Escape (give up) is heard.
  if (g.wait != TState::TWait::None && key != TMenuKey::Escape) return;
  // Read before OnKey, which may move the choice; Hear compares the two to decide on the move
  // sound.
  const int32_t before = g.menu.Selected();
  const TMenuEvent e = g.menu.OnKey(key);
  Hear(screens, before, e);
  Handle(screens, e, now);
}

void Type(char c) {
  // Besides keeping the menu still, this fixes the address during a wait, which NetworkWait counts
  // on when it parses it again.
  if (g.wait != TState::TWait::None) return;
  const TMenuEvent e = g.menu.OnChar(c);
  if (e.Kind == TMenuEventKind::Changed) Changed(e.Id);
}

void Frame(TScreens& screens, uint32_t now) {
  if (!g.video) return;
  // The mouse as the last frame read it.
  const int32_t x = Mouse->State.X, y = Mouse->State.Y;
  const bool pressed = Mouse->State.button[0] == mbPressed;
  const int32_t row = g.menu.RowAt(x, y);
  const bool entered = row != g.lastRow;
  // Updated even during a wait, so a pointer resting on a row when the wait ends does not count as
  // having just come onto it.
  g.lastRow = row;
  if (g.wait != TState::TWait::None) {
    NetworkWait(screens);
  } else if (pressed || entered) {
    const int32_t before = g.menu.Selected();
    const TMenuEvent e = g.menu.OnMouse(x, y, pressed);
    Hear(screens, before, e);
    Handle(screens, e, now);
  }
  if (!screens.InMenu()) return;  // the menu was left: the match draws this frame's picture next time

  Mouse->SetAlphaCursor(g.rm, "Cursor", "Cursor Mask", 1, 0);
  const bool overMatch = screens.Base() == TScreen::Pause;
  const MYSURFACE* back = overMatch ? g.backdrop : g.title;
  if (back) g.video->PutSprite(nullptr, 0, 0, back->kx, back->ky, back, nullptr, 0);
  // Read after the input was handled, which may have changed the screen, so the picture below
  // belongs to the new one.
  const TScreen current = screens.Current();
  // Over a match every screen but Pause gets the big plaque and Pause its small one. Over the
  // title picture only the controls and the slots need a plaque; the other screens draw straight
  // onto it.
  const bool big =
      current == TScreen::Controls || current == TScreen::Slots || (overMatch && current != TScreen::Pause);
  const MYSURFACE* plaque = big ? g.plaque : current == TScreen::Pause ? g.small : nullptr;
  const int32_t px = big ? PlaqueX : SmallPlaqueX, py = big ? PlaqueY : SmallPlaqueY;
  if (plaque) g.video->PutSprite(nullptr, px, py, plaque->kx, plaque->ky, plaque, nullptr, 0);
  // On a plaque the heading sits 10 below its top edge, at y = 30 or 125; without one it goes to
  // 170, above rows that start at 196.
  if (!g.heading.empty()) g.text->DrawCentred(320, plaque ? py + 10 : 170, g.heading, true);
  if (screens.Current() == TScreen::Controls) DrawControls();
  if (screens.Current() == TScreen::Slots) DrawSlotDetail();
  g.menu.Draw(*g.text);
  if (!g.status.empty()) g.text->DrawCentred(320, 424, g.status, false);
}

bool NeedsBackdrop() { return g.needBackdrop; }

void TakeBackdrop(const MYSURFACE* back) {
  // Lowered even when the picture is refused below, so the request is made once; a picture of
  // another size leaves the earlier backdrop in place.
  g.needBackdrop = false;
  if (!g.backdrop || !back || back->kx != g.backdrop->kx || back->ky != g.backdrop->ky) return;
  std::copy(back->data, back->data + back->kx * back->ky, g.backdrop->data);
}

void DrawMenuButton() {
  // Without its picture the button is neither drawn nor pressed.
  if (!g.button) return;
  g.video->PutSprite(nullptr, ButtonX, ButtonY, ButtonW, ButtonH, g.button, nullptr, 0);
  const int32_t x = Mouse->State.X, y = Mouse->State.Y;
  // The right and bottom edges are excluded: x runs from 446 to 489 and y from 448 to 465, exactly
  // the area drawn.
  if (Mouse->State.button[0] == mbPressed && x >= ButtonX && x < ButtonX + ButtonW && y >= ButtonY &&
      y < ButtonY + ButtonH)
    g.buttonPressed = true;
}

bool MenuButtonPressed() {
  // Reading clears the flag, so a press is reported once however often this is asked.
  const bool p = g.buttonPressed;
  g.buttonPressed = false;
  return p;
}

// This is the live menu, not a copy: its rows change with the next Show or rebuild.
const TMenu& CurrentMenu() { return g.menu; }

const std::string& Status() { return g.status; }

}  // namespace menus
