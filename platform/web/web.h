// Services of the browser page for the web build's entry point: the page's
// URL options, file downloads into the virtual file system, the frame loop
// driven by the browser and the end of the program. Only the web build has
// them; the platform interface itself (platform/platform.h) is the same as
// natively, implemented over the page's canvas.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace platform::web {

// One parameter of the page URL's query as command-line words: "frames=9"
// gives {"--frames", "9"}, "window" {"--window"}, "C=/tmp" {"-C", "/tmp"}
// (one-letter keys take one dash); values are percent-decoded.
struct PageParameter {
  std::string key;                 // as in the URL, "frames"
  std::vector<std::string> words;  // the option's word and its value, if any
};
// The page URL's query, parameter by parameter in their order.
std::vector<PageParameter> PageParameters();

// One warning on the browser console.
void Warn(const std::string& text);

// Downloads url (relative to the page) into path of the virtual file system;
// done(true) follows from the browser's event loop, done(false) when the
// download failed.
void FetchFile(const std::string& url, const std::string& path, void (*done)(bool ok));

// Calls step once per animation frame until it returns false. Returns at once;
// the browser drives the loop.
void RunFrameLoop(bool (*step)());

// Ends the program with this exit status: the frame loop stops, the page's
// events no longer reach it, and the page shows the status, offers a new
// game and resolves its "vornExit" promise with the status.
[[noreturn]] void Exit(int32_t status);

// Shows text in the page's message area (and on the console as an error).
void ShowError(const std::string& text);

}  // namespace platform::web
