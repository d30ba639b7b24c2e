// The page's services for the web build's entry point (platform/web/web.h)
// and the logs' second reader, the browser console.
#include <emscripten.h>
#include <emscripten/html5.h>
#include <emscripten/wget.h>

#include <cstdlib>
#include <cstring>
#include <string>

#include "base/diag.h"
#include "platform/web/web.h"
#include "platform/web/web_local.h"

namespace platform::web {
namespace {

// clang-format off
// The query's parameters, each "key", the group separator and its words
// joined by the unit separator, joined by the record separator; the caller
// frees the text.
EM_JS(char*, JsPageParameters, (), {
  var parameters = [];
  // The separators themselves have no meaning in any option: they are left out.
  var separators = new RegExp('[' + String.fromCharCode(29) + '-' + String.fromCharCode(31) + ']', 'g');
  var plain = function(text) { return text.replace(separators, ""); };
  new URLSearchParams(location.search).forEach(function(value, key) {
    key = plain(key);
    value = plain(value);
    var words = [(key.length == 1 ? '-' : '--') + key];
    if (value.length > 0) words.push(value);
    parameters.push(key + String.fromCharCode(29) + words.join(String.fromCharCode(31)));
  });
  var text = parameters.join(String.fromCharCode(30));
  var size = lengthBytesUTF8(text) + 1;
  var p = _malloc(size);
  stringToUTF8(text, p, size);
  return p;
});

// level: 0 a log line, 1 an error, 2 a warning; the page may watch the lines too.
EM_JS(void, JsConsole, (int level, const char* line), {
  var text = UTF8ToString(line);
  [console.log, console.error, console.warn][level](text);
  if (Module.vornOnLine) Module.vornOnLine(text);
});

// Appending through textContent shows any markup in the text literally; a page without the element
// shows nothing.
EM_JS(void, JsShowText, (const char* text), {
  var box = document.getElementById('messages');
  if (box) box.textContent += UTF8ToString(text);
});

EM_JS(void, JsFrameTime, (double ms), {
  var s = Module.vornFrames || (Module.vornFrames = {count: 0, ms: 0, presentMs: 0});
  s.count++;
  s.ms += ms;
  // Milliseconds from the page's navigation to the end of the first frame.
  if (s.count == 1) s.firstFrameAt = performance.now();
});

EM_JS(void, JsExited, (int status), {
  if (Module.vornStopListening) Module.vornStopListening();
  // The page may start another game, with its own sound: this one's goes.
  if (Module.vornAudio && Module.vornAudio.ctx) Module.vornAudio.ctx.close();
  if (Module.vornOnExit) Module.vornOnExit(status);
});
// clang-format on

// Texts of one file up to their next line end.
struct PendingLine {
  const char* file;
  std::string text;
};
// Echo picks the entry by index, 1 for errors. Separate buffers keep unfinished lines of the two
// files from mixing.
PendingLine g_pending[2] = {{"messages.txt", {}}, {"errors.txt", {}}};

// Text may arrive in pieces: "ab" and then "c\nd" logs "abc" and keeps "d" until its line end
// comes.
void EchoLines(PendingLine& p, const char* txt, bool error) {
  p.text += txt;
  for (size_t end; (end = p.text.find('\n')) != std::string::npos;) {
    // Ends the C string at this line, as the buffer may hold more lines behind it.
    p.text[end] = '\0';
    JsConsole(error, p.text.c_str());
    p.text.erase(0, end + 1);
  }
}

void Echo(const char* file, const char* txt) {
  const bool error = std::strcmp(file, "errors.txt") == 0;
  EchoLines(g_pending[error ? 1 : 0], txt, error);
  if (error) JsShowText(txt);
}

[[noreturn]] void ExitAfterFatalReport() { Exit(1); }

// The callbacks given to Emscripten capture nothing, so the caller's functions wait here. There is
// one slot: a second FetchFile replaces the callback of a fetch still running.
void (*g_fetched)(bool) = nullptr;
bool (*g_step)() = nullptr;

void Tick() {
  const double start = emscripten_get_now();
  const bool more = g_step();
  // Recorded before the loop is cancelled, so the last step counts too.
  JsFrameTime(emscripten_get_now() - start);
  if (!more) emscripten_cancel_main_loop();
}

}  // namespace

void detail::EchoLogsToPage() {
  SetLogEcho(Echo);
  SetAssertExitHook(ExitAfterFatalReport);
}

namespace {

// The pieces of text between the separators; none of an empty text.
std::vector<std::string> Split(const std::string& text, char separator) {
  std::vector<std::string> pieces;
  for (size_t start = 0; !text.empty();) {
    const size_t end = text.find(separator, start);
    pieces.push_back(text.substr(start, end - start));
    if (end == std::string::npos) break;
    start = end + 1;
  }
  return pieces;
}

}  // namespace

std::vector<PageParameter> PageParameters() {
  char* joined = JsPageParameters();
  const std::string text = joined;
  std::free(joined);
  std::vector<PageParameter> parameters;
  for (const std::string& p : Split(text, '\x1e')) {
    const size_t key = p.find('\x1d');
    parameters.push_back({p.substr(0, key), Split(p.substr(key + 1), '\x1f')});
  }
  return parameters;
}

void Warn(const std::string& text) { JsConsole(2, text.c_str()); }

void FetchFile(const std::string& url, const std::string& path, void (*done)(bool ok)) {
  g_fetched = done;
  emscripten_async_wget(
      url.c_str(), path.c_str(), [](const char*) { g_fetched(true); }, [](const char*) { g_fetched(false); });
}

void RunFrameLoop(bool (*step)()) {
  g_step = step;
  // 0: at the browser's animation-frame rate; the call returns at once.
  emscripten_set_main_loop(Tick, 0, 0);
}

void Exit(int32_t status) {
  emscripten_cancel_main_loop();
  // The page may start another game: this one hears nothing more.
  emscripten_html5_remove_all_event_listeners();
  JsExited(status);
  emscripten_force_exit(status);
}

void ShowError(const std::string& text) {
  JsConsole(1, text.c_str());
  // The box only appends, so the line end is added here; the console separates its entries itself.
  JsShowText((text + "\n").c_str());
}

}  // namespace platform::web
