#pragma once
// The resource directory (what ships with the game) and the documents directory
// (what the game writes), and whole-file access.
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include <sys/types.h>

namespace pf {

// An exclusive lock on a file, held until this is destroyed (or the process ends).
class FileLock {
 public:
  FileLock() = default;
  explicit FileLock(int descriptor) : descriptor_(descriptor) {}
  explicit FileLock(std::string whyNot) : whyNot_(std::move(whyNot)) {}
  FileLock(FileLock&& other) noexcept : descriptor_(other.descriptor_), whyNot_(std::move(other.whyNot_)) {
    other.descriptor_ = -1;
  }
  FileLock& operator=(FileLock&&) = delete;
  FileLock(const FileLock&) = delete;
  FileLock& operator=(const FileLock&) = delete;
  ~FileLock();

  bool held() const { return descriptor_ >= 0; }
  // Why it is not held: the system's reason, or that another process holds it.
  const std::string& whyNot() const { return whyNot_; }

 private:
  int descriptor_ = -1;
  std::string whyNot_;
};

// What stands at a path now.
struct PathState {
  enum class Kind {
    Missing,  // nothing at all
    Regular,  // a regular file (or a link to one)
    Other,    // a folder, a FIFO, a device: nothing to open as a file
    Unknown,  // the system cannot tell now, or a link to a file not there now (see reason)
  } kind = Kind::Missing;
  std::string reason;  // the system's words, for Other and Unknown
  std::uint64_t size = 0;
  dev_t device = 0;
  ino_t inode = 0;

  bool regular() const { return kind == Kind::Regular; }
  bool sameFileAs(const PathState& other) const {
    return regular() && other.regular() && device == other.device && inode == other.inode;
  }
};

class Files {
 public:
  // An empty documents directory means there is none: nothing is written anywhere.
  Files(std::string resourceDir, std::string documentsDir);

  const std::string& resourceDir() const { return resourceDir_; }
  const std::string& documentsDir() const { return documentsDir_; }
  bool hasDocuments() const { return !documentsDir_.empty(); }
  std::string resourcePath(const std::string& name) const;
  // Empty when there is no documents directory.
  std::string documentsPath(const std::string& name) const;

  // A regular file's whole content, when it holds no more than `mostBytes`; never
  // blocks on a FIFO or a device, and reads nothing else. Nullopt where it cannot
  // be read, with errno saying why (EFBIG: longer than `mostBytes`).
  std::optional<std::string> read(const std::string& path, std::size_t mostBytes) const {
    return readBytes(path, mostBytes);
  }
  // The same for any path. A system short of descriptors or memory (EMFILE,
  // ENFILE, ENOMEM) is asked again a moment later, as other threads may just be
  // letting go of some.
  static std::optional<std::string> readBytes(const std::string& path, std::uint64_t mostBytes);
  // A regular file's first `count` bytes, fewer where it is shorter; errno says why where there are none.
  static std::optional<std::string> readStart(const std::string& path, std::size_t count);
  // Whether a failure with this errno is for want of resources (descriptors,
  // memory), so that the same read may well succeed later.
  static bool forWantOfResources(int error);
  bool write(const std::string& path, const std::string& data) const;
  PathState stateOf(const std::string& path) const;
  // Whether a name is taken: anything stands at the path, even a link to nothing.
  // Unknown where the system cannot tell (a name too long, an I/O error), with its
  // reason in `reason`.
  enum class Presence { Absent, Present, Unknown };
  Presence presenceOf(const std::string& path, std::string* reason = nullptr) const;
  // Replaces `to` with `from` in one step (same directory); the system's reason
  // in `reason` when it fails.
  bool rename(const std::string& from, const std::string& to, std::string* reason = nullptr) const;
  bool remove(const std::string& path) const;

  // A name beside `path` that no other process uses, for a file written whole
  // and then renamed over `path`.
  static std::string temporaryPathFor(const std::string& path);
  // What `folder` holds (with `recursive`, its subfolders too), listed with the
  // error as a value: a listing that fails partway gives what it found so far,
  // with the system's reason in `reason`.
  static std::vector<std::filesystem::directory_entry> entriesOf(const std::string& folder, bool recursive = false,
                                                                 std::string* reason = nullptr);
  // Removes the temporary files beside `path` left by processes that no longer
  // run; the paths removed. Where the folder cannot be listed to its end, the
  // system's reason in `reason`, and the rest is left.
  std::vector<std::string> removeLeftoverTemporaries(const std::string& path, std::string* reason = nullptr) const;
  // Waits up to `patience` until this process holds the lock on `path` (a regular
  // file, created if missing); not held when the time passes or the file cannot be opened.
  static FileLock lockExclusively(const std::string& path, std::chrono::milliseconds patience);

 private:
  std::string resourceDir_, documentsDir_;
};

}  // namespace pf
