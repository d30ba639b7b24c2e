/*
 * Writes two text logs, builds and delivers the fatal assertion report, names numeric result codes
 * and compares heap use against a baseline. Appended text passes through AppendTo, which has
 * WriteLog open, write and close the file and then hands the same text to the echo hook. PrintMsg
 * escapes its text first; the error log takes text as given. The log directory, the hooks and the
 * memory baseline are plain globals without locking, so they are best set before other code starts
 * logging.
 */
#include "base/diag.h"

#include <malloc.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <ctime>

#include "base/regular_file.h"

namespace {

constexpr const char* MessagesFile = "messages.txt";
constexpr const char* ErrorsFile = "errors.txt";

const char* const days[7] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};

std::string g_logDir;  // empty: the working directory
LogEcho g_echo = nullptr;

// Built anew for each write, so a changed directory takes effect with the next line: "logs" and
// "messages.txt" give "logs/messages.txt".
std::string LogPath(const char* name) { return g_logDir.empty() ? std::string(name) : g_logDir + "/" + name; }

// A log that cannot be written is named on stderr once per run; its text is
// lost for the file and the caller goes on.
void LogFailed(const char* name, OpenResult opened, int err) {
  // One flag per log, so a failing "messages.txt" does not silence the notice for "errors.txt".
  // The choice compares pointers, not characters: callers must pass the constants MessagesFile or
  // ErrorsFile themselves.
  static bool told[2] = {false, false};
  bool& once = told[name == ErrorsFile ? 1 : 0];
  if (once) return;
  once = true;
  std::fprintf(stderr, "vorn: cannot write %s (%s); its lines are lost\n", LogPath(name).c_str(),
               DescribeOpenFailure(opened, err).c_str());
}

// Failures end in LogFailed and are not returned, so callers cannot tell a lost line from a
// written one.
void WriteLog(const char* name, WriteMode mode, const char* txt) {
  std::FILE* f = nullptr;
  const OpenResult opened = OpenRegularFileForWriting(LogPath(name).c_str(), mode, &f);
  if (opened != OpenResult::Ok) return LogFailed(name, opened, errno);
  // Empty text counts as written whatever fputs returns, because ClearMsg passes "" merely to
  // truncate the file.
  bool ok = std::fputs(txt, f) >= 0 || !*txt;
  // Taken before fclose, which may overwrite errno.
  int err = errno;
  // The text may still sit in the stream's buffer until here, so a full disk can first show up in
  // fclose. An earlier failure keeps its own reason.
  if (std::fclose(f) != 0 && ok) {
    ok = false;
    err = errno;
  }
  // CannotOpen stands for a failed write too, since DescribeOpenFailure then gives the system's
  // text for err.
  if (!ok) LogFailed(name, OpenResult::CannotOpen, err);
}

// name is the log's file name; the echo sees it without the log directory.
void AppendTo(const char* name, const char* txt) {
  WriteLog(name, WriteMode::Append, txt);
  // Runs even when the file could not be written, so the echo may be the only place the text
  // arrives. Emptying the log bypasses this function and is not echoed.
  if (g_echo) g_echo(name, txt);
}

struct CodeName {
  uint32_t code;
  const char* name;
};

// Adds the decimal number to the common base of the display codes: DD(450) is 0x887601C2.
constexpr uint32_t DD(uint32_t n) { return 0x88760000u + n; }

// Result codes of the display and input interfaces; one name per value.
const CodeName kCodes[] = {
    {0x00000000u, "DD_OK"},
    {0x80004001u, "DDERR_UNSUPPORTED"},
    {0x80004002u, "DIERR_NOINTERFACE"},
    {0x80004005u, "DDERR_GENERIC"},
    {0x80040110u, "DIERR_NOAGGREGATION"},
    {0x80040154u, "DIERR_DEVICENOTREG"},
    {0x800401F0u, "DDERR_NOTINITIALIZED"},
    {0x80040200u, "DIERR_INSUFFICIENTPRIVS"},
    {0x80040201u, "DIERR_DEVICEFULL"},
    {0x80040202u, "DIERR_MOREDATA"},
    {0x80040203u, "DIERR_NOTDOWNLOADED"},
    {0x80040204u, "DIERR_HASEFFECTS"},
    {0x80040205u, "DIERR_NOTEXCLUSIVEACQUIRED"},
    {0x80040206u, "DIERR_INCOMPLETEEFFECT"},
    {0x80040207u, "DIERR_NOTBUFFERED"},
    {0x80040208u, "DIERR_EFFECTPLAYING"},
    {0x80070002u, "DIERR_NOTFOUND"},
    {0x80070005u, "DIERR_OTHERAPPHASPRIO"},
    {0x8007000Cu, "DIERR_NOTACQUIRED"},
    {0x8007000Eu, "DDERR_OUTOFMEMORY"},
    {0x80070015u, "DIERR_NOTINITIALIZED"},
    {0x8007001Eu, "DIERR_INPUTLOST"},
    {0x80070057u, "DDERR_INVALIDPARAMS"},
    {0x80070077u, "DIERR_BADDRIVERVER"},
    {0x800700AAu, "DIERR_ACQUIRED"},
    {0x8007047Eu, "DIERR_OLDDIRECTINPUTVERSION"},
    {0x80070481u, "DIERR_BETADIRECTINPUTVERSION"},
    {0x800704DFu, "DIERR_ALREADYINITIALIZED"},
    {DD(5), "DDERR_ALREADYINITIALIZED"},
    {DD(10), "DDERR_CANNOTATTACHSURFACE"},
    {DD(20), "DDERR_CANNOTDETACHSURFACE"},
    {DD(40), "DDERR_CURRENTLYNOTAVAIL"},
    {DD(55), "DDERR_EXCEPTION"},
    {DD(90), "DDERR_HEIGHTALIGN"},
    {DD(95), "DDERR_INCOMPATIBLEPRIMARY"},
    {DD(100), "DDERR_INVALIDCAPS"},
    {DD(110), "DDERR_INVALIDCLIPLIST"},
    {DD(120), "DDERR_INVALIDMODE"},
    {DD(130), "DDERR_INVALIDOBJECT"},
    {DD(145), "DDERR_INVALIDPIXELFORMAT"},
    {DD(150), "DDERR_INVALIDRECT"},
    {DD(160), "DDERR_LOCKEDSURFACES"},
    {DD(170), "DDERR_NO3D"},
    {DD(180), "DDERR_NOALPHAHW"},
    {DD(205), "DDERR_NOCLIPLIST"},
    {DD(210), "DDERR_NOCOLORCONVHW"},
    {DD(212), "DDERR_NOCOOPERATIVELEVELSET"},
    {DD(215), "DDERR_NOCOLORKEY"},
    {DD(220), "DDERR_NOCOLORKEYHW"},
    {DD(222), "DDERR_NODIRECTDRAWSUPPORT"},
    {DD(225), "DDERR_NOEXCLUSIVEMODE"},
    {DD(230), "DDERR_NOFLIPHW"},
    {DD(240), "DDERR_NOGDI"},
    {DD(250), "DDERR_NOMIRRORHW"},
    {DD(255), "DDERR_NOTFOUND"},
    {DD(260), "DDERR_NOOVERLAYHW"},
    {DD(280), "DDERR_NORASTEROPHW"},
    {DD(290), "DDERR_NOROTATIONHW"},
    {DD(310), "DDERR_NOSTRETCHHW"},
    {DD(316), "DDERR_NOT4BITCOLOR"},
    {DD(317), "DDERR_NOT4BITCOLORINDEX"},
    {DD(320), "DDERR_NOT8BITCOLOR"},
    {DD(330), "DDERR_NOTEXTUREHW"},
    {DD(335), "DDERR_NOVSYNCHW"},
    {DD(340), "DDERR_NOZBUFFERHW"},
    {DD(350), "DDERR_NOZOVERLAYHW"},
    {DD(360), "DDERR_OUTOFCAPS"},
    {DD(380), "DDERR_OUTOFVIDEOMEMORY"},
    {DD(382), "DDERR_OVERLAYCANTCLIP"},
    {DD(384), "DDERR_OVERLAYCOLORKEYONLYONEACTIVE"},
    {DD(387), "DDERR_PALETTEBUSY"},
    {DD(400), "DDERR_COLORKEYNOTSET"},
    {DD(410), "DDERR_SURFACEALREADYATTACHED"},
    {DD(420), "DDERR_SURFACEALREADYDEPENDENT"},
    {DD(430), "DDERR_SURFACEBUSY"},
    {DD(435), "DDERR_CANTLOCKSURFACE"},
    {DD(440), "DDERR_SURFACEISOBSCURED"},
    {DD(450), "DDERR_SURFACELOST"},
    {DD(460), "DDERR_SURFACENOTATTACHED"},
    {DD(470), "DDERR_TOOBIGHEIGHT"},
    {DD(480), "DDERR_TOOBIGSIZE"},
    {DD(490), "DDERR_TOOBIGWIDTH"},
    {DD(510), "DDERR_UNSUPPORTEDFORMAT"},
    {DD(520), "DDERR_UNSUPPORTEDMASK"},
    {DD(537), "DDERR_VERTICALBLANKINPROGRESS"},
    {DD(540), "DDERR_WASSTILLDRAWING"},
    {DD(560), "DDERR_XALIGN"},
    {DD(561), "DDERR_INVALIDDIRECTDRAWGUID"},
    {DD(562), "DDERR_DIRECTDRAWALREADYCREATED"},
    {DD(563), "DDERR_NODIRECTDRAWHW"},
    {DD(564), "DDERR_PRIMARYSURFACEALREADYEXISTS"},
    {DD(565), "DDERR_NOEMULATION"},
    {DD(566), "DDERR_REGIONTOOSMALL"},
    {DD(567), "DDERR_CLIPPERISUSINGHWND"},
    {DD(568), "DDERR_NOCLIPPERATTACHED"},
    {DD(569), "DDERR_NOHWND"},
    {DD(570), "DDERR_HWNDSUBCLASSED"},
    {DD(571), "DDERR_HWNDALREADYSET"},
    {DD(572), "DDERR_NOPALETTEATTACHED"},
    {DD(573), "DDERR_NOPALETTEHW"},
    {DD(574), "DDERR_BLTFASTCANTCLIP"},
    {DD(575), "DDERR_NOBLTHW"},
    {DD(576), "DDERR_NODDROPSHW"},
    {DD(577), "DDERR_OVERLAYNOTVISIBLE"},
    {DD(578), "DDERR_NOOVERLAYDEST"},
    {DD(579), "DDERR_INVALIDPOSITION"},
    {DD(580), "DDERR_NOTAOVERLAYSURFACE"},
    {DD(581), "DDERR_EXCLUSIVEMODEALREADYSET"},
    {DD(582), "DDERR_NOTFLIPPABLE"},
    {DD(583), "DDERR_CANTDUPLICATE"},
    {DD(584), "DDERR_NOTLOCKED"},
    {DD(585), "DDERR_CANTCREATEDC"},
    {DD(586), "DDERR_NODC"},
    {DD(587), "DDERR_WRONGMODE"},
    {DD(588), "DDERR_IMPLICITLYCREATED"},
    {DD(589), "DDERR_NOTPALETTIZED"},
    {DD(590), "DDERR_UNSUPPORTEDMODE"},
    {DD(591), "DDERR_NOMIPMAPHW"},
    {DD(592), "DDERR_INVALIDSURFACETYPE"},
    {DD(600), "DDERR_NOOPTIMIZEHW"},
    {DD(601), "DDERR_NOTLOADED"},
    {DD(620), "DDERR_DCALREADYCREATED"},
    {DD(630), "DDERR_NONONLOCALVIDMEM"},
    {DD(640), "DDERR_CANTPAGELOCK"},
    {DD(660), "DDERR_CANTPAGEUNLOCK"},
    {DD(680), "DDERR_NOTPAGELOCKED"},
    {DD(690), "DDERR_MOREDATA"},
    {DD(695), "DDERR_VIDEONOTACTIVE"},
    {DD(699), "DDERR_DEVICEDOESNTOWNSURFACE"},
};
// Adding or removing a row stops the build until this count is changed to match.
static_assert(sizeof(kCodes) / sizeof(kCodes[0]) == 129);

}  // namespace

// A line break or another control character inside a text that names files
// or things read from them would break or garble the log's lines: it is
// written as an escape ("\n", "\x07"); a text's final line break stays.
std::string OneLine(const std::string& txt) {
  std::string out;
  for (size_t k = 0; k < txt.size(); k++) {
    // Unsigned, so bytes from 0x80 up pass the test below unchanged and UTF-8 text survives; as
    // negative chars they would be escaped.
    const auto c = static_cast<unsigned char>(txt[k]);
    const bool last = k + 1 == txt.size();
    // Only the very last character may be a raw line break: "a\nb\n" keeps its second break and
    // has the first escaped. A carriage return is escaped even at the end.
    if ((c >= 0x20 && c != 0x7f) || c == '\t' || (c == '\n' && last)) {
      out += txt[k];
    } else if (c == '\n') {
      out += "\\n";
    } else if (c == '\r') {
      out += "\\r";
    } else {
      static const char hex[] = "0123456789abcdef";
      // Always two digits, high half first: byte 0x1b becomes \x1b and byte 0x07 becomes \x07.
      out += "\\x";
      out += hex[c >> 4];
      out += hex[c & 15];
    }
  }
  return out;
}

int32_t mfree = 0;

namespace {
AssertExitHook g_assertExit = nullptr;
}

void SetAssertExitHook(AssertExitHook hook) { g_assertExit = hook; }

void SetLogEcho(LogEcho echo) { g_echo = echo; }

std::string FormatAssertReport(const char* txt, const char* file, int32_t line, const std::tm& when) {
  char head[96];
  // The fixed buffer takes only the date and time; txt and file, which can be of any length, go
  // into the string below. tm counts months from 0 and years from 1900, so mday 5, mon 2, year 99
  // prints as 5.03.1999.
  std::snprintf(head, sizeof head, "Abnormal termination at %s %i.%02i.%i %i:%02i:%02i.\n",
                days[(when.tm_wday % 7 + 7) % 7], when.tm_mday, when.tm_mon + 1, when.tm_year + 1900,
                when.tm_hour, when.tm_min, when.tm_sec);
  std::string report = head;
  report += "Error: ";
  report += txt;
  report += "\nFile ";
  report += file;
  report += " on line " + std::to_string(line) + ".\n\n";
  return report;
}

void _assert(const char* txt, const char* file, int32_t line) {
  std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  const std::string report = FormatAssertReport(txt, file, line, local);
  // The terminal gets the report too: the player sees it at once, and it is
  // not lost when "errors.txt" cannot be written.
  std::fputs(report.c_str(), stderr);
  std::fflush(stderr);
  AppendTo(ErrorsFile, report.c_str());
  // Comes after both copies of the report are out, since a hook that unwinds never gets back here.
  // Should it return, the process still exits with status 1.
  if (g_assertExit) g_assertExit();
  std::exit(1);
}

void SetLogDirectory(const std::string& dir) { g_logDir = dir; }

// The caller supplies the closing line break; without one the next message continues on the same
// line.
void PrintMsg(const char* txt) { AppendTo(MessagesFile, OneLine(std::string(txt)).c_str()); }

// Creates the file if it does not exist yet.
void ClearMsg(const char*) { WriteLog(MessagesFile, WriteMode::Truncate, ""); }

void MessageLog(const char* txt) { AppendTo(ErrorsFile, txt); }

// Adds no separator: 12 is appended as "12" and the next text follows directly.
void MessageLog(int32_t count) { AppendTo(ErrorsFile, std::to_string(count).c_str()); }

const char* DecodeError(uint32_t r) {
  // The first match wins, so each code needs just one row. The result is a string literal: it
  // stays valid and must not be freed.
  for (const CodeName& c : kCodes)
    if (c.code == r) return c.name;
  return "Unknown";
}

int32_t GetFreeMem() {
  // A fixed address-space budget less what the heap hands out: falls when
  // memory is taken and rises when it is given back.
  constexpr int64_t budget = 0x7FFFFFFF;
#if defined(__GLIBC__)
  const auto info = mallinfo2();
#else
  const auto info = mallinfo();  // C libraries without the 64-bit form (the browser build's)
#endif
  // Large blocks are mapped separately from the heap and counted in hblkhd, so both fields are
  // needed. Widening before the addition keeps the sum from overflowing 32 bits.
  int64_t used = static_cast<int64_t>(info.uordblks) + static_cast<int64_t>(info.hblkhd);
  int64_t avail = budget - used;
  // Use beyond the budget reads as 0, and the budget is the largest int32_t, so the cast loses
  // nothing. With 1000000 bytes in use the result is 2146483647.
  return static_cast<int32_t>(avail < 0 ? 0 : avail);
}

// Call this before the code to be measured and MemLog after it.
void MemCheck() { mfree = GetFreeMem(); }

void MemLog(const char* procn) {
  int32_t cur = GetFreeMem();
  // Only a drop is logged: a baseline of 2000000 and 1999000 now reports 1000. Without a MemCheck
  // the baseline is 0, which GetFreeMem never falls below, so nothing is logged.
  if (cur < mfree) {
    char buf[100];
    std::snprintf(buf, sizeof buf, "Memory leak in %s (%i)\n", procn, mfree - cur);
    PrintMsg(buf);
  }
}
