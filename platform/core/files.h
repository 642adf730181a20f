#pragma once
// The resource directory (what ships with the game) and the documents directory
// (what the game writes), and whole-file access.
#include <optional>
#include <string>

namespace pf {

class Files {
 public:
  Files(std::string resourceDir, std::string documentsDir);

  const std::string& resourceDir() const { return resourceDir_; }
  const std::string& documentsDir() const { return documentsDir_; }
  std::string resourcePath(const std::string& name) const;
  std::string documentsPath(const std::string& name) const;

  std::optional<std::string> read(const std::string& path) const;
  bool write(const std::string& path, const std::string& data) const;
  bool canOpen(const std::string& path) const;
  bool exists(const std::string& path) const;
  // Replaces `to` with `from` in one step (same directory).
  bool rename(const std::string& from, const std::string& to) const;
  bool remove(const std::string& path) const;

 private:
  std::string resourceDir_, documentsDir_;
};

}  // namespace pf
