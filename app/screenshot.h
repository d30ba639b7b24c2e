// Screenshots: those asked for on the command line and those the player asks
// for with F12, each the composed frame (cursor included) written as a 24-bit
// BMP just before it is presented.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct Screenshot {
  int32_t frame = 0;  // written after this frame (0-based) is composed
  std::string file;
};

// Replaces the list of requested screenshots.
void SetScreenshots(std::vector<Screenshot> shots);
// Writes every requested screenshot of this frame; w x h pixels of 0x00RRGGBB.
void WriteScreenshots(const uint32_t* pixels, int32_t w, int32_t h, int32_t frame);
// After the run: one line on stderr for every requested screenshot that was
// not written (the file could not be written, or the frame never came).
// Returns how many there were; the program then ends with a failure status.
int32_t ReportMissingScreenshots();

// The player's screenshot (F12): the next composed frame is written.
void RequestNumberedScreenshot();
// Writes the requested player's screenshot, if any, as the first free name of
// "shot0001.bmp" to "shot9999.bmp" in the working directory (an existing file
// is never overwritten) and logs the name, or the failure, in "messages.txt".
// Returns that line (without its newline; it stays until the next call), or
// null when no screenshot was asked for.
const char* WriteNumberedScreenshot(const uint32_t* pixels, int32_t w, int32_t h);
