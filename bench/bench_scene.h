#pragma once
// What both sides of each comparison draw: a background, sprites and big fills,
// from files made here so the numbers do not depend on the game's assets.
#include <filesystem>
#include <string>

namespace pf::bench {

constexpr int kWidth = 1280, kHeight = 800;
constexpr int kSprites = 40;
constexpr const char* kBackground = "images/background.png";
constexpr const char* kSprite = "images/sprite.png";
// The busiest moment of a stage: fills piled up by right drops, each a disc
// zoomed far past the screen, under pieces drifting about.
constexpr int kFills = 8, kDrifters = 10;
constexpr float kFillSize = 2133;
std::string fillPath(int i);  // a 400x400 disc of its own colour

// A resource directory holding kBackground (1600x1000, like the game's) and
// kSprite (200x200 disc with a soft edge) and the kFills fills; removed on destruction.
struct BenchAssets {
  std::filesystem::path root;
  BenchAssets();
  ~BenchAssets();
  BenchAssets(const BenchAssets&) = delete;
  BenchAssets& operator=(const BenchAssets&) = delete;
};

// Where a sprite is, how big and how opaque.
struct SpritePose {
  float x, y, scale, alpha;
};
// Sprite i at one end of its path: the start, or `there`. Both sides follow the same path.
SpritePose poseAt(int i, bool there);
// A drifting piece: moves only, full size and fully opaque.
SpritePose driftAt(int i, bool there);
// Where `pose` puts sprite i at time t (ms): legs of one second, back and forth.
SpritePose poseAtTime(SpritePose (*pose)(int, bool), int i, long t);

// Resident memory of this process in MB (VmRSS), 0 if unknown.
double residentMb();

}  // namespace pf::bench
