/*
 * Opens a path without blocking, checks the resulting descriptor, and only then wraps it in a
 * stdio stream.
 */
#include "base/regular_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

OpenResult OpenRegularFile(const char* path, std::FILE** file) {
  *file = nullptr;
  // O_NONBLOCK: opening a FIFO for reading would otherwise wait for a writer.
  const int fd = open(path, O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) {
    // Opening a socket fails outright, so stat tells that case apart.
    struct stat st {};
    return stat(path, &st) == 0 && !S_ISREG(st.st_mode) ? OpenResult::NotRegular : OpenResult::CannotOpen;
  }
  struct stat st {};
  // Testing the descriptor, not the path, guarantees that the file checked is the one opened.
  if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    close(fd);
    return OpenResult::NotRegular;
  }
  const int flags = fcntl(fd, F_GETFL);
  if (flags >= 0) fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
  *file = fdopen(fd, "rb");
  if (!*file) {
    close(fd);
    return OpenResult::CannotOpen;
  }
  return OpenResult::Ok;
}
