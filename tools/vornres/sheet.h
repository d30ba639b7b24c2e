// Contact sheets: every picture of an archive on one image, each with its
// name written under it, for reviewing the art.
#pragma once

#include <string>

#include "resource/archive_format.h"
#include "tools/common/image.h"

// Pictures are shown over a dark stone grey: key-coloured pixels (the
// picture's top-left colour) as that grey, pure-yellow shadow pixels as the
// grey halved, the way the game draws them. 8-bit masks show as grey levels.
// Entries that are no picture are listed by name only.
bool MakeContactSheet(TArchiveReader* archive, TImage* sheet, std::string* error);
bool WriteSheetBmp(const TImage& sheet, const std::string& path, std::string* error);
