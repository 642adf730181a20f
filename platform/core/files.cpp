/*
 * Reads, writes, inspects and locks files through POSIX calls, and hands failures back as values,
 * with the reason in errno or in a string. Whatever is opened for its content or for a lock goes
 * through openRegular, which turns away anything but regular files, and is held by a Descriptor
 * that closes it on each way out. Temporary names end in the process id, which lets a later run
 * tell leftovers of a finished process from files still in use.
 */
#include "files.h"

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <iterator>
#include <new>
#include <thread>
#include <utility>

#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace pf {

namespace fs = std::filesystem;

namespace {

std::string join(const std::string& dir, const std::string& name) { return (fs::path(dir) / name).string(); }

std::string systemReason(int error) { return std::strerror(error); }

// Waits before asking again for what the system was short of.
constexpr std::chrono::milliseconds kRetryWaits[] = {std::chrono::milliseconds(10), std::chrono::milliseconds(40)};

// A descriptor closed when it goes out of scope.
struct Descriptor {
  // Negative means there is nothing to close, either because the open failed or because release
  // gave the descriptor away.
  int fd;
  explicit Descriptor(int d) : fd(d) {}
  ~Descriptor() {
    if (fd >= 0) {
      int saved = errno;  // closing must not hide why a read failed
      ::close(fd);
      errno = saved;
    }
  }
  Descriptor(const Descriptor&) = delete;
  Descriptor& operator=(const Descriptor&) = delete;
  int release() { return std::exchange(fd, -1); }
};

// O_NONBLOCK: opening a FIFO or a device must not wait for whoever is at its other end.
int openRegular(const std::string& path, int flags, mode_t mode = 0) {
  // The check below asks the open descriptor, not the path, so it judges the very file that was
  // opened even if the name is replaced meanwhile.
  int fd = ::open(path.c_str(), flags | O_NONBLOCK | O_CLOEXEC, mode);
  if (fd < 0) return -1;
  struct stat info {};
  if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
    ::close(fd);
    // Set after the close, which could change errno. A failed fstat is reported as EINVAL too.
    errno = EINVAL;
    return -1;
  }
  return fd;
}

// Signal 0 delivers nothing and only tests whether the process exists. Any error but ESRCH, such
// as EPERM for another user's process, counts as running.
bool processRuns(pid_t pid) { return ::kill(pid, 0) == 0 || errno != ESRCH; }

// A shortage is met with up to three tries: at once, after 10 ms and after another 40 ms.
// Interrupted opens repeat without using up a try, and other errors return at once.
int openForReading(const std::string& path) {
  for (std::size_t attempt = 0;;) {
    int fd = openRegular(path, O_RDONLY);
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
  // `out` must already hold `count` bytes, because read writes straight into its storage. One read
  // may bring less than asked, hence the loop; a 5-byte file read with count 16 leaves `out` 5
  // long.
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

// Stepped with the error as a value: the iterators' own increment throws.
template <typename Iterator>
std::vector<fs::directory_entry> listed(const std::string& folder, std::string* reason) {
  // An error partway keeps the entries found so far, so a list that comes with a reason may be
  // incomplete, and only the reason tells a failed listing from an empty folder.
  std::vector<fs::directory_entry> entries;
  std::error_code ec;
  for (Iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) entries.push_back(*it);
  if (ec && reason) *reason = ec.message();
  return entries;
}

}  // namespace

Files::Files(std::string resourceDir, std::string documentsDir)
    : resourceDir_(std::move(resourceDir)), documentsDir_(std::move(documentsDir)) {}

std::string Files::resourcePath(const std::string& name) const { return join(resourceDir_, name); }
std::string Files::documentsPath(const std::string& name) const {
  return hasDocuments() ? join(documentsDir_, name) : std::string();
}

// The process's descriptor limit, the system's, and memory: shortages that may pass, so waiting
// can help, unlike with a missing file.
bool Files::forWantOfResources(int error) { return error == EMFILE || error == ENFILE || error == ENOMEM; }

std::optional<std::string> Files::readBytes(const std::string& path, std::uint64_t mostBytes) {
  Descriptor in(openForReading(path));
  if (in.fd < 0) return std::nullopt;
  struct stat info {};
  if (::fstat(in.fd, &info) != 0) return std::nullopt;
  // Refuses an oversized file before any memory is reserved for it.
  if (std::uint64_t(info.st_size) > mostBytes) {
    errno = EFBIG;
    return std::nullopt;
  }
  try {
    std::string data;
    data.reserve(std::size_t(info.st_size));
    // Read to the end, not to the size seen: the file may grow or shrink meanwhile.
    char buffer[65536];
    for (;;) {
      ssize_t n = ::read(in.fd, buffer, sizeof buffer);
      if (n < 0 && errno == EINTR) continue;
      if (n < 0) return std::nullopt;
      if (n == 0) return data;
      // Checked again as data arrives, since the file may have grown after fstat. The limit itself
      // is allowed: with mostBytes 100, 100 bytes pass and 101 give EFBIG.
      if (data.size() + std::size_t(n) > mostBytes) {
        errno = EFBIG;
        return std::nullopt;
      }
      data.append(buffer, std::size_t(n));
    }
  } catch (const std::bad_alloc&) {
    // Reported like the system's own shortage, so forWantOfResources recognises it.
    errno = ENOMEM;
    return std::nullopt;
  }
}

// A file shorter than `count` is no failure; the result is just shorter.
std::optional<std::string> Files::readStart(const std::string& path, std::size_t count) {
  Descriptor in(openForReading(path));
  if (in.fd < 0) return std::nullopt;
  try {
    std::string data(count, '\0');
    if (!readInto(in.fd, data, count)) return std::nullopt;
    return data;
  } catch (const std::bad_alloc&) {
    errno = ENOMEM;
    return std::nullopt;
  }
}

// O_TRUNC drops the old content as soon as the file opens, so after a false return the file may
// hold only part of `data`.
bool Files::write(const std::string& path, const std::string& data) const {
  Descriptor out(openRegular(path, O_WRONLY | O_CREAT | O_TRUNC, 0644));
  if (out.fd < 0) return false;
  // One write may take only part of the data, so the next goes on from `done`. Empty data skips
  // the loop and leaves an empty file.
  for (std::size_t done = 0; done < data.size();) {
    ssize_t n = ::write(out.fd, data.data() + done, data.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    done += std::size_t(n);
  }
  // Some file systems tell of a full disk or quota only as the file is closed.
  return ::close(out.release()) == 0;
}

PathState Files::stateOf(const std::string& path) const {
  PathState state;
  struct stat info {};
  if (::stat(path.c_str(), &info) != 0) {
    // Kept because the lstat below may overwrite errno.
    const int error = errno;
    struct stat link {};
    // A link whose file is not there now (its storage not mounted yet) is no missing file.
    if (error == ENOENT && ::lstat(path.c_str(), &link) == 0)
      return {PathState::Kind::Unknown, "a link to a file that is not there"};
    if (error != ENOENT) state = {PathState::Kind::Unknown, systemReason(error)};
    return state;
  }
  // stat follows links, so a link to a regular file passes as Regular, with the size and identity
  // of its target.
  if (!S_ISREG(info.st_mode)) return {PathState::Kind::Other, "not a regular file"};
  state.kind = PathState::Kind::Regular;
  state.size = std::uint64_t(info.st_size);
  // Device and inode together identify a file, whatever path led to it.
  state.device = info.st_dev;
  state.inode = info.st_ino;
  return state;
}

Files::Presence Files::presenceOf(const std::string& path, std::string* reason) const {
  struct stat info {};
  // lstat looks at the name itself, so a link whose target is gone is Present here, while stateOf
  // calls it Unknown. `reason` is filled only for Unknown.
  if (::lstat(path.c_str(), &info) == 0) return Presence::Present;
  if (errno == ENOENT) return Presence::Absent;
  if (reason) *reason = systemReason(errno);
  return Presence::Unknown;
}

bool Files::rename(const std::string& from, const std::string& to, std::string* reason) const {
  // An existing `to` is replaced in one step, so others see the old file or the new one. Both
  // paths must lie on the same file system.
  if (std::rename(from.c_str(), to.c_str()) == 0) return true;
  if (reason) *reason = systemReason(errno);
  return false;
}

bool Files::remove(const std::string& path) const {
  std::error_code ec;
  // False covers both an error and a path that was not there.
  return fs::remove(path, ec);
}

// For save.dat in process 4321 this gives save.dat.tmp-4321. removeLeftoverTemporaries takes such
// names apart, so the two must change together.
std::string Files::temporaryPathFor(const std::string& path) { return path + ".tmp-" + std::to_string(::getpid()); }

std::vector<fs::directory_entry> Files::entriesOf(const std::string& folder, bool recursive, std::string* reason) {
  return recursive ? listed<fs::recursive_directory_iterator>(folder, reason)
                   : listed<fs::directory_iterator>(folder, reason);
}

std::vector<std::string> Files::removeLeftoverTemporaries(const std::string& path, std::string* reason) const {
  std::vector<std::string> removed;
  const std::string prefix = fs::path(path).filename().string() + ".tmp-";
  for (const fs::directory_entry& entry : entriesOf(fs::path(path).parent_path().string(), false, reason)) {
    const std::string name = entry.path().filename().string();
    if (name.rfind(prefix, 0) != 0) continue;
    const std::string digits = name.substr(prefix.size());
    // Nine digits at most keep the number within a 32-bit pid and stol from throwing. A name such
    // as save.dat.tmp-12x is passed over.
    if (digits.empty() || digits.size() > 9 || digits.find_first_not_of("0123456789") != std::string::npos) continue;
    const pid_t pid = pid_t(std::stol(digits));
    std::error_code typeError;
    // A number now used by some unrelated process also counts as running; the leftover then stays
    // for a later call. If the type cannot be read, the entry is kept.
    if (pid <= 0 || pid == ::getpid() || processRuns(pid) || !entry.is_regular_file(typeError)) continue;
    if (remove(entry.path().string())) removed.push_back(entry.path().string());
  }
  return removed;
}

FileLock Files::lockExclusively(const std::string& path, std::chrono::milliseconds patience) {
  // Without O_TRUNC, so taking the lock leaves the file's content as it was.
  Descriptor fd(openRegular(path, O_RDWR | O_CREAT, 0644));
  if (fd.fd < 0) return FileLock(systemReason(errno));
  // Each open has a lock of its own, so two threads of one process exclude each other too.
  const auto giveUp = std::chrono::steady_clock::now() + patience;
  // LOCK_NB makes flock return at once, so the wait can be bounded by polling. With a patience of
  // 25 ms the tries fall at about 0, 10, 20 and 30 ms, and the last gives up; zero patience means
  // one try.
  while (::flock(fd.fd, LOCK_EX | LOCK_NB) != 0) {
    if (errno == EINTR) continue;
    if (errno != EWOULDBLOCK) return FileLock(systemReason(errno));
    if (std::chrono::steady_clock::now() >= giveUp) return FileLock(std::string("another process holds it"));
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  // Ownership passes to the FileLock; were `fd` to keep the descriptor, it would close on return
  // and drop the lock.
  return FileLock(fd.release());
}

FileLock::~FileLock() {
  if (descriptor_ >= 0) ::close(descriptor_);  // closing lets go of the lock
}

}  // namespace pf
