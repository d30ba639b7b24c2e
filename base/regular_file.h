// Opening files the user names or may replace: only a regular file is opened,
// and the check happens before anything can block, so a FIFO, a device or a
// directory in place of a file is refused at once instead of hanging. Every
// file the game reads or writes goes through here: data, scripts, saves,
// logs, recordings, screenshots and settings.
#pragma once

#include <cstddef>
#include <cstdio>
#include <string>

enum class OpenResult { Ok, CannotOpen, NotRegular, Link };

// Opens path for reading ("rb") into *file when it names a regular file (a
// link to one is followed); *file is null unless the result is Ok. The
// caller owns and closes the file.
OpenResult OpenRegularFile(const char* path, std::FILE** file);

// How a file opened for writing begins.
enum class WriteMode {
  Truncate,  // emptied, or created
  Append,    // written at its end, or created
  Create,    // created; an existing file (or link) of that name is refused
};
// Opens path for writing ("wb" / "ab") into *file: never through a link
// (Link), never a FIFO, device or directory (NotRegular), without blocking.
// On failure errno tells why. The caller owns and closes the file.
OpenResult OpenRegularFileForWriting(const char* path, WriteMode mode, std::FILE** file);

// What a failed open means, for messages: "it is not a regular file", ...
std::string DescribeOpenFailure(OpenResult r, int err);

// Replaces the file at `path` with `size` bytes: they are written to a fresh
// temporary file beside it (created exclusively, its name this process's
// own), flushed to the disk and renamed over `path`, so a reader sees the
// old file or the new one whole, a link at `path` is replaced and never
// written through, and two processes replacing one file never mix their
// bytes. A `path` that is neither absent, a regular file nor a link is
// refused. Temporaries that processes no longer running left for `path` are
// removed first. On failure returns false with the reason in *why (naming
// the file it concerns) and leaves `path` as it was.
bool ReplaceFile(const std::string& path, const void* data, size_t size, std::string* why);

// ReplaceFile in two steps, for a change of several files that is to be
// taken whole or not at all: the bytes written to the temporary (*tmp names
// it), then renamed over path (false with *why; the temporary is removed)
// or dropped.
bool WriteReplacement(const std::string& path, const void* data, size_t size, std::string* tmp,
                      std::string* why);
bool CommitReplacement(const std::string& tmp, const std::string& path, std::string* why);
void DropReplacement(const std::string& tmp);

// The temporary name ReplaceFile uses for `path` in process `pid`.
std::string ReplacementTempName(const std::string& path, long pid);
