#pragma once
// The game's pictures, one per path below the resource directory. A picture's
// size comes from its file's header; its pixels are decoded only once a frame
// draws it, on a worker thread as the frame's calls are made, so the pictures of
// one frame decode side by side, and come out of the worker in the window's own
// channel order, so drawing them needs no conversion. The pictures of a start's
// first frame have begun decoding before the window opened (first_pictures.h).
// Pixels go when nothing in the display tree names their picture any more (forget).
// A GPU draws each picture from a texture. On the software renderer the game
// draws from the decoded pixels itself (scaler.h), straight onto the window
// and only where a picture shows; pictures that keep a size other than their
// own get a copy at that size, within a budget of one and a half outputs'
// worth of pixels.
#include <chrono>
#include <cstdint>
#include <future>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "platform/core/console.h"
#include "platform/core/geometry.h"
#include "decode_workers.h"
#include "draw_call.h"
#include "picture_decode.h"
#include "scaler.h"
#include "sdl_ptr.h"

namespace pf::sdl {

class ImageCache {
 public:
  // A frame waits up to `longestFrameWait` for its pictures to decode; with
  // none given, for every picture it draws, however long that takes.
  ImageCache(SDL_Renderer* renderer, std::string resourceDir,
             std::optional<std::chrono::milliseconds> longestFrameWait);
  ~ImageCache();
  ImageCache(const ImageCache&) = delete;
  ImageCache& operator=(const ImageCache&) = delete;
  void setConsole(Console* console) { console_ = console; }
  // Called before each frame's drawing with the output's size in pixels.
  void beginFrame(int outputWidth, int outputHeight);
  // Whether a picture a frame went without, as it was still decoding, has come
  // since: the frame must then be drawn whole again.
  bool lateArrived();
  // The longest a frame of the game waits for its pictures to decode.
  static constexpr std::chrono::milliseconds kLongestFrameWait{500};

  // Draws `path` into `dst` (output pixels) at `alpha`, the way wayToDraw said;
  // false (with one console line, the first time) if it cannot be loaded.
  bool draw(const std::string& path, const SDL_FRect& dst, float alpha, ImageWay way);
  // How `path` drawn at `dst` (output pixels) this frame is drawn: from a copy
  // at that size where it was drawn at the same size the frame before, scaled
  // as it zooms where its size changed since. Called once per draw, as the
  // frame's calls are made.
  ImageWay wayToDraw(const std::string& path, const Rect& dst);
  std::optional<Size> size(const std::string& path);

  // Takes over decodes begun elsewhere (before the window opened), by path.
  void adopt(std::map<std::string, std::future<DecodedPicture>> decoding);
  // The pictures the frame being drawn has drawn so far, at the last size each.
  std::vector<DrawnPicture> drawnThisFrame() const;
  // Frees what was scaled as it was decoded and has not become a copy.
  void dropPrescaled();
  // The output pixels `path` drawn at `dst` (output pixels) at `alpha` paints
  // fully opaque, whatever lies under them; empty where it cannot say (not yet
  // decoded, faded, or no opaque middle).
  SDL_Rect coverOf(const std::string& path, const SDL_FRect& dst, float alpha);

  // Frees the pixels (and copies) of every picture not in `used`; their sizes
  // stay known. Called as a screen goes.
  void forget(const std::set<std::string>& used);
  // A screen came showing `shown`: what failed for want of memory or
  // descriptors and it does not show is read afresh when next shown.
  void screenCame(const std::set<std::string>& shown);
  // What asking again for the pictures refused for want of memory or
  // descriptors brought: the sizes that came, and whether a picture whose size
  // was known is to be decoded again, which the frame must draw whole.
  struct AskedAgain {
    std::vector<std::pair<std::string, Size>> sized;
    bool redecoding = false;
  };
  // Asks again, while the screen shows, for what was refused since it came.
  AskedAgain askAgain();

 private:
  struct Entry {
    std::string path;     // below the resource directory, as the game names it
    std::string full;     // the file
    TexturePtr texture;   // a GPU's, null until first drawn
    SurfacePtr pixels;    // the software renderer's: the decoded picture, null until first drawn
    SurfacePtr pixelsOwner;  // of those pixels, where the surface does not own them
    std::future<DecodedPicture> decoding;  // under way on a worker
    bool failed = false;  // could not be decoded: draws nothing
    bool late = false;  // a frame went without it, as it was still decoding
    bool halfFailed = false;  // no memory for its half-size copy: scaled from its own pixels
    Size size;
    bool opaque = false;  // no alpha channel: copied without blending unless faded
    SDL_Rect opaqueMiddle{0, 0, 0, 0};  // in the picture's pixels, every one fully opaque
    std::vector<std::uint32_t> scaled;  // the software renderer's: the picture at the size it keeps, scaledW x scaledH
    std::vector<std::uint32_t> half;  // at half size, made once it zooms or pulses much smaller
    SurfacePtr prescaled;  // scaled as it was decoded, to the size the last start first drew it at
    int scaledW = 0, scaledH = 0, lastW = 0, lastH = 0;
    int framesAtSize = 0;  // drawn at lastW x lastH in this many frames running (up to three)
    ImageWay lastWay = ImageWay::Scaled;
    std::uint64_t lastDrawn = 0;  // the frame it was last drawn in
    bool loaded() const { return texture || pixels; }
  };
  struct Scratch {  // where a picture being resized is scaled to, reused frame after frame
    TexturePtr texture;
    int width = 0, height = 0;
    std::uint64_t lastUsed = 0;  // the frame that last scaled into it
  };
  Entry* find(const std::string& path);
  void startDecoding(Entry& e);
  bool load(Entry& e, const std::string& path);
  bool keep(Entry& e, DecodedPicture decoded, const std::string& path);
  void cannotLoad(const std::string& path, const std::string& problem, bool forWantOfResources);
  void readSizesAtStart();
  bool scaledCopy(Entry& e, int w, int h);
  static bool fromHalf(const Entry& e, int width, int height);
  ImageWay wayAt(Entry& e, const std::string& path, int w, int h, bool sameSize, bool shownBefore);
  static SDL_Rect coverIn(const Entry& e, const SDL_Rect& at);
  Pixels32 sourceFor(Entry& e, int width, int height, bool often);
  Pixels32 pixelsFor(Entry& e, int width, int height, ImageWay way);
  bool scaleInto(Entry& e, int width, int height, const PixelBox& part, SDL_Texture* target, ImageWay way);
  bool drawOntoWindow(Entry& e, const SDL_Rect& at, Uint8 alpha, SDL_BlendMode mode, ImageWay way);
  SDL_Texture* scratchFor(Uint32 format, int width, int height);
  bool shownPart(const SDL_Rect& at, int width, int height, SDL_Rect& shown) const;
  SDL_Texture* scaledPart(Entry& e, SDL_Rect& at, ImageWay way);
  void dropScaledCopy(Entry& e);
  bool makeRoomFor(long pixels);

  SDL_Renderer* renderer_;
  std::string dir_;
  Console* console_ = nullptr;
  bool software_ = false;  // the software renderer: the game scales pictures itself
  std::uint64_t frame_ = 0;
  int outputWidth_ = 0, outputHeight_ = 0;
  long scaledPixels_ = 0;  // held by all the scaled copies together
  BilinearScaler scaler_;
  std::map<Uint32, Scratch> scratch_;  // by pixel format
  std::map<std::string, std::optional<Entry>> entries_;  // nullopt: tried and failed
  // Refused for want of memory or descriptors since the screen came, and not
  // come since: asked again while it shows, said on the console once.
  std::set<std::string> refused_;
  // The sizes of the game's pictures as the game started: a screen made while
  // no descriptor is free still lays out from them, its pixels asked for again.
  std::map<std::string, Size> sizesAtStart_;
  std::optional<std::chrono::milliseconds> longestFrameWait_;
  std::chrono::steady_clock::time_point frameWaitEnds_;
  DecodeWorkers workers_;
};

}  // namespace pf::sdl
