// Opening files the user names or may replace: only a regular file is opened,
// and the check happens before anything can block, so a FIFO, a device or a
// directory in place of a data file is refused at once instead of hanging.
#pragma once

#include <cstdio>

enum class OpenResult { Ok, CannotOpen, NotRegular };

// Opens path for reading ("rb") into *file when it names a regular file;
// *file is null unless the result is Ok. The caller owns and closes the file.
OpenResult OpenRegularFile(const char* path, std::FILE** file);
