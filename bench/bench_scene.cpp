#include "bench_scene.h"

#include <SDL.h>
#include <SDL_image.h>

#include <cmath>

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

void writeSprite(const fs::path& path) {
  SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, 200, 200, 32, SDL_PIXELFORMAT_ARGB8888);
  SDL_LockSurface(s);
  for (int y = 0; y < 200; ++y)
    for (int x = 0; x < 200; ++x) {
      float d = std::hypot(float(x) - 99.5f, float(y) - 99.5f);
      float a = std::fmin(1.0f, std::fmax(0.0f, 100.0f - d));
      auto* row = reinterpret_cast<Uint32*>(static_cast<Uint8*>(s->pixels) + y * s->pitch);
      row[x] = (Uint32(a * 255) << 24) | (Uint32(200 + x / 8) << 16) | (Uint32(60 + y / 2) << 8) | 90u;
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
  writeSprite(root / kSprite);
}

BenchAssets::~BenchAssets() {
  std::error_code ec;
  fs::remove_all(root, ec);
}

SpritePose poseAt(int i, bool there) {
  float column = float(i % 8), row = float(i / 8);
  if (!there) return SpritePose{100 + column * 150, 100 + row * 150, 0.5f, 1.0f};
  return SpritePose{180 + column * 140, 160 + row * 120, 1.2f, 0.3f};
}

}  // namespace pf::bench
