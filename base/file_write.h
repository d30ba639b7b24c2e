// Writing a whole file so that it is on the disk before anyone relies on it.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// Writes bytes to path (created or emptied), flushed and synced to the disk;
// false with *why naming the file and the system's reason on failure (the
// file may then hold part of the bytes).
bool WriteFlushed(const std::string& path, const std::vector<uint8_t>& bytes, std::string* why);
