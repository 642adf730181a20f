/*
 * Builds paths under the two directories and does whole-file reads, writes and locking, reporting
 * failure through the return value. The only state kept is the two directory strings; file access
 * takes a full path, normally one made by resourcePath or documentsPath. To replace a file whole,
 * write to temporaryPathFor(path), then rename that over path. The lock is advisory, so it holds
 * back only those who also take it.
 */
#include "files.h"

#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace pf {

namespace fs = std::filesystem;

namespace {
// An absolute name replaces dir: "/a" and "/b" give "/b".
std::string join(const std::string& dir, const std::string& name) { return (fs::path(dir) / name).string(); }
}  // namespace

Files::Files(std::string resourceDir, std::string documentsDir)
    : resourceDir_(std::move(resourceDir)), documentsDir_(std::move(documentsDir)) {}

std::string Files::resourcePath(const std::string& name) const { return join(resourceDir_, name); }
std::string Files::documentsPath(const std::string& name) const {
  return hasDocuments() ? join(documentsDir_, name) : std::string();
}

std::optional<std::string> Files::read(const std::string& path) const {
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  std::ostringstream data;
  data << in.rdbuf();
  // An empty file sets failbit on data, not badbit on in, so it gives an empty string rather than
  // nullopt.
  if (in.bad()) return std::nullopt;
  return data.str();
}

bool Files::write(const std::string& path, const std::string& data) const {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  if (!out) return false;
  out.write(data.data(), static_cast<std::streamsize>(data.size()));
  // Pushes the buffer out now, so that a failed write shows in the result.
  out.flush();
  return bool(out);
}

bool Files::canOpen(const std::string& path) const {
  std::ifstream in(path, std::ios::binary);
  return bool(in);
}

bool Files::exists(const std::string& path) const {
  std::error_code ec;
  return fs::exists(path, ec);
}

bool Files::rename(const std::string& from, const std::string& to) const {
  return std::rename(from.c_str(), to.c_str()) == 0;
}

bool Files::remove(const std::string& path) const {
  std::error_code ec;
  // False also when there was nothing to remove.
  return fs::remove(path, ec);
}

std::string Files::temporaryPathFor(const std::string& path) { return path + ".tmp-" + std::to_string(::getpid()); }

FileLock Files::lockExclusively(const std::string& path) {
  int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
  if (fd < 0) return FileLock();
  // Each open has a lock of its own, so two threads of one process exclude each other too.
  while (::flock(fd, LOCK_EX) != 0) {
    // A signal may interrupt the wait; only that is retried.
    if (errno != EINTR) {
      ::close(fd);
      return FileLock();
    }
  }
  return FileLock(fd);
}

FileLock::~FileLock() {
  if (descriptor_ >= 0) ::close(descriptor_);  // closing lets go of the lock
}

}  // namespace pf
