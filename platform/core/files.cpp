#include "files.h"

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <new>
#include <thread>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace pf {

namespace fs = std::filesystem;

namespace {

std::string join(const std::string& dir, const std::string& name) { return (fs::path(dir) / name).string(); }

// Waits before asking again for what the system was short of.
constexpr std::chrono::milliseconds kRetryWaits[] = {std::chrono::milliseconds(10), std::chrono::milliseconds(40)};

class Descriptor {
 public:
  explicit Descriptor(int fd) : fd_(fd) {}
  ~Descriptor() {
    if (fd_ >= 0) {
      int saved = errno;  // closing must not hide why a read failed
      ::close(fd_);
      errno = saved;
    }
  }
  Descriptor(const Descriptor&) = delete;
  Descriptor& operator=(const Descriptor&) = delete;
  int get() const { return fd_; }

 private:
  int fd_;
};

int openForReading(const std::string& path) {
  for (std::size_t attempt = 0;;) {
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd >= 0) return fd;
    if (errno == EINTR) continue;
    if (!Files::forWantOfResources(errno) || attempt == std::size(kRetryWaits)) return -1;
    int saved = errno;
    std::this_thread::sleep_for(kRetryWaits[attempt++]);
    errno = saved;
  }
}

// Up to `count` bytes from `fd` into `out`; false, with errno set, on a failed read.
bool readInto(int fd, std::string& out, std::size_t count) {
  std::size_t done = 0;
  while (done < count) {
    ssize_t n = ::read(fd, out.data() + done, count - done);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return false;
    if (n == 0) break;
    done += std::size_t(n);
  }
  out.resize(done);
  return true;
}

}  // namespace

bool Files::forWantOfResources(int error) { return error == EMFILE || error == ENFILE || error == ENOMEM; }

std::optional<std::string> Files::readBytes(const std::string& path, std::uint64_t most) {
  Descriptor fd(openForReading(path));
  if (fd.get() < 0) return std::nullopt;
  struct stat st {};
  if (::fstat(fd.get(), &st) != 0) return std::nullopt;
  if (S_ISDIR(st.st_mode)) {
    errno = EISDIR;
    return std::nullopt;
  }
  if (st.st_size > 0 && std::uint64_t(st.st_size) > most) {
    errno = EFBIG;
    return std::nullopt;
  }
  try {
    std::string data;
    if (S_ISREG(st.st_mode)) {
      data.resize(std::size_t(st.st_size));
      if (!readInto(fd.get(), data, data.size())) return std::nullopt;
      return data;
    }
    // A pipe or the like says nothing of its length: read until it ends, up to `most`.
    constexpr std::size_t kPiece = 64 * 1024;
    for (std::string piece;;) {
      piece.resize(kPiece);
      if (!readInto(fd.get(), piece, kPiece)) return std::nullopt;
      data += piece;
      if (data.size() > most) {
        errno = EFBIG;
        return std::nullopt;
      }
      if (piece.size() < kPiece) return data;
    }
  } catch (const std::bad_alloc&) {
    errno = ENOMEM;
    return std::nullopt;
  }
}

std::optional<std::string> Files::readStart(const std::string& path, std::size_t count) {
  Descriptor fd(openForReading(path));
  if (fd.get() < 0) return std::nullopt;
  try {
    std::string data(count, '\0');
    if (!readInto(fd.get(), data, count)) return std::nullopt;
    return data;
  } catch (const std::bad_alloc&) {
    errno = ENOMEM;
    return std::nullopt;
  }
}

Files::Files(std::string resourceDir, std::string documentsDir)
    : resourceDir_(std::move(resourceDir)), documentsDir_(std::move(documentsDir)) {}

std::string Files::resourcePath(const std::string& name) const { return join(resourceDir_, name); }
std::string Files::documentsPath(const std::string& name) const {
  return hasDocuments() ? join(documentsDir_, name) : std::string();
}

std::optional<std::string> Files::read(const std::string& path) const { return readBytes(path); }

bool Files::write(const std::string& path, const std::string& data) const {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  if (!out) return false;
  out.write(data.data(), static_cast<std::streamsize>(data.size()));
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
  return fs::remove(path, ec);
}

std::string Files::temporaryPathFor(const std::string& path) { return path + ".tmp-" + std::to_string(::getpid()); }

FileLock Files::lockExclusively(const std::string& path) {
  int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
  if (fd < 0) return FileLock();
  // Each open has a lock of its own, so two threads of one process exclude each other too.
  while (::flock(fd, LOCK_EX) != 0) {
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
