#pragma once
// A fresh temporary directory per test, removed afterwards.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

namespace testing_support {

class TempDir {
 public:
  TempDir() {
    auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    std::string name = std::string(info ? info->test_suite_name() : "t") + "_" + (info ? info->name() : "t");
    for (char& c : name)
      if (c == '/') c = '_';
    path_ = std::filesystem::temp_directory_path() / ("pobbleton_" + name + "_" + std::to_string(::getpid()));
    std::filesystem::remove_all(path_);
    std::filesystem::create_directories(path_);
  }
  // Pass or fail, and whatever permissions the test took away inside.
  ~TempDir() {
    std::error_code ec;
    letOwnerIn(path_);
    std::filesystem::remove_all(path_, ec);
  }
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  std::string str() const { return path_.string(); }
  std::string file(const std::string& name) const { return (path_ / name).string(); }

 private:
  static void letOwnerIn(const std::filesystem::path& dir) {
    namespace fs = std::filesystem;
    std::error_code ec;
    fs::permissions(dir, fs::perms::owner_all, fs::perm_options::add, ec);
    for (fs::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec))
      if (it->is_directory(ec) && !it->is_symlink(ec)) letOwnerIn(it->path());
  }

  std::filesystem::path path_;
};

// The current directory set to `dir` for the scope, so that what a relative path
// makes lands there and goes with the test's folder.
class InDirectory {
 public:
  explicit InDirectory(const std::filesystem::path& dir) : before_(std::filesystem::current_path()) {
    std::filesystem::current_path(dir);
  }
  ~InDirectory() {
    std::error_code ec;
    std::filesystem::current_path(before_, ec);
  }
  InDirectory(const InDirectory&) = delete;
  InDirectory& operator=(const InDirectory&) = delete;

 private:
  std::filesystem::path before_;
};

// The game's resource folders of `from` in `to`, each file a link to its original,
// so that a test can put damaged files in place of a few.
inline void linkResources(const std::filesystem::path& from, const std::filesystem::path& to) {
  namespace fs = std::filesystem;
  for (const char* dir : {"images", "sound", "fonts", "data"}) {
    fs::create_directories(to / dir);
    for (const auto& e : fs::recursive_directory_iterator(from / dir)) {
      fs::path at = to / fs::relative(e.path(), from);
      if (e.is_directory())
        fs::create_directories(at);
      else
        fs::create_symlink(e.path(), at);
    }
  }
}

// A silent 16-bit mono PCM WAV of the given length.
inline void writeWav(const std::string& path, int ms, int rate = 8000) {
  // 750 ms at 8000 Hz make 6000 samples, or 12000 bytes at two bytes each.
  std::uint32_t samples = std::uint32_t(rate) * ms / 1000, bytes = samples * 2;
  std::ofstream out(path, std::ios::binary);
  auto u32 = [&](std::uint32_t v) { out.write(reinterpret_cast<const char*>(&v), 4); };
  auto u16 = [&](std::uint16_t v) { out.write(reinterpret_cast<const char*>(&v), 2); };
  out.write("RIFF", 4), u32(36 + bytes), out.write("WAVEfmt ", 8), u32(16), u16(1), u16(1), u32(rate),
      u32(rate * 2), u16(2), u16(16), out.write("data", 4), u32(bytes);
  std::string silence(bytes, '\0');
  out.write(silence.data(), std::streamsize(silence.size()));
}

}  // namespace testing_support
