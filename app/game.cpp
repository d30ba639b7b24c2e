#include "app/game.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>
#include <new>
#include <string>

#include "app/banner.h"
#include "app/frame_rate.h"
#include "app/globals.h"
#include "app/input_dispatch.h"
#include "app/screens.h"
#include "app/screenshot.h"
#include "app/settings.h"
#include "app/title.h"
#include "base/diag.h"
#include "battle/battle.h"
#include "battle/level_choice.h"
#include "gui/statuswindow.h"
#include "gui/widgets.h"
#include "input/mouse.h"
#include "map/map.h"
#include "net/session.h"
#include "platform/platform.h"
#include "resource/resource.h"
#include "save/save.h"
#include "units/hm.h"
#include "video/video.h"
#include "view/feedback.h"
#include "view/mapwindow.h"

namespace {

constexpr int32_t MapWindowX = 10, MapWindowY = 10, MapWindowW = 480, MapWindowH = 320;

// Frame-rate statistics and keyboard state of the loop.
struct LoopState {
  int32_t termin = 0;
  platform::Message msg;
  uint8_t keys[256] = {};
  uint8_t keysold[256] = {};
  int32_t TotalFrames = 0;
  FrameRateMeter rate;
  bool newGame = false;     // Enter after a win: a new game before the next pass
  int32_t followSlot = -1;  // watch pace: the computer's unit that acted last
  bool lookAtTurn = false;  // a new match: its first turn is shown as a turn that begins
  TScreens screens;
  // Game time stands still while a menu shows: the platform clock less the
  // time spent in menus (0 in a game that never shows one).
  uint32_t menuMs = 0;
  uint32_t menuSince = 0;
  bool inMenu = false;
  bool escapeFromMenu = false;  // Escape was down when the last menu closed
};

LoopState g_loop;
PlayerKind g_kinds[MaxPlayerKinds] = {PlayerKind::Human, PlayerKind::Human, PlayerKind::Human,
                                      PlayerKind::Human};
int32_t g_kindsGiven = 0;                       // --players: the sides whose kinds were given
int32_t g_startFailure = 1;                     // the exit code of a failed start-up
std::string g_startSave;                        // --load: the saved game to start from; empty for a new game
std::string g_levelFile = DefaultLevelFile;     // --level
std::unique_ptr<TMatch> g_match;                // the match played; Map and Battle reach it
bool g_feedback = false;                        // --hud
TFeedback g_hud;                                // what the feedback shows
TRuleSet g_rules = TRuleSet::Free;              // --rules
TComputerPace g_pace = TComputerPace::Instant;  // --computer-pace
uint32_t g_seed = 0;                            // --seed
bool g_aiLog = false;                           // --ai-log
audio::TSoundSettings g_sound;                  // SetSoundSettings
bool g_soundFailed = false;                     // the sound asked for could not be written
bool g_startAtTitle = false;                    // the program opens on the title screen
settings::TSettings g_settings;                 // what the options screen starts from

bool Down(const uint8_t* keys, uint8_t vk) { return (keys[vk] & platform::KeyDown) != 0; }

// The game's time: the platform clock less the time spent in menus; it
// stands still while one shows.
uint32_t GameNow() { return (g_loop.inMenu ? g_loop.menuSince : platform::GetTickCount()) - g_loop.menuMs; }

// Counts the time a menu shows out of the game's time, once per pass.
void FollowMenuTime() {
  const bool inMenu = g_loop.screens.InMenu();
  if (inMenu == g_loop.inMenu) return;
  const uint32_t tick = platform::GetTickCount();
  if (inMenu) {
    g_loop.menuSince = tick;
  } else {
    g_loop.menuMs += tick - g_loop.menuSince;
    g_loop.escapeFromMenu = Down(g_loop.keys, platform::VK_ESCAPE);
  }
  g_loop.inMenu = inMenu;
}

net::TNetOptions g_netOptions;         // --host, --join, --watch, --replay-ticks
std::unique_ptr<net::TSession> g_net;  // the game over the network; null for a game at one machine

// The game time of the frame: the clock's, or on a guest the host's, which
// its match and view follow.
uint32_t FrameClock() { return GameNow() + (g_net ? g_net->ClockOffset() : 0); }

// A match on the level of specifier `levelName` with the sides of --players and
// the rules and pace of the command line, at game time `now`.
TMapLoadResult StartMatchOn(TMatch& match, const std::string& levelName, uint32_t now) {
  match.SetComputerOptions(g_seed, g_aiLog);
  const TMapLoadResult loaded = match.Start(ResolveLevel(levelName, RM), RM, g_kinds, g_kindsGiven, now);
  match.Battle().Rules.Set = g_rules;
  // Over the network a computer's turn is played within its tick on both machines.
  match.Battle().Pace = g_netOptions.Mode == net::TNetMode::Off ? g_pace : TComputerPace::Instant;
  return loaded;
}

// The level of --level with the sides of --players, at the frame's time; a
// level that cannot be played ends the program with the loader's report (a
// level source's errors with their lines and columns).
void StartMatch(TMatch& match) {
  const TMapLoadResult loaded = StartMatchOn(match, g_levelFile, FrameClock());
  if (!loaded) FailLoad(loaded);
}

// Nulls the caller's own pointer, taken by reference, so a second call deletes null, which does
// nothing.
template <class T>
void Release(T*& object, const char* logLine = nullptr) {
  delete object;
  object = nullptr;
  if (logLine) PrintMsg(logLine);
}

bool FreshPress(uint8_t vk) { return Down(g_loop.keys, vk) && !Down(g_loop.keysold, vk); }

// A refusal of the save or the load goes to the message log and to stderr.
void ReportFailure(const std::string& line) {
  PrintMsg((line + "\n").c_str());
  std::fprintf(stderr, "vorn: %s\n", OneLine(line).c_str());
}

// With the feedback on, the message line says it too.
void Tell(const char* line) {
  if (g_feedback && MW) g_hud.Say(line, MW->ViewClock(platform::GetTickCount()));
}

void SaveNow() {
  std::string why;
  const bool saved = save::SaveGame(save::SaveFileName, FrameClock(), &why);
  audio::PlayUiSound(saved ? audio::UiSound::Save : audio::UiSound::Refused);
  if (saved) {
    PrintMsg((std::string("Game saved to ") + save::SaveFileName + ".\n").c_str());
    Tell((std::string("Game saved to ") + save::SaveFileName + ".").c_str());
  } else {
    ReportFailure(std::string("Cannot save the game to ") + save::SaveFileName + ": " + why + ".");
    Tell("The game could not be saved.");
  }
}

bool LoadFindingLevel(const std::string& path, std::string* why);

void LoadNow() {
  std::string why;
  if (g_net) return ReportFailure("A game over the network cannot load a saved game; the game goes on.");
  const bool loaded = LoadFindingLevel(save::SaveFileName, &why);
  audio::PlayUiSound(loaded ? audio::UiSound::Load : audio::UiSound::Refused);
  if (loaded) {
    PrintMsg((std::string("Game loaded from ") + save::SaveFileName + ".\n").c_str());
    Tell((std::string("Game loaded from ") + save::SaveFileName + ".").c_str());
  } else {
    ReportFailure(std::string("Cannot load ") + save::SaveFileName + ": " + why + "; the game goes on.");
    Tell(("Cannot load: " + why + ".").c_str());
  }
}

void WriteBanner() {
  PrintMsg("*********************************\n");
  PrintMsg("*        Vorn test build        *\n");
  PrintMsg("*********************************\n");
  char line[80];
  std::snprintf(line, sizeof line, "Compiled at %s  %s.\n", __TIME__, __DATE__);
  PrintMsg(line);
}

// The frame around the map and status windows: panels, the logo, the two
// animated weapons and the end-turn button, owned here and deleted in this
// order when the application ends.
struct TFrameWidgets {
  std::unique_ptr<TStaticImage> LeftPanel, RightPanel, UpPanel, DownPanel, LogoPanel;
  std::unique_ptr<TAnimatedImage> LeftWeapon, RightWeapon;
  std::unique_ptr<TButton> DoneButton;

  explicit TFrameWidgets(TResourceManager* rm) {
    LeftPanel = std::make_unique<TStaticImage>(0, 0, 10, 480, rm, "LeftPanel");
    RightPanel = std::make_unique<TStaticImage>(630, 0, 10, 480, rm, "LeftPanel");
    UpPanel = std::make_unique<TStaticImage>(10, 0, 620, 10, rm, "UpPanel");
    DownPanel = std::make_unique<TStaticImage>(10, 470, 620, 10, rm, "UpPanel");
    LogoPanel = std::make_unique<TStaticImage>(100, 330, 300, 140, rm, "LogoPanel");
    LeftWeapon = std::make_unique<TAnimatedImage>(10, 330, 90, 140, rm, 15);
    RightWeapon = std::make_unique<TAnimatedImage>(400, 330, 90, 140, rm, 15);
    char name[32];
    for (int32_t f = 0; f < 15; f++) {
      std::snprintf(name, sizeof name, "Sword1_%02d", f);
      LeftWeapon->AddFrame(name);
      std::snprintf(name, sizeof name, "Shield1_%02d", f);
      RightWeapon->AddFrame(name);
    }
    RightWeapon->PingPong = 1;
    LeftWeapon->SetSpeed(100);
    RightWeapon->SetSpeed(100);
    DoneButton =
        std::make_unique<TButton>(310, 400, 55, 45, rm, "Button EndTurn normal", "Button EndTurn pressed");
  }
  ~TFrameWidgets() {
    for (auto* w : {&LeftPanel, &RightPanel, &UpPanel, &DownPanel, &LogoPanel}) w->reset();
    LeftWeapon.reset();
    RightWeapon.reset();
    DoneButton.reset();
  }
};
std::unique_ptr<TFrameWidgets> g_frame;

void CreatePanels() {
  PrintMsg("Creating Panels\n");
  g_frame = std::make_unique<TFrameWidgets>(RM);
  DoneButton = g_frame->DoneButton.get();
}

// --players may name no more sides than the level has.
bool PlayersFitTheLevel() {
  const int32_t sides = static_cast<int32_t>(Map->Level.sides.size());
  if (g_kindsGiven <= sides) return true;
  const std::string line = "--players names " + std::to_string(g_kindsGiven) + " sides, but the level " +
                           Map->FileName + " has " + std::to_string(sides);
  PrintMsg((line + ".\n").c_str());
  std::fprintf(stderr, "vorn: %s\n", line.c_str());
  g_startFailure = 2;
  return false;
}

void FillGUIList() {
  const TFrameWidgets& f = *g_frame;
  TGUIObject* list[] = {MW,
                        SW,
                        f.LeftPanel.get(),
                        f.RightPanel.get(),
                        f.UpPanel.get(),
                        f.DownPanel.get(),
                        f.LogoPanel.get(),
                        f.LeftWeapon.get(),
                        f.RightWeapon.get(),
                        f.DoneButton.get()};
  TotalGUIObjects = 0;
  for (TGUIObject* o : list) GUIObject[TotalGUIObjects++] = o;
}

// The keys of a menu: fresh presses move its choice; F12 still writes the screen.
void ReadMenuKeys() {
  const struct {
    uint8_t vk;
    TMenuKey key;
  } keys[] = {{platform::VK_UP, TMenuKey::Up},        {platform::VK_DOWN, TMenuKey::Down},
              {platform::VK_LEFT, TMenuKey::Left},    {platform::VK_RIGHT, TMenuKey::Right},
              {platform::VK_RETURN, TMenuKey::Enter}, {platform::VK_ESCAPE, TMenuKey::Escape}};
  for (const auto& k : keys)
    if (FreshPress(k.vk) && g_loop.screens.InMenu()) menus::Key(g_loop.screens, k.key, GameNow());
  // What the text fields take: letters, digits, '.', ':' and Backspace.
  for (int32_t n = 0; n < 36 && g_loop.screens.InMenu(); n++) {
    const uint8_t vk = static_cast<uint8_t>(n < 10 ? platform::VK_0 + n : platform::VK_A + n - 10);
    if (FreshPress(vk)) menus::Type(static_cast<char>(n < 10 ? '0' + n : 'a' + n - 10));
  }
  const struct {
    uint8_t vk;
    char c;
  } marks[] = {{platform::VK_PERIOD, '.'}, {platform::VK_SEMICOLON, ':'}, {platform::VK_BACK, '\b'}};
  for (const auto& m : marks)
    if (FreshPress(m.vk) && g_loop.screens.InMenu()) menus::Type(m.c);
  if (FreshPress(platform::VK_F10) && g_loop.screens.Current() == TScreen::Pause) g_loop.screens.Resume();
  if (FreshPress(platform::VK_F1) && g_loop.screens.InMenu()) menus::Show(g_loop.screens, TScreen::Controls);
  if (FreshPress(platform::VK_F12)) RequestNumberedScreenshot();
  std::memcpy(g_loop.keysold, g_loop.keys, sizeof g_loop.keys);
}

void ReadKeyboard() {
  // The screen follows what the last frame, a load or a new match left.
  g_loop.screens.FollowMatch(Battle && Battle->GameOver());
  if (!platform::GetKeyboardState(g_loop.keys)) return;
  if (platform::FrameLimitReached()) g_loop.termin = 1;
  if (g_loop.screens.InMenu()) return ReadMenuKeys();
  // Escape opens the pause menu in a match that came through the title; F10 and F1 in every match.
  const bool button = menus::MenuButtonPressed();  // collected in every pass, so none waits for later
  const bool pause = FreshPress(platform::VK_F10) ||
                     (g_loop.screens.ThroughTitle() && (FreshPress(platform::VK_ESCAPE) || button));
  if (pause || FreshPress(platform::VK_F1)) {
    menus::Show(g_loop.screens, TScreen::Pause);
    if (!pause) menus::Show(g_loop.screens, TScreen::Controls);
    std::memcpy(g_loop.keysold, g_loop.keys, sizeof g_loop.keys);
    return;
  }
  if (Down(g_loop.keys, platform::VK_UP)) ScrollY -= 1;
  if (Down(g_loop.keys, platform::VK_DOWN)) ScrollY += 1;
  if (Down(g_loop.keys, platform::VK_LEFT)) ScrollX -= 1;
  if (Down(g_loop.keys, platform::VK_RIGHT)) ScrollX += 1;
  // An Escape that closed a menu quits nothing until it is let go.
  if (!Down(g_loop.keys, platform::VK_ESCAPE)) g_loop.escapeFromMenu = false;
  if (Down(g_loop.keys, platform::VK_ESCAPE) && !g_loop.escapeFromMenu && !g_loop.screens.ThroughTitle())
    g_loop.termin = 1;
  if (FreshPress(platform::VK_RETURN)) {
    if (g_loop.screens.OnEnter() == TEnterAction::NewMatch)
      g_loop.newGame = !g_net;  // a game over the network ends with its match
    else
      DoneButton->Click();
  }
  if (FreshPress(platform::VK_TAB)) MW->SelectNextUnit(g_feedback && Down(g_loop.keys, platform::VK_SHIFT));
  if (FreshPress(platform::VK_SPACE) && !g_net) Battle->FinishComputerTurn();  // at the watch pace
  // Between two frames, before anything of the next one has run.
  if (FreshPress(platform::VK_F5)) SaveNow();
  if (FreshPress(platform::VK_F9)) LoadNow();
  if (FreshPress(platform::VK_F12)) {
    RequestNumberedScreenshot();
    audio::PlayUiSound(audio::UiSound::Screenshot);
  }
  if (FreshPress(platform::VK_M)) audio::ToggleMute();
  std::memcpy(g_loop.keysold, g_loop.keys, sizeof g_loop.keys);
}

// Watch pace: the view keeps the computer's acting unit in sight.
void FollowComputer() {
  if (!Battle->WatchingComputer()) return;
  for (const TEvent& e : g_match->Events())
    if (e.Kind == TEventKind::Ordered && e.Player == Battle->ActivePlayer) g_loop.followSlot = e.Unit;
  if (const THM* u = Map->GetHM(g_loop.followSlot)) MW->KeepInView(u->PosI, u->PosJ);
}

// With the feedback on, a human's turn begins with one of its units selected
// and in view (the selected one if it is the side's), so a player never
// starts a turn looking at an empty part of the level.
void LookAtHumanTurn() {
  bool begun = g_loop.lookAtTurn;
  g_loop.lookAtTurn = false;
  for (const TEvent& e : g_match->Events())
    if (e.Kind == TEventKind::TurnBegun) begun = true;
  if (!g_feedback || !begun || !Battle->HumanOnTurn() || Battle->GameOver()) return;
  const THM* s = MW->SelectedUnit();
  if (s && s->Player == Battle->ActivePlayer && s->Health > 0 && !s->IsDead())
    MW->CentreOn(s->PosI, s->PosJ);
  else
    MW->SelectNextUnit();
}

// The match as it stands, for the picture under the pause menu: drawn, not advanced.
void DrawMatchStill(uint32_t now) {
  MW->SetTime(now);
  for (int32_t i = 1; i < TotalGUIObjects; i++) GUIObject[i]->Draw();
  GUIObject[0]->Draw();
  DrawWinnerBanner(Video, *Battle, MapWindowX, MapWindowY, MapWindowW, MapWindowH);
  for (int32_t i = 1; i < TotalGUIObjects; i++) GUIObject[i]->Update();
}

void FinishFrame() {
  Mouse->OneFrame();
  g_loop.TotalFrames++;
  Mouse->DrawCursor();
  const MYSURFACE* back = Video->lpDDSBack;
  WriteScreenshots(back->data, back->kx, back->ky, platform::PresentedFrames());
  if (const char* shot = WriteNumberedScreenshot(back->data, back->kx, back->ky)) Tell(shot);
  Video->Flip();
}

void RenderMenuFrame(uint32_t now) {
  if (menus::NeedsBackdrop()) {
    DrawMatchStill(now);
    menus::TakeBackdrop(Video->lpDDSBack);
  }
  menus::Frame(g_loop.screens, now);
  audio::MenuSoundFrame(now);
  FinishFrame();
}

void RenderFrame() {
  // The one clock reading of the frame: the match's time, the view's, the panels'.
  const uint32_t now = FrameClock();
  // Frames are counted on the clock itself: menu time is out of the game's
  // time, not out of the frame rate.
  g_loop.rate.Frame(platform::GetTickCount());
  if (g_loop.screens.InMenu()) return RenderMenuFrame(now);
  MW->SetTime(now);
  g_frame->LeftWeapon->SetClock(MW->ViewClock(now));
  g_frame->RightWeapon->SetClock(MW->ViewClock(now));
  for (int32_t i = 1; i < TotalGUIObjects; i++) GUIObject[i]->Draw();
  if (g_net)
    g_net->AdvanceMatch(*g_match, now);
  else
    g_match->AdvanceTo(now);
  const uint32_t viewClock = MW->ViewClock(now);
  if (g_feedback) g_hud.Observe(g_match->Events(), *Battle, *Map, viewClock);
  FollowComputer();
  LookAtHumanTurn();
  ProcessInput();
  if (g_net) g_net->EndFrame(*g_match);
  const TRefusal refused = MW->TakeRefusal();
  if (g_feedback) g_hud.Refused(refused, viewClock);
  MW->ScrollDirection(ScrollX, ScrollY);
  // What this frame made happen, heard where the view stands now.
  audio::SoundFrame(now, *Map, MW->GetMapPosX() + MapWindowW / 2, MW->GetMapPosY() + MapWindowH / 2,
                    MW->RefusedCommands());
  GUIObject[0]->Draw();
  if (g_feedback) g_hud.Draw(Video, Video->lpDDSBack, *MW, *Map, *Battle, viewClock);
  MW->DrawInteger(static_cast<int32_t>(g_loop.rate.Current()), -10, 10);
  DrawWinnerBanner(Video, *Battle, MapWindowX, MapWindowY, MapWindowW, MapWindowH);
  for (int32_t i = 1; i < TotalGUIObjects; i++) GUIObject[i]->Update();
  if (g_loop.screens.ThroughTitle()) menus::DrawMenuButton();
  FinishFrame();
}

// A failure of the network game at start-up: the reason in the log and on stderr.
bool NetworkFailure(const std::string& what, const std::string& why) {
  ReportFailure(what + ": " + why + ".");
  g_net.reset();
  SetLocalCommandSink(nullptr);
  return false;
}

TRefusal IssueOverNetwork(const TCommand& c) { return g_net ? g_net->IssueLocal(c) : TRefusal::NoUnit; }

// The sides' kinds of the host's welcome, for the match that takes it.
void TakeWelcomeKinds() {
  const net::TWelcome& w = g_net->Welcome();
  PlayerKind kinds[MaxPlayerKinds] = {};
  const int32_t n = std::min<int32_t>(static_cast<int32_t>(w.Kinds.size()), MaxPlayerKinds);
  for (int32_t k = 0; k < n; k++) kinds[k] = w.Kinds[size_t(k)] ? PlayerKind::Computer : PlayerKind::Human;
  SetPlayerKinds(kinds, n);
}

// A guest, a watcher or a replay, before its match starts: the host's
// welcome names the level (unless --level does) and who plays each side.
bool JoinNetworkGame() {
  const net::TNetMode mode = g_netOptions.Mode;
  if (mode == net::TNetMode::Off || mode == net::TNetMode::Host) return true;
  std::string why;
  if (!g_net) {  // the page joins before its start-up (BeginNetworkJoin)
    g_net = std::make_unique<net::TSession>(g_netOptions);
    if (!g_net->Join(&why)) return NetworkFailure("Cannot join " + g_netOptions.Address, why);
  }
  if (g_levelFile == DefaultLevelFile) g_levelFile = g_net->Welcome().Level;
  TakeWelcomeKinds();
  SetLocalCommandSink(IssueOverNetwork);
  return true;
}

bool TakeNetworkGame() {
  if (!g_net) return true;
  std::string why;
  if (!g_net->TakeWelcome(*g_match, GameNow(), &why))
    return NetworkFailure("Cannot join " + g_netOptions.Address, why);
  return true;
}

// The host, once its match stands (a saved game loaded too): waits for the other player.
bool HostNetworkGame() {
  if (g_netOptions.Mode != net::TNetMode::Host) return true;
  g_net = std::make_unique<net::TSession>(g_netOptions);
  SetLocalCommandSink(IssueOverNetwork);
  std::string why;
  if (!g_net->Host(*g_match, &why)) return NetworkFailure("Cannot host a game", why);
  return true;
}

}  // namespace

bool GameStartUp() {
  g_loop = LoopState{};
  g_startFailure = 1;
  ClearMsg("");
  WriteBanner();

  Video = new TVideo(640, 480, 32);
  if (!Video->Init("Vorn demo")) return false;

  Mouse = new (std::nothrow) TMouse(Video->GetHWND(), Video);
  if (!Mouse) {
    PrintMsg("new TMouse failed\n");
    return false;
  }
  RM = new TResourceManager("vornmain.res", Video);
  // Start-up reads nearly every picture of the main archive: inflate them together.
  RM->UnpackAllAhead();
  RM2 = new TResourceManager("demo.res", Video);

  PrintMsg("Creating Map\n");
  g_match = std::make_unique<TMatch>(Video);
  TMatch::MakeCurrent(g_match.get());

  PrintMsg("Creating MapWindow\n");
  MYSURFACE* digits = RM->GetSurface(RM->GetIndexByName("Path length indicators"));
  MW = new (std::nothrow) TMapWindow(Video, MapWindowX, MapWindowY, MapWindowW, MapWindowH, digits);
  if (!MW) {
    PrintMsg("new TMapWindow failed\n");
    return false;
  }
  PrintMsg("Creating StatusWindow\n");
  SW = new (std::nothrow) TStatusWindow(490, 10, 140, 460, RM, "StatusPanel");
  if (!SW) {
    PrintMsg("new TStatusWindow failed\n");
    return false;
  }
  CreatePanels();

  PrintMsg("Loading default cursor.\n");
  Mouse->SetAlphaCursor(RM, "Cursor", "Cursor Mask", 1, 0);
  PreloadEdgeCursors();
  Mouse->ShowCursor(1);

  if (!JoinNetworkGame()) return false;
  PrintMsg("Loading map.\n");
  MW->SetTime(GameNow());
  StartMatch(*g_match);
  if (!PlayersFitTheLevel()) return false;
  MW->SetMap(Map);
  MW->ResetView();  // the level's start view
  SW->SetHM(Map->GetHM(0));
  MW->SetSW(SW);
  if (!TakeNetworkGame()) return false;

  LoadBanners(RM, *Battle);
  FillGUIList();
  g_hud.Reset();
  SetFeedback(g_feedback);
  menus::Open(Video, RM, g_settings);
  g_loop.screens = TScreens(g_startAtTitle ? TScreen::Title : TScreen::Match);
  if (g_startAtTitle) menus::Show(g_loop.screens, TScreen::Title);

  g_soundFailed = false;
  if (!audio::StartSound(g_sound)) return false;

  PrintMsg("Entering game loop\n");
  g_loop.termin = 0;
  g_loop.rate.Start(platform::GetTickCount());
  return true;
}

namespace {

// The views and the banners follow the match g_match now holds.
void ShowMatch() {
  TMatch::MakeCurrent(g_match.get());
  ReleaseBanners(Video);  // the sides may have other names now
  LoadBanners(RM, *Battle);
  MW->SetMap(Map);
  MW->ResetView();
  SW->SetHM(Map->GetHM(0));
  g_hud.Reset();
}

// The specifier that finds the level a save names: the level played under
// its own specifier, a dungeon's, else a file of that name in the working
// directory (the data folder).
std::string NameOfSavedLevel(const std::string& level) {
  const size_t slash = g_levelFile.find_last_of('/');
  if (level == (slash == std::string::npos ? g_levelFile : g_levelFile.substr(slash + 1))) return g_levelFile;
  return level;
}

// A save of the level played is loaded on it; a save of another level
// starts that level afresh, found as the save names it, and is loaded on it.
// When the level cannot be found or played, or the save is refused, the
// game goes on as it was (*why says why).
bool LoadFindingLevel(const std::string& path, std::string* why) {
  const uint32_t now = GameNow();
  const std::string level = save::SavedLevel(path);
  if (level.empty() || !Map || level == Map->FileName) return save::LoadGame(path, now, why);
  // The name comes from the file: only a dungeon or a plain file name of the
  // data folder is looked for, never a path it makes up.
  uint32_t seed;
  int32_t size, sides;
  std::string bad;
  const bool dungeon = ParseDungeonName(level, &seed, &size, &sides, &bad);
  const bool plain =
      level != "." && level != ".." && level.find('/') == std::string::npos &&
      std::none_of(level.begin(), level.end(), [](char c) { return static_cast<unsigned char>(c) < 32; });
  if (!dungeon && (!bad.empty() || !plain)) {
    *why = "its level is named \"" + level.substr(0, 64) + "\", which is no level of the data folder";
    for (char& c : *why)
      if (static_cast<unsigned char>(c) < 32) c = '?';
    return false;
  }
  const std::string levelName = NameOfSavedLevel(level);
  auto next = std::make_unique<TMatch>(Video);
  const TMapLoadResult started = StartMatchOn(*next, levelName, now);
  if (!started) {
    // The reason's first line; a file that cannot be opened is named on the second.
    const std::string lines = started.Reason.rfind("Cannot open map file.\n", 0) == 0
                                  ? started.Reason.substr(started.Reason.find('\n') + 1)
                                  : started.Reason;
    std::string reason = lines.substr(0, lines.find('\n'));
    if (!reason.empty() && reason.back() == '.') reason.pop_back();
    *why = "its level " + level + " cannot be played (" + reason + ")";
    return false;
  }
  // What the views show of the game played, put back if the save is refused.
  const view::TMapViewState view = MW->GetViewState();
  THM* selected = SW->GetHM();
  const auto bars = SW->PaintedBars();
  SW->SetHM(nullptr);
  std::unique_ptr<TMatch> before = std::move(g_match);
  g_match = std::move(next);
  ShowMatch();
  if (save::LoadGame(path, now, why)) {
    g_levelFile = levelName;  // a new game goes on with this level
    return true;
  }
  SW->SetHM(nullptr);
  g_match = std::move(before);
  ShowMatch();
  MW->SetViewState(view);
  SW->RestoreHM(selected, bars);
  return false;
}

}  // namespace

void GameStartNew() {
  PrintMsg("New game.\n");
  SW->SetHM(nullptr);
  // A match of its own: nothing of the last one is carried over.
  g_match = std::make_unique<TMatch>(Video);
  TMatch::MakeCurrent(g_match.get());
  StartMatch(*g_match);
  ShowMatch();
  g_loop.lookAtTurn = true;
}

TMapLoadResult GameStartNewOn(const std::string& levelName) {
  // Both machines play the one match the host started.
  if (g_net) return {"a game over the network plays on with its match", 1};
  auto next = std::make_unique<TMatch>(Video);
  const TMapLoadResult started = StartMatchOn(*next, levelName, GameNow());
  if (!started) return started;
  PrintMsg("New game.\n");
  SW->SetHM(nullptr);
  g_match = std::move(next);
  g_levelFile = levelName;
  ShowMatch();
  g_loop.lookAtTurn = true;
  return started;
}

PassResult GameRunPass() {
  ScrollX = ScrollY = 0;
  if (g_net && g_net->Ended()) {
    g_loop.termin = 1;
    g_loop.msg.wParam = g_net->ExitStatus();
  }
  ReadKeyboard();
  FollowMenuTime();
  if (g_loop.newGame) {
    g_loop.newGame = false;
    GameStartNew();
  }
  if (platform::PeekMessage()) {
    if (!platform::GetMessage(&g_loop.msg)) return g_loop.msg.closed ? PassResult::Closed : PassResult::Quit;
    platform::DispatchMessage(g_loop.msg);
  } else {
    RenderFrame();
  }
  return g_loop.termin ? PassResult::Escape : PassResult::Running;
}

void GameShutDown() {
  char buffer[80];
  const FrameRateMeter& rate = g_loop.rate;
  // A run too short for the clock to move has no measurable rate (0).
  const float avg = rate.Average(g_loop.TotalFrames, platform::GetTickCount());
  std::snprintf(buffer, sizeof buffer, "AVG FPS = %7.02f fps  MIN FPS = %7.02f fps  MAX FPS = %7.02f fps\n",
                avg, rate.Min(), rate.Max());
  PrintMsg(buffer);
  std::snprintf(buffer, sizeof buffer, "Total frames = %d\n", g_loop.TotalFrames);
  PrintMsg(buffer);
  PrintMsg("Shutting down...\n");

  SetLocalCommandSink(nullptr);
  g_net.reset();  // says goodbye to the other machine
  if (!audio::StopSound()) g_soundFailed = true;
  ReleaseBanners(Video);
  menus::Close();
  // The screen objects go first, in this order.
  DoneButton = nullptr;
  g_frame.reset();
  MW->SetSW(nullptr);
  Release(SW, "SW deleted\n");
  Release(MW, "MW deleted\n");
  g_match.reset();  // its battle unlogged, as it was never announced
  PrintMsg("Map deleted\n");
  Release(RM2, "RM2 deleted\n");
  Release(RM, "RM deleted\n");
  Release(Mouse, "Mouse deleted\n");
  Release(Video, "Video deleted\n");
  PrintMsg("Exiting\n");
  TotalGUIObjects = 0;
}

int32_t GameTotalFrames() { return g_loop.TotalFrames; }

void SetPlayerKinds(const PlayerKind* kinds, int32_t count) {
  g_kindsGiven = std::clamp(count, 0, MaxPlayerKinds);
  for (int32_t k = 0; k < MaxPlayerKinds; k++) g_kinds[k] = k < g_kindsGiven ? kinds[k] : PlayerKind::Human;
}

void SetPlayerKinds(PlayerKind first, PlayerKind second) {
  const PlayerKind kinds[2] = {first, second};
  SetPlayerKinds(kinds, 2);
}

void SetComputerOptions(uint32_t seed, bool logDecisions) {
  g_seed = std::min(seed, uint32_t(MaxComputerSeed));
  g_aiLog = logDecisions;
}

void SetFeedback(bool on) {
  g_feedback = on;
  if (MW) MW->Feedback = on ? 1 : 0;
  if (SW) SW->ShowNumbers(on);
}
bool FeedbackOn() { return g_feedback; }
const TFeedback& GameFeedback() { return g_hud; }

void SetRules(TRuleSet rules) { g_rules = rules; }

void SetComputerPace(TComputerPace pace) {
  g_pace = pace;
  if (g_match && g_netOptions.Mode == net::TNetMode::Off) g_match->Battle().Pace = pace;
}

int32_t StartUpFailureStatus() { return g_startFailure; }

void SetSoundSettings(const audio::TSoundSettings& settings) { g_sound = settings; }

bool SoundFailed() { return g_soundFailed; }

void SetStartSave(const std::string& path) { g_startSave = path; }

void SetNetOptions(const net::TNetOptions& options) { g_netOptions = options; }

bool BeginNetworkJoin(std::string* why) {
  g_net = std::make_unique<net::TSession>(g_netOptions);
  if (g_net->BeginJoin(why)) return true;
  g_net.reset();
  return false;
}

int32_t NetworkJoinProgress(std::string* why) {
  if (!g_net) return -1;
  const int32_t r = g_net->JoinProgress(why);
  if (r < 0) g_net.reset();
  return r;
}

void GameEndNetwork() {
  SetLocalCommandSink(nullptr);
  g_net.reset();  // says goodbye to the other machine
  g_netOptions.Mode = net::TNetMode::Off;
}

bool GameStartNetwork(const net::TNetOptions& options, const std::string& levelName, std::string* why) {
  const bool joined = g_net && options.Mode != net::TNetMode::Host;  // BeginNetworkJoin's welcome is in
  if (!joined) g_net.reset();
  const bool waitWithoutLimit = g_netOptions.WaitWithoutLimit;
  g_netOptions = options;
  g_netOptions.WaitWithoutLimit = waitWithoutLimit;
  auto fail = [&](const std::string& what) {
    *why = what;
    GameEndNetwork();
    return false;
  };
  std::string level = levelName;
  if (g_netOptions.Mode != net::TNetMode::Host) {
    if (!g_net) {
      g_net = std::make_unique<net::TSession>(g_netOptions);
      if (!g_net->Join(why)) return fail(*why);
    }
    level = g_net->Welcome().Level;
    TakeWelcomeKinds();
  }
  auto next = std::make_unique<TMatch>(Video);
  const TMapLoadResult started = StartMatchOn(*next, level, GameNow());
  if (!started)
    return fail("the level " + level +
                " cannot be played: " + started.Reason.substr(0, started.Reason.find('\n')));
  PrintMsg("New game.\n");
  SW->SetHM(nullptr);
  g_match = std::move(next);
  g_levelFile = level;
  ShowMatch();
  g_loop.lookAtTurn = true;
  SetLocalCommandSink(IssueOverNetwork);
  if (g_netOptions.Mode == net::TNetMode::Host) {
    g_net = std::make_unique<net::TSession>(g_netOptions);
    if (!g_net->Host(*g_match, why)) return fail(*why);
  } else if (!g_net->TakeWelcome(*g_match, GameNow(), why)) {
    return fail(*why);
  }
  return true;
}

bool NetworkWaitsWithoutLimit() { return g_netOptions.WaitWithoutLimit; }

int32_t NetworkHostProgress(uint16_t* port, std::string* why) {
  if (!g_net || !g_net->IsHost()) {
    *why = "no game is hosted";
    return -1;
  }
  const bool come = g_net->AwaitGuest(*g_match);
  *port = g_net->Port();
  if (!g_net->Ended()) return come ? 1 : 0;
  *why = "the game ended";
  GameEndNetwork();
  return -1;
}

void SetLevelFile(const std::string& path) { g_levelFile = path.empty() ? DefaultLevelFile : path; }

bool LoadStartSave() {
  if (g_startSave.empty()) return true;
  std::string why;
  if (!LoadFindingLevel(g_startSave, &why)) {
    ReportFailure("Cannot load " + g_startSave + ": " + why + ".");
    return false;
  }
  PrintMsg(("Game loaded from " + g_startSave + ".\n").c_str());
  return true;
}

bool GameBegin() {
  if (!GameStartUp()) return false;
  if (LoadStartSave() && HostNetworkGame()) return true;
  GameShutDown();
  return false;
}

std::optional<int32_t> GameStep() {
  try {
    const PassResult r = GameRunPass();
    if (r == PassResult::Running) return std::nullopt;
    // GameShutDown leaves g_loop.msg alone, so wParam is still readable after it.
    if (r != PassResult::Quit) GameShutDown();
    return int32_t(g_loop.msg.wParam);
  } catch (...) {
    PrintMsg("Exception !");
    return int32_t(g_loop.msg.wParam);
  }
}

int32_t RunGame() {
  try {
    if (!GameBegin()) return StartUpFailureStatus();
  } catch (...) {
    PrintMsg("Exception !");
    return int32_t(g_loop.msg.wParam);
  }
  for (;;) {
    if (const std::optional<int32_t> code = GameStep()) return *code;
  }
}

void SetTitleStart(bool title) { g_startAtTitle = title; }

void SetStartSettings(const settings::TSettings& s) { g_settings = s; }

void GameRequestQuit() { g_loop.termin = 1; }

TScreen GameScreen() { return g_loop.screens.Current(); }
