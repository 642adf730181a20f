#pragma once
// What both sides of each comparison draw: a background and 40 sprites, from
// files made here so the numbers do not depend on the game's assets.
#include <filesystem>
#include <string>

namespace pf::bench {

constexpr int kWidth = 1280, kHeight = 800;
constexpr int kSprites = 40;
constexpr const char* kBackground = "images/background.png";
constexpr const char* kSprite = "images/sprite.png";

// A resource directory holding kBackground (1600x1000, like the game's) and
// kSprite (200x200 disc with a soft edge); removed on destruction.
struct BenchAssets {
  std::filesystem::path root;
  BenchAssets();
  ~BenchAssets();
  BenchAssets(const BenchAssets&) = delete;
  BenchAssets& operator=(const BenchAssets&) = delete;
};

// Sprite i at time t (ms): where it is, how big and how opaque. Both sides follow
// the same path: linear legs of one second, back and forth.
struct SpritePose {
  float x, y, scale, alpha;
};
SpritePose poseAt(int i, bool there);

}  // namespace pf::bench
