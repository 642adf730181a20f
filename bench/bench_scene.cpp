/*
 * Draws the benchmark's PNG files and computes where a sprite stands at a given time. BenchAssets
 * writes the files into its own temporary directory and removes them when destroyed, so it must
 * outlive their readers. The poses depend only on their arguments, so equal times give equal
 * pictures.
 */
#include "bench_scene.h"

#include <SDL.h>
#include <SDL_image.h>

#include <cmath>
#include <fstream>

namespace pf::bench {

namespace fs = std::filesystem;

namespace {

void writeBackground(const fs::path& path) {
  SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, 1600, 1000, 32, SDL_PIXELFORMAT_ARGB8888);
  for (int band = 0; band < 10; ++band) {
    SDL_Rect r{0, band * 100, 1600, 100};
    SDL_FillRect(s, &r, SDL_MapRGB(s->format, Uint8(120 + band * 10), 200, Uint8(240 - band * 10)));
  }
  IMG_SavePNG(s, path.string().c_str());
  SDL_FreeSurface(s);
}

// A disc `size` across with a soft one-pixel edge, coloured by `colour(x, y)`.
template <class Colour>
void writeDisc(const fs::path& path, int size, Colour colour) {
  SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, size, size, 32, SDL_PIXELFORMAT_ARGB8888);
  SDL_LockSurface(s);
  float centre = float(size) / 2 - 0.5f, radius = float(size) / 2;
  for (int y = 0; y < size; ++y)
    for (int x = 0; x < size; ++x) {
      float d = std::hypot(float(x) - centre, float(y) - centre);
      // Fades over the last pixel: at size 200, pixel (0, 99) lies about 99.5 from the centre,
      // giving alpha 127.
      float a = std::fmin(1.0f, std::fmax(0.0f, radius - d));
      auto* row = reinterpret_cast<Uint32*>(static_cast<Uint8*>(s->pixels) + y * s->pitch);
      // The colour must leave its top eight bits clear, because alpha is OR-ed into them.
      row[x] = (Uint32(a * 255) << 24) | colour(x, y);
    }
  SDL_UnlockSurface(s);
  IMG_SavePNG(s, path.string().c_str());
  SDL_FreeSurface(s);
}

}  // namespace

BenchAssets::BenchAssets() {
  root = fs::temp_directory_path() / ("pobbleton-bench-" + std::to_string(SDL_GetPerformanceCounter()));
  fs::create_directories(root / "images");
  writeBackground(root / kBackground);
  writeDisc(root / kSprite, 200,
            [](int x, int y) { return (Uint32(200 + x / 8) << 16) | (Uint32(60 + y / 2) << 8) | 90u; });
  for (int i = 0; i < kFills; ++i) {
    // Each channel must fit a byte: the last fill, i = 7, gives 215, 80, 195.
    Uint32 rgb = (Uint32(40 + i * 25) << 16) | (Uint32(220 - i * 20) << 8) | Uint32(90 + i * 15);
    writeDisc(root / fillPath(i), 400, [rgb](int, int) { return rgb; });
  }
}

std::string fillPath(int i) { return "images/fill_" + std::to_string(i) + ".png"; }

BenchAssets::~BenchAssets() {
  std::error_code ec;
  // With ec, a failed removal is not thrown out of the destructor.
  fs::remove_all(root, ec);
}

SpritePose poseAt(int i, bool there) {
  // Sprite 13 is in column 5, row 1, and moves from (850, 250) to (880, 280).
  float column = float(i % 8), row = float(i / 8);
  if (!there) return SpritePose{100 + column * 150, 100 + row * 150, 0.5f, 1.0f};
  return SpritePose{180 + column * 140, 160 + row * 120, 1.2f, 0.3f};
}

SpritePose driftAt(int i, bool there) {
  float column = float(i % 5), row = float(i / 5);
  if (!there) return SpritePose{150 + column * 240, 200 + row * 400, 1, 1};
  return SpritePose{260 + column * 220, 330 + row * 250, 1, 1};
}

SpritePose poseAtTime(SpritePose (*pose)(int, bool), int i, long t) {
  long leg = t / 1000;
  float k = float(t % 1000) / 1000;
  // Odd legs swap the ends, so there is no jump between legs: t = 1250 is a quarter of the way
  // back.
  SpritePose a = pose(i, leg % 2 == 1), b = pose(i, leg % 2 == 0);
  return SpritePose{a.x + (b.x - a.x) * k, a.y + (b.y - a.y) * k, a.scale + (b.scale - a.scale) * k,
                    a.alpha + (b.alpha - a.alpha) * k};
}

double residentMb() {
  std::ifstream status("/proc/self/status");
  std::string key;
  while (status >> key) {
    if (key == "VmRSS:") {
      double kb = 0;
      status >> kb;
      return kb / 1024;
    }
    // Skips the rest of the line, so the next word read is a key again.
    status.ignore(4096, '\n');
  }
  return 0;
}

}  // namespace pf::bench
