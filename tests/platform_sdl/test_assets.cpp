/*
 * Builds a temporary resource folder for a test and deletes it when the owning object is
 * destroyed. The constructor makes the folders first, then writes two images and a tone into them,
 * and copies in a font and an MP3 if its lookups find any. The writers also work alone: pictures
 * are filled on an ARGB surface and saved as PNG, sound is written field by field, and failure
 * comes back as false.
 */
#include "test_assets.h"

#include <SDL.h>
#include <SDL_image.h>

#include <cmath>
#include <cstdint>
#include <fstream>
#include <vector>

namespace pf::sdl::test {

namespace fs = std::filesystem;

namespace {

// Lowest byte first, as RIFF needs whatever the machine's own order: 22050 (0x5622) goes out as 22
// 56 00 00.
void put32(std::ofstream& out, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) out.put(char((v >> (8 * i)) & 0xFF));
}
void put16(std::ofstream& out, std::uint16_t v) {
  out.put(char(v & 0xFF));
  out.put(char(v >> 8));
}

// The game's own font if it is there yet, else a common system one.
std::optional<fs::path> someFont() {
  std::error_code ec;
  fs::path shipped = fs::path(POBBLETON_RESOURCE_DIR) / "fonts";
  // Given an error code, a missing fonts folder yields an empty loop instead of an exception, so
  // the system fonts are tried next.
  for (const auto& e : fs::directory_iterator(shipped, ec)) {
    auto ext = e.path().extension().string();
    if (ext == ".ttf" || ext == ".TTF" || ext == ".otf") return e.path();
  }
  for (const char* p : {"/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf",
                        "/usr/share/fonts/truetype/liberation/LiberationSans-Regular.ttf"})
    if (fs::exists(p, ec)) return fs::path(p);
  return std::nullopt;
}

// The smallest MP3 the game ships, so the wait for its end is short.
std::optional<fs::path> someMp3() {
  std::error_code ec;
  std::optional<fs::path> best;
  for (const auto& e : fs::recursive_directory_iterator(fs::path(POBBLETON_RESOURCE_DIR) / "sound", ec))
    if (e.path().extension() == ".mp3" && (!best || e.file_size() < fs::file_size(*best))) best = e.path();
  return best;
}

}  // namespace

bool writePng(const fs::path& path, int w, int h, unsigned rgb) {
  SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_ARGB8888);
  if (!s) return false;
  SDL_FillRect(s, nullptr, 0xFF000000u | rgb);
  bool ok = IMG_SavePNG(s, path.string().c_str()) == 0;
  SDL_FreeSurface(s);
  return ok;
}

namespace {

// A surface of `w` by `h` pixels, each coloured by `argb(x, y)`, saved as a PNG.
template <class Argb>
bool writeComputedPng(const fs::path& path, int w, int h, Argb argb) {
  SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_ARGB8888);
  if (!s) return false;
  SDL_LockSurface(s);
  for (int y = 0; y < h; ++y) {
    // Pitch is the row length in bytes and may exceed w * 4, so each row's start must be computed
    // from it.
    auto* row = reinterpret_cast<std::uint32_t*>(static_cast<std::uint8_t*>(s->pixels) + y * s->pitch);
    for (int x = 0; x < w; ++x) row[x] = argb(x, y);
  }
  SDL_UnlockSurface(s);
  bool ok = IMG_SavePNG(s, path.string().c_str()) == 0;
  SDL_FreeSurface(s);
  return ok;
}

}  // namespace

bool writeDisc(const fs::path& path, int size, unsigned rgb) {
  // Distances run between pixel centres. For size 10 the centre is 4.5 and the radius 5: pixel (0,
  // 4) lies 4.53 away, leaving an edge of 0.47, a coverage of 0.16 and an alpha of 40, while
  // corner (0, 0) falls outside and is clear.
  float centre = float(size) / 2 - 0.5f, radius = float(size) / 2;
  return writeComputedPng(path, size, size, [&](int x, int y) {
    float edge = radius - std::hypot(float(x) - centre, float(y) - centre);
    float coverage = std::fmin(1.0f, std::fmax(0.0f, edge / 3));  // three pixels of soft edge
    return (std::uint32_t(std::lround(coverage * 255)) << 24) | rgb;
  });
}

bool writeGradient(const fs::path& path, int w, int h) {
  return writeComputedPng(path, w, h, [&](int x, int y) {
    return 0xFF000000u | (std::uint32_t(x * 255 / w) << 16) | (std::uint32_t(y * 255 / h) << 8) |
           std::uint32_t((x + y) % 256);
  });
}

bool writeStripes(const fs::path& path, int w, int h) {
  return writeComputedPng(path, w, h, [&](int x, int y) {
    // The pattern moves one pixel sideways every three rows: column 0 is dark in rows 0 to 2 and
    // light in rows 3 to 5.
    return (x + y / 3) % 2 ? 0xFFF0E0D0u : 0xFF102030u;
  });
}

bool writeWav(const fs::path& path, int ms) {
  // For 120 ms this gives 2646 samples, hence 5292 bytes of sound and a RIFF size of 5328; the 36
  // counts the header bytes after the size field. The product must fit in 32 bits, which limits ms
  // to about 194 seconds.
  const std::uint32_t rate = 22050, samples = rate * std::uint32_t(ms) / 1000;
  std::ofstream out(path, std::ios::binary);
  out.write("RIFF", 4);
  put32(out, 36 + samples * 2);
  out.write("WAVEfmt ", 8);
  put32(out, 16);
  put16(out, 1);  // PCM
  put16(out, 1);  // mono
  put32(out, rate);
  put32(out, rate * 2);
  put16(out, 2);
  put16(out, 16);
  out.write("data", 4);
  put32(out, samples * 2);
  for (std::uint32_t i = 0; i < samples; ++i)
    put16(out, std::uint16_t(std::int16_t(8000 * std::sin(2 * M_PI * 440 * double(i) / rate))));
  return bool(out);
}

TestAssets::TestAssets(const std::string& name) {
  TestAssets& a = *this;
  a.root = fs::temp_directory_path() / ("pobbleton-" + name + "-" + std::to_string(SDL_GetPerformanceCounter()));
  a.documents = a.root / "documents";
  for (const char* dir : {"images", "sound", "fonts", "documents"}) fs::create_directories(a.root / dir);
  writePng(a.root / "images" / "red.png", 100, 50, 0xFF0000);
  writePng(a.root / "images" / "green.png", 64, 64, 0x00FF00);
  writeWav(a.root / "sound" / "beep.wav", 120);
  if (auto font = someFont()) {
    fs::copy_file(*font, a.root / "fonts" / font->filename());
    std::ofstream(a.root / "fonts" / "aliases.txt") << "Showcard Gothic\t" << font->filename().string() << "\n";
    a.hasFont = true;
  }
  if (auto mp3 = someMp3()) {
    fs::copy_file(*mp3, a.root / "sound" / mp3->filename());
    a.mp3 = "sound/" + mp3->filename().string();
  }
}

TestAssets::~TestAssets() {
  // Errors go into ec because an exception leaving a destructor would end the program.
  std::error_code ec;
  if (!root.empty()) fs::remove_all(root, ec);
}

}  // namespace pf::sdl::test
