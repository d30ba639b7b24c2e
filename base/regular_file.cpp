#include "base/regular_file.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <system_error>

namespace {

// What stands at path when an open failed, without following a link.
OpenResult WhyNotOpened(const char* path, bool linkCounts) {
  const int err = errno;
  struct stat st {};
  OpenResult r = OpenResult::CannotOpen;
  if (lstat(path, &st) == 0) {
    if (S_ISLNK(st.st_mode) && linkCounts)
      r = OpenResult::Link;
    else if (!S_ISLNK(st.st_mode) && !S_ISREG(st.st_mode))
      r = OpenResult::NotRegular;
    else if (S_ISLNK(st.st_mode) && stat(path, &st) == 0 && !S_ISREG(st.st_mode))
      r = OpenResult::NotRegular;
  }
  errno = err;
  return r;
}

// The fd as a FILE* once it is known to be a regular file, blocking again.
OpenResult Adopt(int fd, const char* mode, std::FILE** file) {
  struct stat st {};
  if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    close(fd);
    errno = EINVAL;
    return OpenResult::NotRegular;
  }
  const int flags = fcntl(fd, F_GETFL);
  if (flags >= 0) fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
  *file = fdopen(fd, mode);
  if (!*file) {
    const int err = errno;
    close(fd);
    errno = err;
    return OpenResult::CannotOpen;
  }
  return OpenResult::Ok;
}

std::string Err(int err) { return std::strerror(err); }

// The temporaries of `path` that processes no longer running left behind
// (and the single fixed name earlier builds used): regular files only.
void RemoveStaleTemporaries(const std::string& path) {
  namespace fs = std::filesystem;
  const fs::path target(path);
  const std::string prefix = target.filename().string() + ".", suffix = ".tmp";
  const fs::path dir = target.has_parent_path() ? target.parent_path() : fs::path(".");
  std::error_code ec;
  for (fs::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
    const std::string name = it->path().filename().string();
    bool stale = name == prefix + "tmp";  // the fixed name
    if (name.size() > prefix.size() + suffix.size() && name.compare(0, prefix.size(), prefix) == 0 &&
        name.compare(name.size() - suffix.size(), suffix.size(), suffix) == 0) {
      const std::string pid = name.substr(prefix.size(), name.size() - prefix.size() - suffix.size());
      if (pid.size() <= 9 && pid.find_first_not_of("0123456789") == std::string::npos) {
        const long p = std::stol(pid);
        stale = p != static_cast<long>(getpid()) && kill(static_cast<pid_t>(p), 0) != 0 && errno == ESRCH;
      }
    }
    struct stat st {};
    if (stale && lstat(it->path().c_str(), &st) == 0 && S_ISREG(st.st_mode)) unlink(it->path().c_str());
  }
}

}  // namespace

OpenResult OpenRegularFile(const char* path, std::FILE** file) {
  *file = nullptr;
  // O_NONBLOCK: opening a FIFO for reading would otherwise wait for a writer.
  const int fd = open(path, O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return WhyNotOpened(path, false);
  return Adopt(fd, "rb", file);
}

OpenResult OpenRegularFileForWriting(const char* path, WriteMode mode, std::FILE** file) {
  *file = nullptr;
  // O_NOFOLLOW: a link is refused, never written through. O_NONBLOCK: a FIFO
  // without a reader fails at once (ENXIO) instead of waiting for one.
  int flags = O_WRONLY | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC;
  if (mode == WriteMode::Append) flags |= O_APPEND;
  if (mode == WriteMode::Create) flags |= O_EXCL;
  const int fd = open(path, flags, 0644);
  if (fd < 0) {
    const OpenResult r = WhyNotOpened(path, true);
    // Create refuses whatever stands there; EEXIST says so.
    return mode == WriteMode::Create && errno == EEXIST ? OpenResult::CannotOpen : r;
  }
  // Emptied only once it is known to be a regular file.
  struct stat st {};
  if (mode == WriteMode::Truncate && fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && ftruncate(fd, 0) != 0) {
    const int err = errno;
    close(fd);
    errno = err;
    return OpenResult::CannotOpen;
  }
  return Adopt(fd, mode == WriteMode::Append ? "ab" : "wb", file);
}

std::string DescribeOpenFailure(OpenResult r, int err) {
  switch (r) {
    case OpenResult::NotRegular:
      return "it is not a regular file";
    case OpenResult::Link:
      return "it is a link, which is never written through";
    case OpenResult::CannotOpen:
    case OpenResult::Ok:
      break;
  }
  return Err(err);
}

std::string ReplacementTempName(const std::string& path, long pid) {
  return path + "." + std::to_string(pid) + ".tmp";
}

bool WriteReplacement(const std::string& path, const void* data, size_t size, std::string* tmpOut,
                      std::string* why) {
  struct stat st {};
  if (lstat(path.c_str(), &st) == 0 && !S_ISREG(st.st_mode) && !S_ISLNK(st.st_mode)) {
    *why = "cannot replace " + path + " (it is not a regular file)";
    return false;
  }
  RemoveStaleTemporaries(path);
  const std::string tmp = ReplacementTempName(path, static_cast<long>(getpid()));
  // This process's own name: a file or link left there by an earlier process
  // of the same number is stale (unlinking a link leaves what it names);
  // anything else makes the exclusive create fail.
  if (lstat(tmp.c_str(), &st) == 0 && (S_ISREG(st.st_mode) || S_ISLNK(st.st_mode))) unlink(tmp.c_str());
  std::FILE* f = nullptr;
  const OpenResult opened = OpenRegularFileForWriting(tmp.c_str(), WriteMode::Create, &f);
  if (opened != OpenResult::Ok) {
    *why = "cannot create " + tmp + " (" + DescribeOpenFailure(opened, errno) + ")";
    return false;
  }
  bool ok = std::fwrite(data, 1, size, f) == size && std::fflush(f) == 0 && fsync(fileno(f)) == 0;
  int err = errno;
  if (std::fclose(f) != 0 && ok) {
    ok = false;
    err = errno;
  }
  if (!ok) {
    *why = "cannot write " + tmp + " (" + Err(err) + ")";
    unlink(tmp.c_str());
    return false;
  }
  *tmpOut = tmp;
  return true;
}

bool CommitReplacement(const std::string& tmp, const std::string& path, std::string* why) {
  if (std::rename(tmp.c_str(), path.c_str()) == 0) return true;
  *why = "cannot replace " + path + " (" + Err(errno) + ")";
  unlink(tmp.c_str());
  return false;
}

void DropReplacement(const std::string& tmp) { unlink(tmp.c_str()); }

bool ReplaceFile(const std::string& path, const void* data, size_t size, std::string* why) {
  std::string tmp;
  return WriteReplacement(path, data, size, &tmp, why) && CommitReplacement(tmp, path, why);
}
