#pragma once
// The frame's draw calls, recorded in order and drawn when the frame ends. The
// bottom of the picture that is the same as last frame's (a background, piled
// fills) is drawn once into a texture the size of the output, then copied each
// frame while it stays the same; only what lies above it is drawn again.
// Where the output keeps its pixels from frame to frame (the software renderer
// on the window's surface), only the boxes the changed calls covered before or
// cover now are drawn again, and a frame where nothing changed draws nothing.
#include <cstddef>
#include <functional>
#include <vector>

#include "damage.h"
#include "draw_call.h"
#include "letterbox.h"
#include "sdl_ptr.h"

namespace pf::sdl {

// What a frame changed on the output: nothing, everything, or these boxes.
struct FrameChange {
  bool whole = false;
  std::vector<SDL_Rect> boxes;  // output pixels, never overlapping; empty when whole
  bool none() const { return !whole && boxes.empty(); }
};

class LayerCache {
 public:
  using Paint = std::function<void(const DrawCall&)>;
  // The output pixels a call paints fully opaque (empty where it cannot say).
  using Cover = std::function<SDL_Rect(const DrawCall&)>;
  // `enabled` is honoured only where the renderer can draw into textures.
  LayerCache(SDL_Renderer* renderer, bool enabled);

  void record(DrawCall call) { calls_.push_back(std::move(call)); }
  // Brings the current output up to the recorded calls, clipped to `clip`,
  // through `paint` (which uses the renderer's current target): the whole frame
  // from black, or only what changed where `partial` is on. The letterbox `box`
  // the calls were made for is part of the layer.
  // Under what a picture covers opaquely (`cover`), a box is not drawn at all.
  FrameChange finish(const Letterbox& box, const SDL_Rect& clip, const Paint& paint, const Cover& cover = {});
  // Whether the output keeps its pixels between frames, so only changes are drawn.
  void setPartial(bool partial) { partial_ = partial; }
  bool partial() const { return partial_; }
  // The output lost its pixels (a new window surface, an exposed window): the
  // next frame is drawn whole.
  void redrawAll() { redrawAll_ = true; }
  // The layer's texture lost its pixels (the renderer reset its targets).
  void invalidate() {
    layered_ = 0;
    redrawAll_ = true;
  }
  // How many of the last frame's calls came from the layer.
  std::size_t layeredCalls() const { return layered_; }

 private:
  std::size_t stablePrefix() const;
  std::size_t layerEnd(std::size_t stable, const Letterbox& box, const SDL_Rect& clip) const;
  FrameChange changeSince(const Letterbox& box, const SDL_Rect& clip, int width, int height);
  void widenForText(std::vector<SDL_Rect>& boxes, const Letterbox& box, const SDL_Rect& clip) const;
  void drawWhole(const SDL_Rect& clip, const Paint& paint);
  void drawBoxes(const std::vector<SDL_Rect>& boxes, const Letterbox& box, const SDL_Rect& clip, const Paint& paint,
                 const Cover& cover);
  void drawBox(const SDL_Rect& b, std::size_t from, bool fromLayer, const Letterbox& box, const SDL_Rect& clip,
               const Paint& paint);
  bool readLayerOntoWindow(const std::vector<SDL_Rect>& boxes);
  std::size_t coveringCall(const SDL_Rect& b, const Letterbox& box, const SDL_Rect& clip, const Cover& cover,
                           SDL_Rect& covered) const;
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
  bool partial_ = false, redrawAll_ = true;
  Letterbox drawnBox_;  // what the output holds was drawn for this letterbox,
  int drawnWidth_ = 0, drawnHeight_ = 0;  // on an output of this size
};

}  // namespace pf::sdl
