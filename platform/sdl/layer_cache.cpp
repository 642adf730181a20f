#include "layer_cache.h"

#include <algorithm>

#include "window_surface.h"

namespace pf::sdl {

namespace {

// A call covering a quarter of the content area costs at least a quarter of
// the layer's plain copy to draw; only such calls make the layer pay. The
// layer ends with the last of them: small pieces above it are cheap to draw,
// and one resting there for a moment would throw the layer away as it moves on.
bool paintsMuch(const DrawCall& call, const Letterbox& box, const SDL_Rect& clip) {
  Rect o = box.toOutput(call.dst);
  float w = std::min(o.right(), float(clip.x + clip.w)) - std::max(o.left, float(clip.x));
  float h = std::min(o.bottom(), float(clip.y + clip.h)) - std::max(o.top, float(clip.y));
  return w > 0 && h > 0 && w * h * 4 >= float(clip.w) * float(clip.h);
}

}  // namespace

LayerCache::LayerCache(SDL_Renderer* renderer, bool enabled) : renderer_(renderer) {
  SDL_RendererInfo info{};
  enabled_ = enabled && SDL_GetRendererInfo(renderer, &info) == 0 && (info.flags & SDL_RENDERER_TARGETTEXTURE);
}

std::size_t LayerCache::stablePrefix() const {
  auto differ = std::mismatch(calls_.begin(), calls_.end(), previous_.begin(), previous_.end());
  return std::size_t(differ.first - calls_.begin());
}

std::size_t LayerCache::layerEnd(std::size_t stable, const Letterbox& box, const SDL_Rect& clip) const {
  for (std::size_t end = stable; end > 0; --end)
    if (paintsMuch(calls_[end - 1], box, clip)) return end;
  return 0;
}

FrameChange LayerCache::finish(const Letterbox& box, const SDL_Rect& clip, const Paint& paint, const Cover& cover) {
  // Only calls that were the same last frame go into the layer: a zooming fill
  // joins it once it rests, and a new scene's bottom once it has shown twice.
  std::size_t stable = enabled_ ? stablePrefix() : 0;
  // Calls drawn from the layer can differ in the last bit from the same calls
  // drawn on the output, so a frame whose layer changed is drawn whole.
  const std::size_t layeredBefore = layered_;
  if (layered_ > stable || box != layerBox_) layered_ = 0;
  layerBox_ = box;
  std::size_t end = layerEnd(stable, box, clip);
  if (end > layered_ && !extendLayer(end, clip, paint)) layered_ = 0;

  int width = 0, height = 0;
  SDL_GetRendererOutputSize(renderer_, &width, &height);
  if (layered_ != layeredBefore) redrawAll_ = true;
  FrameChange change = changeSince(box, clip, width, height);
  if (change.whole)
    drawWhole(clip, paint);
  else if (!change.boxes.empty())
    drawBoxes(change.boxes, box, clip, paint, cover);
  redrawAll_ = false;
  drawnBox_ = box;
  drawnWidth_ = width, drawnHeight_ = height;
  previous_.swap(calls_);
  calls_.clear();
  return change;
}

FrameChange LayerCache::changeSince(const Letterbox& box, const SDL_Rect& clip, int width, int height) {
  FrameChange change;
  bool sameOutput = !redrawAll_ && box == drawnBox_ && width == drawnWidth_ && height == drawnHeight_;
  if (!sameOutput || !partial_) {
    change.whole = !sameOutput || calls_ != previous_;
    return change;
  }
  std::vector<bool> keptBefore, keptNow;
  matchCalls(previous_, calls_, keptBefore, keptNow);
  for (std::size_t i = 0; i < previous_.size(); ++i)
    if (!keptBefore[i]) addDisjoint(change.boxes, damageOf(previous_[i], box, clip));
  for (std::size_t i = 0; i < calls_.size(); ++i)
    if (!keptNow[i]) addDisjoint(change.boxes, damageOf(calls_[i], box, clip));
  if (!change.boxes.empty()) widenForText(change.boxes, box, clip);
  return change;
}

// A line of text is scaled by the renderer, and drawn through a clip it can
// come out a pixel off from the same line drawn whole, so one that a box cuts
// is redrawn whole: its box grows to cover it. Pictures (scaled by the game
// itself where frames are drawn in part), plain fills and the layer's copy are
// exact either way.
void LayerCache::widenForText(std::vector<SDL_Rect>& boxes, const Letterbox& box, const SDL_Rect& clip) const {
  for (bool grew = true; grew;) {
    grew = false;
    for (std::size_t i = layered_; i < calls_.size(); ++i) {
      if (calls_[i].kind != DrawCall::Kind::Text) continue;
      SDL_Rect r = damageOf(calls_[i], box, clip);
      if (std::any_of(boxes.begin(), boxes.end(), [&r](const SDL_Rect& b) { return overlaps(b, r); }))
        grew |= addDisjoint(boxes, r);
    }
  }
}

void LayerCache::drawWhole(const SDL_Rect& clip, const Paint& paint) {
  SDL_RenderSetClipRect(renderer_, nullptr);
  if (layered_ > 0) {
    SDL_RenderCopy(renderer_, texture_.get(), nullptr, nullptr);  // bars included, no blending
  } else {
    SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
    SDL_RenderClear(renderer_);
  }
  SDL_RenderSetClipRect(renderer_, &clip);
  for (std::size_t i = layered_; i < calls_.size(); ++i) paint(calls_[i]);
  SDL_RenderSetClipRect(renderer_, nullptr);
}

// Each box is drawn as the whole frame would be there: from the layer (or
// black), then every call above the layer that reaches into it. Where a
// picture covers much of a box opaquely (a pulsing card), the box is cut: under
// that picture neither the layer nor the calls below it are drawn.
void LayerCache::drawBoxes(const std::vector<SDL_Rect>& boxes, const Letterbox& box, const SDL_Rect& clip,
                           const Paint& paint, const Cover& cover) {
  struct Part {
    SDL_Rect box;
    std::size_t from;  // the first call drawn in it
    bool onLayer;      // over the layer (or black); else from a picture covering all of it
  };
  std::vector<Part> parts;
  for (const SDL_Rect& b : boxes) {
    SDL_Rect covered{};
    std::size_t top = cover ? coveringCall(b, box, clip, cover, covered) : calls_.size();
    if (top == calls_.size()) {
      parts.push_back({b, layered_, true});
      continue;
    }
    const int right = b.x + b.w, bottom = b.y + b.h, cRight = covered.x + covered.w, cBottom = covered.y + covered.h;
    const SDL_Rect around[4] = {
        {b.x, b.y, b.w, covered.y - b.y},
        {b.x, cBottom, b.w, bottom - cBottom},
        {b.x, covered.y, covered.x - b.x, covered.h},
        {cRight, covered.y, right - cRight, covered.h},
    };
    for (const SDL_Rect& part : around)
      if (part.w > 0 && part.h > 0) parts.push_back({part, layered_, true});
    parts.push_back({covered, top, false});
  }
  // The parts never overlap, so the layer can go under all of them first.
  std::vector<SDL_Rect> onLayer;
  for (const Part& part : parts)
    if (part.onLayer) onLayer.push_back(part.box);
  const bool layerRead = layered_ > 0 && readLayerOntoWindow(onLayer);
  for (const Part& part : parts) drawBox(part.box, part.from, part.onLayer && !layerRead, box, clip, paint);
  SDL_RenderSetClipRect(renderer_, nullptr);
}

// The layer's pixels in `boxes`, read straight into the window's own surface
// where the frame is drawn on it in the layer's format. SDL's copy there stores
// past the cache, and the pictures laid over those boxes next would fetch every
// pixel back from memory. False where the renderer must copy them instead.
bool LayerCache::readLayerOntoWindow(const std::vector<SDL_Rect>& boxes) {
  SDL_Surface* out = windowSurfaceDrawnOneToOne(renderer_);
  Uint32 format = SDL_PIXELFORMAT_UNKNOWN;
  if (!out || SDL_MUSTLOCK(out) || SDL_QueryTexture(texture_.get(), &format, nullptr, nullptr, nullptr) != 0 ||
      format != out->format->format || SDL_SetRenderTarget(renderer_, texture_.get()) != 0)
    return false;
  const SDL_Rect bounds{0, 0, out->w, out->h};
  bool read = true;
  for (const SDL_Rect& b : boxes) {
    SDL_Rect r{};
    if (SDL_IntersectRect(&b, &bounds, &r))
      read = SDL_RenderReadPixels(renderer_, &r, format, pixelAt(*out, r.x, r.y), out->pitch) == 0 && read;
  }
  SDL_SetRenderTarget(renderer_, nullptr);
  return read;
}

void LayerCache::drawBox(const SDL_Rect& b, std::size_t from, bool fromLayer, const Letterbox& box,
                         const SDL_Rect& clip, const Paint& paint) {
  SDL_RenderSetClipRect(renderer_, &b);
  if (fromLayer && layered_ > 0) {
    SDL_RenderCopy(renderer_, texture_.get(), &b, &b);
  } else if (fromLayer) {
    SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_NONE);
    SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
    SDL_RenderFillRect(renderer_, &b);
    SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_BLEND);
  }
  for (std::size_t i = from; i < calls_.size(); ++i)
    if (overlaps(damageOf(calls_[i], box, clip), b)) paint(calls_[i]);
}

// The call above the layer that covers the most of `b` opaquely, with what of
// `b` it covers; calls_.size() where none covers a quarter of it. A box with a
// line of text in it is never cut: text drawn through two clips can come out
// a pixel off from the same line drawn through one.
std::size_t LayerCache::coveringCall(const SDL_Rect& b, const Letterbox& box, const SDL_Rect& clip,
                                     const Cover& cover, SDL_Rect& covered) const {
  std::size_t best = calls_.size();
  long bestArea = long(b.w) * b.h / 4;
  for (std::size_t i = layered_; i < calls_.size(); ++i) {
    const DrawCall& call = calls_[i];
    if (!overlaps(damageOf(call, box, clip), b)) continue;
    if (call.kind == DrawCall::Kind::Text) return calls_.size();
    SDL_Rect c = cover(call), part{};
    if (!SDL_IntersectRect(&c, &b, &part)) continue;
    if (long(part.w) * part.h > bestArea) best = i, bestArea = long(part.w) * part.h, covered = part;
  }
  return best;
}

// Draws calls_[layered_, end) into the layer, on top of what it holds.
bool LayerCache::extendLayer(std::size_t end, const SDL_Rect& clip, const Paint& paint) {
  int width = 0, height = 0;
  SDL_GetRendererOutputSize(renderer_, &width, &height);
  if (layered_ == 0 && !makeTexture(width, height)) return false;
  SDL_Texture* frameTarget = SDL_GetRenderTarget(renderer_);
  if (SDL_SetRenderTarget(renderer_, texture_.get()) != 0) return false;
  if (layered_ == 0) {
    // The layer is the bottom of the frame, so it starts as the frame does: opaque black.
    SDL_RenderSetClipRect(renderer_, nullptr);
    SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
    SDL_RenderClear(renderer_);
  }
  SDL_RenderSetClipRect(renderer_, &clip);
  for (std::size_t i = layered_; i < end; ++i) paint(calls_[i]);
  SDL_RenderSetClipRect(renderer_, nullptr);
  SDL_SetRenderTarget(renderer_, frameTarget);
  layered_ = end;
  return true;
}

bool LayerCache::makeTexture(int width, int height) {
  if (texture_ && textureWidth_ == width && textureHeight_ == height) return true;
  texture_.reset();
  // The window's own format: the layer then blends exactly as the window does
  // and its copy is a plain one.
  Uint32 windowFormat = SDL_GetWindowPixelFormat(SDL_RenderGetWindow(renderer_));
  for (Uint32 format : {windowFormat, Uint32(SDL_PIXELFORMAT_ARGB8888)}) {
    if (format == SDL_PIXELFORMAT_UNKNOWN || width <= 0 || height <= 0) continue;
    texture_.reset(SDL_CreateTexture(renderer_, format, SDL_TEXTUREACCESS_TARGET, width, height));
    if (texture_) break;
  }
  if (!texture_) {
    enabled_ = false;  // no retrying every frame; the frame is drawn whole instead
    return false;
  }
  SDL_SetTextureBlendMode(texture_.get(), SDL_BLENDMODE_NONE);
  textureWidth_ = width, textureHeight_ = height;
  return true;
}

}  // namespace pf::sdl
