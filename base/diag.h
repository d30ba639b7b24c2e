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
// The report's text for a given local time (what _assert writes).
std::string FormatAssertReport(const char* txt, const char* file, int32_t line, const std::tm& when);

// A second reader of every log text after it is written: the browser's
// console and page, which cannot see the files. file is "messages.txt" or
// "errors.txt"; txt is what was appended. Null (the default) for none.
using LogEcho = void (*)(const char* file, const char* txt);
void SetLogEcho(LogEcho echo);

void PrintMsg(const char* txt);    // appends txt unchanged to "messages.txt"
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
