/*
 * Tests how script text and command lines become the events and settings of a game, and how the
 * platform layer plays them back. ParseInputScript turns text into a list of events; the headless
 * tests put that list in a Config and observe it through ReadMouse, GetKeyboardState, PeekMessage
 * and GetTickCount. The configuration and the output live in the platform, not in the test, so
 * Configure has to come before OpenOutput, and CloseOutput ends the run. Present finishes a frame,
 * after which the events of the next one apply. Options are tested separately through ParseOptions
 * and the GameOptions it fills.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "app/options.h"
#include "platform/input_script.h"
#include "platform/platform.h"
#include "tests/support/temp_dir.h"

using platform::InputEvent;

// The script lists frames 5, 2, 3, 4, 4, 9, 7 and the result must be ordered 2, 3, 4, 4, 5, 7, 9.
// The two events of frame 4 keep the order in which they were written, so a sort by frame has to
// be stable.
TEST(InputScript, ParsesEveryEventInFrameOrder) {
  std::vector<InputEvent> ev;
  std::string err;
  ASSERT_TRUE(
      platform::ParseInputScript("# a comment\n"
                                 "5 move 10 -3\n"
                                 "2 press left   # trailing comment\n"
                                 "\n"
                                 "3 release right\n"
                                 "4 key down escape\n"
                                 "4 key up return\n"
                                 "9 quit\n"
                                 "7 focus lost\n",
                                 "s.txt", &ev, &err))
      << err;
  // Comment lines, blank lines and trailing comments yield no events, which leaves seven from nine
  // lines.
  ASSERT_EQ(ev.size(), 7u);
  EXPECT_EQ(ev[0].frame, 2);
  EXPECT_EQ(ev[0].kind, InputEvent::Press);
  // Buttons are numbered from left, 0, to right, 1.
  EXPECT_EQ(ev[0].button, 0);
  EXPECT_EQ(ev[1].button, 1);
  EXPECT_EQ(ev[2].key, platform::VK_ESCAPE);
  EXPECT_EQ(ev[3].kind, InputEvent::KeyRelease);
  EXPECT_EQ(ev[4].kind, InputEvent::Move);
  EXPECT_EQ(ev[4].y, -3);
  EXPECT_EQ(ev[5].kind, InputEvent::FocusLost);
  EXPECT_EQ(ev[6].kind, InputEvent::Quit);
}

TEST(InputScript, ParsesTheEventsOfRecordings) {
  std::vector<InputEvent> ev;
  std::string err;
  // 4294967295 is the largest 32-bit reading, so the number must not pass through a signed 32-bit
  // type. The two events of frame 2 again keep their written order, message before tick.
  ASSERT_TRUE(platform::ParseInputScript("4 tick 4294967295\n2 message\n2 tick 0\n", "s", &ev, &err)) << err;
  ASSERT_EQ(ev.size(), 3u);
  EXPECT_EQ(ev[0].kind, InputEvent::Message);
  EXPECT_EQ(ev[1].kind, InputEvent::Tick);
  EXPECT_EQ(ev[1].ms, 0u);
  EXPECT_EQ(ev[2].frame, 4);
  EXPECT_EQ(ev[2].ms, 4294967295u);
}

TEST(InputScript, ParsesEveryFormOfTheClockLine) {
  // The first number always lands in ms, even when written with a plus, and only a second number
  // with a plus becomes the step. A later line is stored as a Tick event too and differs only in
  // its flag, so code that handles Tick has to look at that flag.
  const struct {
    const char* text;
    uint32_t ms, step;
    bool later;
  } cases[] = {
      {"1 tick 500", 500, 0, false},      {"1 tick +16", 16, 0, false},  // a plain reading, as it always was
      {"1 tick 500 +16", 500, 16, false}, {"1 tick 4294967295 +4294967295", 4294967295u, 4294967295u, false},
      {"1 tick 7 +0", 7, 0, false},       {"1 later 16", 16, 0, true},
      {"1 later 0 +17", 0, 17, true},
  };
  for (const auto& c : cases) {
    std::vector<InputEvent> ev;
    std::string err;
    ASSERT_TRUE(platform::ParseInputScript(c.text, "s", &ev, &err)) << c.text << ": " << err;
    ASSERT_EQ(ev.size(), 1u) << c.text;
    EXPECT_EQ(ev[0].kind, InputEvent::Tick) << c.text;
    EXPECT_EQ(ev[0].ms, c.ms) << c.text;
    EXPECT_EQ(ev[0].step, c.step) << c.text;
    EXPECT_EQ(ev[0].later, c.later) << c.text;
  }
}

TEST(InputScript, EveryKeyNameIsItsVirtualKey) {
  const struct {
    const char* name;
    uint8_t vk;
  } cases[] = {
      {"up", platform::VK_UP},       {"down", platform::VK_DOWN},     {"left", platform::VK_LEFT},
      {"right", platform::VK_RIGHT}, {"escape", platform::VK_ESCAPE}, {"return", platform::VK_RETURN},
      {"tab", platform::VK_TAB},     {"f5", platform::VK_F5},         {"f9", platform::VK_F9},
      {"f12", platform::VK_F12},     {"alt", platform::VK_MENU}};
  for (const auto& c : cases) {
    std::vector<InputEvent> ev;
    std::string err;
    // The second line has no newline at its end, so the parser must also accept a last line that
    // simply stops.
    ASSERT_TRUE(platform::ParseInputScript(std::string("3 key down ") + c.name + "\n4 key up " + c.name, "s",
                                           &ev, &err))
        << err;
    ASSERT_EQ(ev.size(), 2u);
    EXPECT_EQ(ev[0].key, c.vk) << c.name;
    EXPECT_EQ(ev[0].kind, InputEvent::KeyPress);
    EXPECT_EQ(ev[1].key, c.vk) << c.name;
    EXPECT_EQ(ev[1].kind, InputEvent::KeyRelease);
  }
}

TEST(InputScript, RefusesBadLinesWithFileAndLine) {
  // Line numbers start at 1 and count blank lines, so the bad line after one newline is reported
  // as s:2. For a clock line the fault decides the text: a bad first number or a third argument
  // gets the text for tick or later, a bad second argument the one for the step.
  const struct {
    const char* text;
    const char* error;
  } cases[] = {
      {"x move 1 2", "s:1: frame 'x' is not a number 0 or above"},
      {"\n-1 quit", "s:2: frame '-1' is not a number 0 or above"},
      {"1", "s:1: an event name is missing after the frame"},
      {"1 move 3", "s:1: move takes two numbers: move X Y"},
      {"1 move 3 y", "s:1: move takes two numbers: move X Y"},
      {"1 press middle", "s:1: press takes left or right"},
      {"1 key down pause",
       "s:1: unknown key 'pause' (up, down, left, right, escape, return, tab, f1, f5, f9, f10, f12, alt, "
       "shift, "
       "space, m)"},
      {"1 key sideways up", "s:1: key takes down or up and a key name"},
      {"1 quit now", "s:1: quit takes no arguments"},
      {"1 jump", "s:1: unknown event 'jump'"},
      {"99999999999 quit", "s:1: frame '99999999999' is not a number 0 or above"},
      {"1 tick", "s:1: tick takes the clock in ms: 0 to 4294967295"},
      {"1 tick -1", "s:1: tick takes the clock in ms: 0 to 4294967295"},
      {"1 tick 4294967296", "s:1: tick takes the clock in ms: 0 to 4294967295"},
      {"1 tick 12 ms", "s:1: the step after the clock is +STEP: ms from 0 to 4294967295"},
      {"1 tick 12 16", "s:1: the step after the clock is +STEP: ms from 0 to 4294967295"},
      {"1 tick 12 +", "s:1: the step after the clock is +STEP: ms from 0 to 4294967295"},
      {"1 tick 12 ++16", "s:1: the step after the clock is +STEP: ms from 0 to 4294967295"},
      {"1 tick 12 +-16", "s:1: the step after the clock is +STEP: ms from 0 to 4294967295"},
      {"1 tick 12 +4294967296", "s:1: the step after the clock is +STEP: ms from 0 to 4294967295"},
      {"1 tick 12 +16 +1", "s:1: tick takes the clock in ms: 0 to 4294967295"},
      {"1 later", "s:1: later takes the ms since the frame before: 0 to 4294967295"},
      {"1 later -3", "s:1: later takes the ms since the frame before: 0 to 4294967295"},
      {"1 later 4294967296 +1", "s:1: later takes the ms since the frame before: 0 to 4294967295"},
      {"1 later 3 16", "s:1: the step after the clock is +STEP: ms from 0 to 4294967295"},
      {"1 message now", "s:1: message takes no arguments"},
  };
  for (const auto& c : cases) {
    std::vector<InputEvent> ev;
    std::string err;
    EXPECT_FALSE(platform::ParseInputScript(c.text, "s", &ev, &err)) << c.text;
    // The whole text is compared, so rewording a message or adding a key name to its list means
    // changing the row here.
    EXPECT_EQ(err, c.error);
  }
}

// A script file that cannot be read whole is refused, never taken as empty
// and never read without bound.
TEST(InputScript, UnreadableOrHugeFilesAreRefused) {
  // The relative names used below are created and looked up in this directory.
  ScopedTempDir dir;
  // A FIFO without a writer would block the open itself.
  ASSERT_EQ(mkfifo("fifo.txt", 0600), 0);
  const std::string big = "big.txt";
  // The temporary stream closes at the end of this statement, so its byte is on disk before the
  // file is resized. With # first the content would count as a comment, leaving the size as the
  // only reason to refuse it.
  std::ofstream(big).put('#');
  // 16 MiB is 16777216 bytes and the file gets 16777218, just over the limit.
  std::filesystem::resize_file(big, (16u << 20) + 2);  // sparse: a comment line of NULs
  // The directory, the device and the FIFO must be told apart from regular files before any
  // reading: /dev/zero never ends, and a FIFO can block.
  const struct {
    std::string path;
    std::string error;
  } cases[] = {
      {"missing.txt", "missing.txt: cannot open the input script"},
      {dir.path().string(), dir.path().string() + ": the input script is not a regular file"},
      {"/dev/zero", "/dev/zero: the input script is not a regular file"},
      {"fifo.txt", "fifo.txt: the input script is not a regular file"},
      {big, big + ": the input script is larger than 16 MiB"},
  };
  for (const auto& c : cases) {
    std::vector<InputEvent> ev;
    std::string err;
    EXPECT_FALSE(platform::LoadInputScript(c.path, &ev, &err)) << c.path;
    EXPECT_EQ(err, c.error);
  }
}

TEST(Options, CommandLine) {
  ScopedTempDir dir;
  // Headless and window are both given, and each must set its own flag without clearing the other.
  const char* argv[] = {"vorn",      "-C",           "data",     "--headless",   "--frames",
                        "20",        "--clock-step", "10",       "--screenshot", "5:shot.bmp",
                        "--input",   "/abs/in.txt",  "--window", "--scale",      "3",
                        "--fps",     "30",           "--record", "rec.txt",      "--seed",
                        "536870911", "--ai-log"};
  GameOptions o;
  std::string err;
  // The cast only fits the parser's argv type. These are string literals, so ParseOptions must not
  // write through the pointers.
  ASSERT_TRUE(ParseOptions(int(std::size(argv)), const_cast<char**>(argv), &o, &err)) << err;
  EXPECT_TRUE(o.config.headless);
  EXPECT_TRUE(o.config.window);
  EXPECT_EQ(o.config.frames, 20);
  // The option is in milliseconds and the field in microseconds, so 10 becomes 10000.
  EXPECT_EQ(o.config.clockStepUs, 10000);
  EXPECT_EQ(o.config.scale, 3);
  EXPECT_EQ(o.config.fps, 30);
  ASSERT_EQ(o.directories.size(), 1u);
  ASSERT_EQ(o.screenshots.size(), 1u);
  EXPECT_EQ(o.screenshots[0].frame, 5);
  // A relative output file is made absolute against the working directory, and the folder given
  // with -C plays no part in it. The absolute input path below stays as it was.
  EXPECT_EQ(o.screenshots[0].file, (dir.path() / "shot.bmp").string());
  EXPECT_EQ(o.inputFile, "/abs/in.txt");
  EXPECT_EQ(o.recordFile, (dir.path() / "rec.txt").string());
  // This is 2^29 - 1, the largest seed accepted; the refused rows below include the next number,
  // 536870912.
  EXPECT_EQ(o.seed, 536870911);
  EXPECT_TRUE(o.aiLog);
  EXPECT_FALSE(GameOptions{}.aiLog);
  EXPECT_EQ(GameOptions{}.seed, 0);

  // The first row spells out its type because a loop over a braced list takes its element type
  // from there; the plain braces after it have none of their own.
  for (std::vector<const char*> bad : {std::vector<const char*>{"vorn", "--bogus"},
                                       {"vorn", "--frames"},
                                       {"vorn", "--frames", "-1"},
                                       {"vorn", "--scale", "0"},
                                       {"vorn", "--fps", "-1"},
                                       {"vorn", "--fps", "1001"},
                                       {"vorn", "--screenshot", "x:y"},
                                       {"vorn", "--screenshot", "3:"},
                                       {"vorn", "--record"},
                                       {"vorn", "--seed", "-1"},
                                       {"vorn", "--seed", "536870912"}}) {
    GameOptions b;
    // The parser sees the program name first, so bad[1] is the option at fault and labels the
    // failure.
    EXPECT_FALSE(ParseOptions(int(bad.size()), const_cast<char**>(bad.data()), &b, &err)) << bad[1];
  }
}

// The page drops URL parameters that are no option: every name ParseOptions
// takes must be known, and no other.
TEST(Options, OptionNamesAreThoseTheParserTakes) {
  const struct {
    const char* word;
    bool known;
  } cases[] = {
      {"-C", true},
      {"--window", true},
      {"--scale", true},
      {"--fps", true},
      {"--headless", true},
      {"--frames", true},
      {"--clock-step", true},
      {"--input", true},
      {"--screenshot", true},
      {"--record", true},
      {"--players", true},
      {"--load", true},
      {"--level", true},
      {"--rules", true},
      {"--computer-pace", true},
      {"--hud", true},
      {"--help", true},
      {"-h", true},
      {"--utm_source", false},
      {"--fram", false},
      {"--frames2", false},
      {"-c", false},
      {"--", false},
      {"DIR", false},
      {"", false},
  };
  // IsOptionName and ParseOptions are checked against the same table, so an option added to one of
  // them but not the other fails here once it has a row.
  for (const auto& c : cases) {
    EXPECT_EQ(IsOptionName(c.word), c.known) << c.word;
    // The parser calls the word itself unknown exactly when it is no option.
    const char* argv[] = {"vorn", c.word, "1:x"};
    GameOptions o;
    std::string err;
    // The result is ignored on purpose. An option may well refuse 1:x as its value or as a stray
    // word, but that error differs from the one that calls the option itself unknown, and only
    // that one matters here.
    ParseOptions(3, const_cast<char**>(argv), &o, &err);
    EXPECT_EQ(err == "unknown option '" + std::string(c.word) + "'", !c.known) << c.word << ": " << err;
  }
}

TEST(Options, ClockStepTakesMillisecondsWithUpToThreeDecimals) {
  // The value is a decimal number of milliseconds kept exactly in microseconds: 7.5 gives 7500 and
  // 0.001 gives 1. A fourth decimal would be lost, so 0.0001 is refused, and the top of the range
  // is 60000 ms exactly, so 60000.001 is refused too.
  const struct {
    const char* value;
    int32_t us;  // -1: refused
  } cases[] = {
      {"16", 16000}, {"0", 0},          {"0.25", 250}, {"0.001", 1},   {"60000", 60000000},
      {"7.5", 7500}, {"60000.001", -1}, {"60001", -1}, {"0.0001", -1}, {"1.", -1},
      {".5", -1},    {"-1", -1},        {"1e3", -1},   {"", -1},       {"99999999999", -1},
  };
  for (const auto& c : cases) {
    const char* argv[] = {"vorn", "--clock-step", c.value};
    GameOptions o;
    std::string err;
    EXPECT_EQ(ParseOptions(3, const_cast<char**>(argv), &o, &err), c.us >= 0) << c.value;
    // A step of 0 is valid, so refusal is marked by a negative number and not by zero.
    if (c.us >= 0) {
      EXPECT_EQ(o.config.clockStepUs, c.us) << c.value;
    }
  }
}

// What a recording notes of the computers: nothing for a game --players
// alone describes, else the strengths and the seed the replay is to be given.
TEST(Options, TheComputersOptionsARecordingNotes) {
  // Normal strength is the default and is not noted by itself. Once some side has another
  // strength, the whole list is written with normal ones as plain computer, as in
  // computer,computer:easy. A given seed is noted even when no players are.
  const struct {
    std::vector<const char*> args;
    const char* text;
  } cases[] = {
      {{"vorn"}, ""},
      {{"vorn", "--players", "human,computer"}, ""},
      {{"vorn", "--players", "human,computer:normal"}, ""},
      {{"vorn", "--players", "computer:easy,human,computer:hard"},
       "--players computer:easy,human,computer:hard"},
      {{"vorn", "--seed", "9"}, "--seed 9"},
      {{"vorn", "--players", "computer,computer:easy", "--seed", "4"},
       "--players computer,computer:easy --seed 4"},
  };
  for (const auto& c : cases) {
    GameOptions o;
    std::string err;
    ASSERT_TRUE(ParseOptions(int(c.args.size()), const_cast<char**>(c.args.data()), &o, &err)) << err;
    EXPECT_EQ(ComputerOptionsText(o), c.text);
  }
}

TEST(Options, PlayersNameTwoToFourSides) {
  using K = PlayerKind;
  // The defaults serve the rows with two sides: two given, and the third and fourth left human.
  // Rows with three or four sides state the rest, and in refused rows the kinds are placeholders
  // that are never compared.
  const struct {
    const char* value;
    bool ok;
    K first, second;
    int32_t given = 2;
    K third = K::Human, fourth = K::Human;
  } cases[] = {
      {"human,human", true, K::Human, K::Human},
      {"human,computer", true, K::Human, K::Computer},
      {"computer,human", true, K::Computer, K::Human},
      {"computer,computer", true, K::Computer, K::Computer},
      {"human", false, K::Human, K::Human},
      // A level may have up to four sides.
      {"human,computer,human", true, K::Human, K::Computer, 3},
      {"computer,computer,human,computer", true, K::Computer, K::Computer, 4, K::Human, K::Computer},
      {"human,human,human,human,human", false, K::Human, K::Human},
      {"human,computer,", false, K::Human, K::Human},
      {"Human,computer", false, K::Human, K::Human},
      {",computer", false, K::Human, K::Human},
      {"human,", false, K::Human, K::Human},
      {"", false, K::Human, K::Human},
      // Strengths: plain "computer" is the normal one.
      {"computer:easy,computer:hard", true, K::ComputerEasy, K::ComputerHard},
      {"human,computer:normal", true, K::Human, K::Computer},
      {"computer:hard,human,computer:easy", true, K::ComputerHard, K::Human, 3, K::ComputerEasy},
      {"human,computer:expert", false, K::Human, K::Human},
      {"human,computer:", false, K::Human, K::Human},
      {"human:hard,computer", false, K::Human, K::Human},
  };
  for (const auto& c : cases) {
    const char* argv[] = {"vorn", "--players", c.value};
    GameOptions o;
    std::string err;
    EXPECT_EQ(ParseOptions(3, const_cast<char**>(argv), &o, &err), c.ok) << c.value;
    if (!c.ok) {
      // Every refusal has the same text with the complete value quoted, whichever side was wrong.
      EXPECT_EQ(err, std::string("--players takes two to four sides, each human or computer, as in "
                                 "human,computer, not '") +
                         c.value + "'");
      continue;
    }
    EXPECT_EQ(o.players[0], c.first) << c.value;
    EXPECT_EQ(o.players[1], c.second) << c.value;
    // The count is kept apart from the kinds because a side that was not named also reads as
    // human.
    EXPECT_EQ(o.playersGiven, c.given) << c.value;
    EXPECT_EQ(o.players[2], c.third) << c.value;
    EXPECT_EQ(o.players[3], c.fourth) << c.value;
  }
  GameOptions o;
  EXPECT_EQ(o.players[0], K::Human);  // the default: two humans
  EXPECT_EQ(o.players[1], K::Human);
  EXPECT_EQ(o.playersGiven, 0);  // none given: every side of the level human
  EXPECT_NE(std::string(UsageText()).find("--players A,B"), std::string::npos);
}

// The feedback, the rules and the computer's pace: off, free and instant
// unless given; a value of neither choice is refused with the choices named.
TEST(Options, FeedbackRulesAndComputerPace) {
  // A row states only what differs from the defaults, which are those of a game started without
  // these options. Initialisation goes by position, so rows that expect an error have to spell out
  // the fields before it.
  const struct {
    std::vector<const char*> args;
    bool ok;
    bool feedback = false;
    TRuleSet rules = TRuleSet::Free;
    TComputerPace pace = TComputerPace::Instant;
    const char* error = "";
  } cases[] = {
      {{}, true},
      {{"--hud"}, true, true},
      {{"--rules", "tactics"}, true, false, TRuleSet::Tactics},
      {{"--rules", "free"}, true},
      {{"--computer-pace", "watch"}, true, false, TRuleSet::Free, TComputerPace::Watch},
      {{"--computer-pace", "instant", "--rules", "tactics", "--hud"}, true, true, TRuleSet::Tactics},
      {{"--rules", "Tactics"},
       false,
       false,
       TRuleSet::Free,
       TComputerPace::Instant,
       "--rules takes free or tactics, not 'Tactics'"},
      {{"--rules"}, false, false, TRuleSet::Free, TComputerPace::Instant, "--rules needs free or tactics"},
      {{"--computer-pace", "slow"},
       false,
       false,
       TRuleSet::Free,
       TComputerPace::Instant,
       "--computer-pace takes instant or watch, not 'slow'"},
  };
  for (const auto& c : cases) {
    // The parser expects the program name in front, so it is added to each row's arguments.
    std::vector<const char*> argv = {"vorn"};
    argv.insert(argv.end(), c.args.begin(), c.args.end());
    GameOptions o;
    std::string err;
    const std::string name = c.args.empty() ? "(none)" : c.args[0];
    ASSERT_EQ(ParseOptions(int(argv.size()), const_cast<char**>(argv.data()), &o, &err), c.ok) << name;
    EXPECT_EQ(err, c.error) << name;
    // After a refusal the options may be half filled, so they are not compared.
    if (!c.ok) continue;
    EXPECT_EQ(o.feedback, c.feedback) << name;
    EXPECT_EQ(o.rules, c.rules) << name;
    EXPECT_EQ(o.pace, c.pace) << name;
  }
  // The help text has to list each option together with its choices, in exactly this spelling.
  for (const char* option : {"--hud", "--rules free|tactics", "--computer-pace instant|watch"})
    EXPECT_NE(std::string(UsageText()).find(option), std::string::npos) << option;
}

TEST(Headless, ClockFramesAndMouse) {
  ScopedTempDir dir;
  platform::Config cfg;
  cfg.headless = true;
  cfg.frames = 2;
  cfg.clockStepUs = 16000;
  std::string err;
  // All of this is due in frames 0 and 1. The press comes before the loss of focus, so the test
  // can tell whether a button survives the focus change.
  ASSERT_TRUE(platform::ParseInputScript("0 move 330 200\n1 press left\n1 focus lost\n1 focus gained\n", "s",
                                         &cfg.input, &err));
  platform::Configure(cfg);
  // The output is 4 by 2 pixels, which puts the pointer at 2, 1 to begin with and makes a frame
  // eight values long.
  ASSERT_NE(platform::OpenOutput("t", 4, 2), nullptr);
  ASSERT_TRUE(platform::AcquireMouse());

  uint8_t keys[256];
  platform::GetKeyboardState(keys);
  EXPECT_EQ(keys[platform::VK_ESCAPE], 0);
  platform::MouseSample m;
  ASSERT_EQ(platform::ReadMouse(&m), platform::MouseRead::Ok);
  // Mouse readings are differences, not positions: the move to 330, 200 reads as 328, 199.
  EXPECT_EQ(m.dx, 330 - 2);  // from the centre of the 4 x 2 output
  EXPECT_EQ(m.dy, 200 - 1);
  // The press belongs to frame 1, and no frame has been presented yet.
  EXPECT_FALSE(m.left);

  const uint32_t t0 = platform::GetTickCount();
  uint32_t frame[8] = {1, 2, 3, 4, 5, 6, 7, 8};
  platform::Present(frame);
  // A clock step of 16000 microseconds moves the clock by 16 ms for one presented frame.
  EXPECT_EQ(platform::GetTickCount(), t0 + 16);

  // Focus went away and came back before frame 1: the read reports the loss once.
  EXPECT_EQ(platform::ReadMouse(&m), platform::MouseRead::InputLost);
  // After a loss the mouse is released and acquired again before it is read, the same sequence a
  // game has to follow.
  platform::UnacquireMouse();
  ASSERT_TRUE(platform::AcquireMouse());
  ASSERT_EQ(platform::ReadMouse(&m), platform::MouseRead::Ok);
  EXPECT_TRUE(m.left);
  // The move of frame 0 was handed out by the first read and must not come back after the mouse is
  // acquired again.
  EXPECT_EQ(m.dx, 0);

  platform::Present(frame);
  platform::GetKeyboardState(keys);
  // Once the configured number of frames has been presented, the headless run holds Escape down by
  // itself; no script line does it.
  EXPECT_EQ(keys[platform::VK_ESCAPE], platform::KeyDown);  // after --frames 2
  platform::CloseOutput();
}

// A message waits until the game takes it, and the events after it wait with
// it; a tick sets the clock, which from then on moves only by ticks.
TEST(Headless, AMessageHoldsBackLaterEventsAndTicksSetTheClock) {
  platform::Config cfg;
  cfg.headless = true;
  std::string err;
  ASSERT_TRUE(platform::ParseInputScript(
      "0 key down return\n0 message\n0 key up return\n0 tick 500\n2 tick 480\n", "s", &cfg.input, &err));
  platform::Configure(cfg);
  ASSERT_NE(platform::OpenOutput("t", 640, 480), nullptr);
  uint8_t keys[256];
  platform::GetKeyboardState(keys);
  // The key press stands before the message, so it applies at once, while the release stands
  // behind it and has to wait although it is due in the same frame.
  EXPECT_EQ(keys[platform::VK_RETURN], platform::KeyDown);
  platform::GetKeyboardState(keys);
  EXPECT_EQ(keys[platform::VK_RETURN], platform::KeyDown);  // still held back by the message
  ASSERT_TRUE(platform::PeekMessage());
  platform::Message msg;
  // Set beforehand to prove that GetMessage writes the field, since a scripted message is not a
  // request to quit.
  msg.quit = true;
  EXPECT_TRUE(platform::GetMessage(&msg));
  EXPECT_FALSE(msg.quit);
  EXPECT_FALSE(platform::PeekMessage());
  platform::GetKeyboardState(keys);
  // Taking the message freed the events behind it, so this read sees the release.
  EXPECT_EQ(keys[platform::VK_RETURN], 0);
  // Frame 0 has a tick of 500, frame 1 has none and keeps that reading, and frame 2 sets 480. The
  // clock may therefore go backwards, and presenting a frame adds nothing to it.
  const uint32_t ticks[] = {500, 500, 480};
  for (uint32_t t : ticks) {
    EXPECT_EQ(platform::GetTickCount(), t);
    platform::Present(nullptr);
  }
  platform::CloseOutput();
}

// A move off the screen is reported whole (the game's mouse clamps it), but the
// pointer then rests on the edge, so the next move lands where the script says.
TEST(Headless, AMoveAfterOneOffTheScreenLandsOnItsPosition) {
  platform::Config cfg;
  cfg.headless = true;
  std::string err;
  ASSERT_TRUE(platform::ParseInputScript("0 move 700 -20\n1 move 600 100\n", "s", &cfg.input, &err));
  platform::Configure(cfg);
  ASSERT_NE(platform::OpenOutput("t", 640, 480), nullptr);
  ASSERT_TRUE(platform::AcquireMouse());
  platform::MouseSample m;
  ASSERT_EQ(platform::ReadMouse(&m), platform::MouseRead::Ok);
  // The pointer starts in the centre, 320, 240, so the first move reads as 380, -260, past the
  // right and top edges.
  EXPECT_EQ(m.dx, 700 - 320);
  EXPECT_EQ(m.dy, -20 - 240);
  ASSERT_EQ(platform::ReadMouse(&m), platform::MouseRead::Ok);
  EXPECT_EQ(m.dx, 0);          // reported once
  platform::Present(nullptr);  // frame 0 done: the events of frame 1 apply
  ASSERT_EQ(platform::ReadMouse(&m), platform::MouseRead::Ok);
  // The pointer was left at 639, 0, so the way to 600, 100 is -39, 100. Measured from the scripted
  // 700, -20 it would be -100, 120, and a game that clamps its own pointer would end up in the
  // wrong place.
  EXPECT_EQ(m.dx, 600 - 639);
  EXPECT_EQ(m.dy, 100 - 0);
  platform::CloseOutput();
}

// The desktop tick counter counts from a moment long before the game started,
// as an uptime counter does, so the frame loop's first measuring window closes
// on the very first frame on the desktop too.
TEST(Desktop, TickCounterStartsFarFromZero) {
  // SDL's dummy driver opens a window without a display. The variable has to be set before
  // OpenOutput for SDL to pick it up.
  setenv("SDL_VIDEODRIVER", "dummy", 1);
  platform::Config cfg;
  cfg.window = true;
  platform::Configure(cfg);
  ASSERT_NE(platform::OpenOutput("t", 64, 48), nullptr);
  // Readings are in milliseconds, so the counter has to be past 3000 right after the start.
  EXPECT_GT(platform::GetTickCount() * 0.001, 3.0);
  platform::CloseOutput();
  // The configuration outlives the test, so the defaults are restored for whichever test runs next
  // in this process.
  platform::Configure(platform::Config{});
  unsetenv("SDL_VIDEODRIVER");
}

// The back buffer's memory: zeroed and usable to its last byte for the sizes
// the game asks for, none for nothing.
TEST(FrameMemory, ZeroedAndWholeForEverySize) {
  // The smallest size is one pixel, the next a 640 x 480 frame of 1228800 bytes, and the last runs
  // four bytes past 2 MiB.
  for (const size_t bytes : {size_t{4}, size_t{640 * 480 * 4}, size_t{(2u << 20) + 4}}) {
    auto* p = static_cast<uint8_t*>(platform::AllocateFrameMemory(bytes));
    ASSERT_NE(p, nullptr) << bytes;
    // A step of 4093 is a little less than 4096, so each 4 KiB page is touched at least once
    // without reading every byte.
    for (size_t k = 0; k < bytes; k += 4093) EXPECT_EQ(p[k], 0) << bytes << " at " << k;
    // The steps can miss the last byte: for 1228800 bytes they stop at 1227900. It is therefore
    // checked separately.
    EXPECT_EQ(p[bytes - 1], 0);
    // Writing both ends shows that the memory can be written over its full length, not just read.
    p[0] = p[bytes - 1] = 0xAB;
    platform::FreeFrameMemory(p);
  }
  // Nothing is allocated for a size of zero, and FreeFrameMemory accepts the null pointer that
  // comes back, so callers can pass it on without a check.
  EXPECT_EQ(platform::AllocateFrameMemory(0), nullptr);
  platform::FreeFrameMemory(nullptr);
}
