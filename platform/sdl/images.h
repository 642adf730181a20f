#pragma once
// Image textures, one per path below the resource directory. A picture's size
// comes from its file's header; its pixels are decoded only once a frame draws
// it, on a worker thread as the frame's calls are made, so the pictures of one
// frame decode side by side. Textures go when nothing in the display tree names
// their picture any more (forget). On the software renderer, pictures that keep
// their size get a copy at that size, within a budget of one and a half
// outputs' worth of pixels.
#include <cstdint>
#include <future>
#include <map>
#include <optional>
#include <set>
#include <string>

#include "platform/core/console.h"
#include "platform/core/geometry.h"
#include "sdl_ptr.h"

namespace pf::sdl {

class ImageCache {
 public:
  ImageCache(SDL_Renderer* renderer, std::string resourceDir);
  ~ImageCache();
  ImageCache(const ImageCache&) = delete;
  ImageCache& operator=(const ImageCache&) = delete;
  void setConsole(Console* console) { console_ = console; }
  // Called before each frame's drawing with the output's size in pixels.
  void beginFrame(int outputWidth, int outputHeight);
  // Frees the scaled copies (the renderer lost its target textures).
  void dropScaledCopies();

  // Draws `path` into `dst` (output pixels) at `alpha`; false (with one console
  // line, the first time) if it cannot be loaded.
  // `fromCopy` (as drawsFromCopy said) draws it from its copy at that size.
  bool draw(const std::string& path, const SDL_FRect& dst, float alpha, bool fromCopy);
  // Whether `path` drawn at `dst` (output pixels) this frame comes from a copy at
  // that size: it was drawn at the same size the frame before. Called once per
  // draw, as the frame's calls are made.
  bool drawsFromCopy(const std::string& path, const Rect& dst);
  std::optional<Size> size(const std::string& path);

  // Frees the textures (and copies) of every picture not in `used`; their sizes stay known.
  void forget(const std::set<std::string>& used);
  // Pictures decoded into textures now, and the bytes their pixels take.
  std::size_t textures() const;
  std::size_t textureBytes() const;

 private:
  struct Decoded {
    SurfacePtr surface;
    std::string error;
  };
  struct Entry {
    std::string full;     // the file
    TexturePtr texture;   // null until first drawn
    std::future<Decoded> decoding;  // under way on a worker
    bool failed = false;  // could not be decoded: draws nothing
    Size size;
    bool opaque = false;  // no alpha channel: copied without blending unless faded
    TexturePtr scaled;    // the picture already at the size it keeps being drawn at
    int scaledW = 0, scaledH = 0, lastW = 0, lastH = 0;
    std::uint64_t lastDrawn = 0;  // the frame it was last drawn in
  };
  Entry* find(const std::string& path);
  void startDecoding(Entry& e);
  SDL_Texture* texture(Entry& e, const std::string& path);
  bool makeTexture(Entry& e, Decoded decoded, const std::string& path);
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
