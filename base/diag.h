// Diagnostics: the progress log "messages.txt", the error log "errors.txt"
// with the fatal assertion report, result-code names and a memory probe.
// Every call opens, writes and closes its file, so a line is on disk as soon
// as the call returns.
#pragma once

#include <cstdint>
#include <ctime>
#include <string>

// Appends a report naming txt, the caller's module and line to "errors.txt",
// writes the same report to stderr, and ends the process with exit status 1.
[[noreturn]] void _assert(const char* txt, const char* file, int32_t line);
// What follows the report: by default the process exits with status 1. A
// fuzzing harness installs a hook that unwinds instead; it must not return.
using AssertExitHook = void (*)();
void SetAssertExitHook(AssertExitHook hook);
// txt with every control character but a tab and a final line break written
// as an escape ("\\n", "\\x07"), so a name inside it cannot break a log's lines.
std::string OneLine(const std::string& txt);
// The report's text for a given local time (what _assert writes). Names in
// txt come escaped by OneLine from whoever puts them there.
std::string FormatAssertReport(const char* txt, const char* file, int32_t line, const std::tm& when);

// Where both logs are written: "" (the default) is the working directory.
// For harnesses that must not change the working directory.
void SetLogDirectory(const std::string& dir);

// A second reader of every log text after it is written: the browser's
// console and page, which cannot see the files. file is "messages.txt" or
// "errors.txt"; txt is what was appended. Null (the default) for none.
using LogEcho = void (*)(const char* file, const char* txt);
void SetLogEcho(LogEcho echo);

// The logs are regular files only, never written through a link; one that
// cannot be written is named once on stderr and the game goes on.
void PrintMsg(const char* txt);    // appends txt to "messages.txt", control characters escaped (OneLine)
void ClearMsg(const char* txt);    // empties "messages.txt"; txt is not used
void MessageLog(const char* txt);  // appends txt unchanged to "errors.txt"
void MessageLog(int32_t count);    // appends count in decimal to "errors.txt"

// The symbolic name of a display or input result code, or "Unknown".
const char* DecodeError(uint32_t r);

// Free memory probe, in bytes: falls when memory is taken, rises when given back.
int32_t GetFreeMem();
extern int32_t mfree;  // the baseline taken by MemCheck; 0 until then
void MemCheck();
void MemLog(const char* procn);
