#pragma once
// Image textures, one per path below the resource directory, loaded on first use
// and kept for the life of the renderer (the game's image set is fixed). On the
// software renderer, pictures that keep their size get a copy at that size,
// within a budget of one output's worth of pixels.
#include <cstdint>
#include <map>
#include <optional>
#include <string>

#include "platform/core/console.h"
#include "platform/core/geometry.h"
#include "sdl_ptr.h"

namespace pf::sdl {

class ImageCache {
 public:
  ImageCache(SDL_Renderer* renderer, std::string resourceDir);
  void setConsole(Console* console) { console_ = console; }
  // Called before each frame's drawing with the output's size in pixels.
  void beginFrame(int outputWidth, int outputHeight);
  // Frees the scaled copies (the renderer lost its target textures).
  void dropScaledCopies();

  // Draws `path` into `dst` (output pixels) at `alpha`; false (with one console
  // line, the first time) if it cannot be loaded.
  bool draw(const std::string& path, const SDL_FRect& dst, float alpha);
  std::optional<Size> size(const std::string& path);

 private:
  struct Entry {
    TexturePtr texture;
    Size size;
    bool opaque = false;  // no alpha channel: copied without blending unless faded
    TexturePtr scaled;    // the picture already at the size it keeps being drawn at
    int scaledW = 0, scaledH = 0, lastW = 0, lastH = 0;
    std::uint64_t lastDrawn = 0;  // the frame it was last drawn in
  };
  Entry* load(const std::string& path);
  SDL_Texture* scaledCopy(Entry& e, int w, int h);
  std::optional<SDL_Rect> visiblePart(const Entry& e, SDL_FRect& at) const;
  void dropScaledCopy(Entry& e);
  bool makeRoomFor(long pixels);

  SDL_Renderer* renderer_;
  std::string dir_;
  Console* console_ = nullptr;
  bool keepScaledCopies_ = false;
  std::uint64_t frame_ = 0;
  int outputWidth_ = 0, outputHeight_ = 0;
  long scaledPixels_ = 0;  // held by all the scaled copies together
  std::map<std::string, std::optional<Entry>> entries_;  // nullopt: tried and failed
};

}  // namespace pf::sdl
