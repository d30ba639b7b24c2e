// Internals shared by the files of the browser back end.
#pragma once

namespace platform::web::detail {

// Sends every log text to the page as well: "messages.txt" line by line to
// the console, "errors.txt" (the fatal reports) to the console and into the
// page; a fatal report then ends the program in the page's way.
void EchoLogsToPage();

}  // namespace platform::web::detail
