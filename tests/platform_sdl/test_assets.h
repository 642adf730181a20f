#pragma once
// A throw-away resource directory for the SDL smoke tests: a small PNG and WAV
// made here, a font and an MP3 taken from the game's own assets when present.
#include <filesystem>
#include <optional>
#include <string>

namespace pf::sdl::test {

struct TestAssets {
  std::filesystem::path root;          // the resource directory
  std::filesystem::path documents;     // an empty documents directory
  std::optional<std::string> mp3;      // below root, when the game ships one
  bool hasFont = false;

  explicit TestAssets(const std::string& name);
  ~TestAssets();
  TestAssets(const TestAssets&) = delete;
  TestAssets& operator=(const TestAssets&) = delete;
};

// A PNG of one colour (0xRRGGBB), `w` by `h` pixels, written with SDL_image.
bool writePng(const std::filesystem::path& path, int w, int h, unsigned rgb);
// A disc `size` across of one colour (0xRRGGBB) with a soft edge, clear around it.
bool writeDisc(const std::filesystem::path& path, int size, unsigned rgb);
// An opaque picture whose colour changes across and down, so any shift or
// stretch shows in its pixels.
bool writeGradient(const std::filesystem::path& path, int w, int h);
// An opaque picture of one-pixel stripes: each way of shrinking it shows in its pixels.
bool writeStripes(const std::filesystem::path& path, int w, int h);
// A mono 16-bit WAV of a tone lasting `ms`.
bool writeWav(const std::filesystem::path& path, int ms);

}  // namespace pf::sdl::test
