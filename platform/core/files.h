#pragma once
// The resource directory (what ships with the game) and the documents directory
// (what the game writes), and whole-file access.
#include <cstdint>
#include <limits>
#include <optional>
#include <string>

namespace pf {

// An exclusive lock on a file, held until this is destroyed (or the process ends).
class FileLock {
 public:
  FileLock() = default;
  explicit FileLock(int descriptor) : descriptor_(descriptor) {}
  FileLock(FileLock&& other) noexcept : descriptor_(other.descriptor_) { other.descriptor_ = -1; }
  FileLock& operator=(FileLock&&) = delete;
  FileLock(const FileLock&) = delete;
  FileLock& operator=(const FileLock&) = delete;
  ~FileLock();

  bool held() const { return descriptor_ >= 0; }

 private:
  int descriptor_ = -1;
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

  // Nullopt where the file cannot be read, with errno saying why.
  std::optional<std::string> read(const std::string& path) const;
  // The same for a file no longer than `most` bytes: a longer one is not read (EFBIG).
  // A system short of descriptors or memory (EMFILE, ENFILE, ENOMEM) is asked again
  // a moment later, as other threads may just be letting go of some.
  static std::optional<std::string> readBytes(const std::string& path,
                                              std::uint64_t most = std::numeric_limits<std::uint64_t>::max());
  // A file's first `count` bytes, fewer where it is shorter; errno says why where there are none.
  static std::optional<std::string> readStart(const std::string& path, std::size_t count);
  // Whether a failure with this errno is for want of resources (descriptors,
  // memory), so that the same read may well succeed later.
  static bool forWantOfResources(int error);
  bool write(const std::string& path, const std::string& data) const;
  bool canOpen(const std::string& path) const;
  bool exists(const std::string& path) const;
  // Replaces `to` with `from` in one step (same directory).
  bool rename(const std::string& from, const std::string& to) const;
  bool remove(const std::string& path) const;

  // A name beside `path` that no other process uses, for a file written whole
  // and then renamed over `path`.
  static std::string temporaryPathFor(const std::string& path);
  // Waits until this process holds the lock on `path` (created if missing);
  // not held if the file cannot be opened.
  static FileLock lockExclusively(const std::string& path);

 private:
  std::string resourceDir_, documentsDir_;
};

}  // namespace pf
