#pragma once
// The frame's draw calls, recorded in order and drawn when the frame ends. The
// bottom of the picture that is the same as last frame's (a background, piled
// fills) is drawn once into a texture the size of the output, then copied each
// frame while it stays the same; only what lies above it is drawn again.
#include <cstddef>
#include <functional>
#include <vector>

#include "draw_call.h"
#include "letterbox.h"
#include "sdl_ptr.h"

namespace pf::sdl {

class LayerCache {
 public:
  using Paint = std::function<void(const DrawCall&)>;
  // `enabled` is honoured only where the renderer can draw into textures.
  LayerCache(SDL_Renderer* renderer, bool enabled);

  void record(DrawCall call) { calls_.push_back(std::move(call)); }
  // Clears the current output to black and draws the recorded calls on it,
  // clipped to `clip`, through `paint` (which uses the renderer's current
  // target). The letterbox `box` the calls were made for is part of the layer.
  void finish(const Letterbox& box, const SDL_Rect& clip, const Paint& paint);
  // The layer's texture lost its pixels (the renderer reset its targets).
  void invalidate() { layered_ = 0; }
  // How many of the last frame's calls came from the layer.
  std::size_t layeredCalls() const { return layered_; }

 private:
  std::size_t stablePrefix() const;
  std::size_t layerEnd(std::size_t stable, const Letterbox& box, const SDL_Rect& clip) const;
  bool extendLayer(std::size_t end, const SDL_Rect& clip, const Paint& paint);
  bool makeTexture(int width, int height);

  SDL_Renderer* renderer_;
  bool enabled_;
  std::vector<DrawCall> calls_, previous_;
  // The layer holds previous_[0, layered_) as drawn with layerBox_.
  std::size_t layered_ = 0;
  Letterbox layerBox_;
  TexturePtr texture_;
  int textureWidth_ = 0, textureHeight_ = 0;
};

}  // namespace pf::sdl
