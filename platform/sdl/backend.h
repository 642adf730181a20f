#pragma once
// The real backend: one window and renderer, textures, fonts, the mixer and
// the event pump, with the Platform on top. Content is letterboxed into the
// window: scaled uniformly to fit, centred, black bars.
#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "desktop_system.h"
#include "first_pictures.h"
#include "fonts.h"
#include "images.h"
#include "layer_cache.h"
#include "letterbox.h"
#include "lru_cache.h"
#include "mixer_audio.h"
#include "platform/core/platform.h"
#include "pointer_sizes.h"
#include "sdl_ptr.h"

namespace pf::sdl {

struct Options {
  bool fullScreen = true;                     // desktop-sized; false gives a resizable window
  int windowWidth = 1280, windowHeight = 800;  // when windowed
  std::string title = "Pobbleton";
  std::string resourceDir;   // empty: $POBBLETON_RESOURCES, else the tree the game was built from
  std::string documentsDir;  // empty: the user's data folder (data_folder.h)
  std::uint64_t seed = 1;
  bool echoConsole = true;
  // Draw the unchanging bottom of the frame once into a texture (where the
  // renderer can); off draws every call every frame, for comparison.
  bool layerCache = true;
  // Where the window keeps its pixels (software rendering), draw and hand over
  // only what changed; off draws and presents every changed frame whole.
  bool partialRedraw = true;
  // The longest a frame waits for its pictures to decode: one still decoding
  // then shows in a later frame. None: every frame waits for all it draws, so
  // what it shows never depends on how fast the machine decodes.
  std::optional<std::chrono::milliseconds> longestFrameWait = ImageCache::kLongestFrameWait;
};

// A frame read back from the renderer, in output pixels.
struct Pixels {
  struct Rgba {
    std::uint8_t r = 0, g = 0, b = 0, a = 0;
  };
  int width = 0, height = 0;
  std::vector<std::uint32_t> argb;  // row by row, SDL_PIXELFORMAT_ARGB8888
  Rgba at(int x, int y) const;       // black outside the frame
};

class Backend : public ResourceInfo, public RenderTarget {
 public:
  // Null, with a line on stderr, when SDL cannot give a window and renderer.
  static std::unique_ptr<Backend> open(const Options& options);
  ~Backend() override;
  Backend(const Backend&) = delete;
  Backend& operator=(const Backend&) = delete;

  Platform& platform() { return *platform_; }
  SDL_Window* window() const { return window_.get(); }
  SDL_Renderer* renderer() const { return renderer_.get(); }
  std::string rendererName() const;
  MixerAudio& audio() { return audio_; }

  // The paced loop at 30 frames per second until the window closes.
  int run();
  // The same loop, for at most `maxFrames` frames (negative: no limit), ending
  // early once `done` returns true. Returns the number of frames run.
  int runFrames(int maxFrames, const std::function<bool()>& done = {});
  // One frame without pacing: events, `elapsed` ms of time, drawing.
  // False once the window was closed.
  bool frame(Ms elapsed);
  bool pumpEvents();
  void renderFrame();
  void quit() { quit_ = true; }
  bool quitting() const { return quit_; }
  // At the game's end: asks the backend's workers to stop and waits up to
  // `within` for them. False where one is still inside work that cannot be cut
  // short; nothing may then be torn down, and the process ends as it stands.
  bool finishWork(std::chrono::milliseconds within) { return audio_.stopWorker(within); }

  Letterbox letterbox() const;
  // A window coordinate (as mouse events give it) in content units, for the
  // window at its size now or at the size given.
  Point windowToContent(Point window) const;
  Point windowToContent(Point window, WindowSize size) const;
  // A content point in output pixels, as Pixels are indexed.
  Point contentToOutput(Point content) const;

  // Draws the current frame, reads it back, then presents it.
  Pixels capture();
  // capture() written as a PNG (parent directories made). False on failure.
  bool savePng(const std::string& path);
  // What the last frame drew and handed to the window.
  const FrameChange& lastChange() const { return lastChange_; }
  // How many of the last frame's draw calls were copied from the layer cache.
  std::size_t layeredCalls() const { return layer_.layeredCalls(); }

  // ResourceInfo
  std::optional<Size> imageSize(const std::string& path) override { return images_.size(path); }
  Size measureText(const std::string& font, float size, const std::string& text) override {
    return fonts_.measure(font, size, text);
  }
  // RenderTarget: calls are recorded, and drawn when the frame ends.
  void drawImage(const std::string& path, const Rect& dst, float alpha) override;
  void drawText(const std::string& text, const std::string& font, float size, Color color, const Rect& dst,
                float alpha) override;
  void fillRoundedRect(const Rect& dst, float radius, Color fill, float alpha) override;

 private:
  // Shuts SDL and its libraries down after every member below is gone.
  struct Session {
    ~Session();
  };
  struct Dirs {
    std::string resources, documents;
    std::string documentsNote;  // how the documents folder was found, when that is news
  };
  Backend(WindowPtr window, RendererPtr renderer, const Options& options, const Dirs& dirs, FirstPictures first);
  FrameChange drawScene();
  void present(const FrameChange& change);
  void paint(const DrawCall& call);
  // What of the output the call paints fully opaque.
  SDL_Rect cover(const DrawCall& call);
  void paintImage(const DrawCall& call);
  void paintText(const DrawCall& call);
  void paintRoundedRect(const DrawCall& call);
  void handle(const SDL_Event& e);
  void injectAtWindow(TouchPhase phase, Point window, WindowSize size, long finger);
  // Touches the window will never see end (it lost the focus, a release went
  // elsewhere) are cancelled where they were last.
  void cancelTouches();
  SDL_Texture* disc(int radius);
  // Once a scene's view has left the tree, the pictures nothing else shows go.
  void forgetLeftScenes();
  // Pictures refused for want of memory or descriptors are asked for again a
  // few times a second of the game's clock, while their screen shows.
  void askAgainForRefusedPictures();

  Session session_;
  WindowPtr window_;
  RendererPtr renderer_;
  LayerCache layer_;
  ImageCache images_;
  FontBook fonts_;
  LruCache<int, TexturePtr> discs_{32, 4u << 20};
  MixerAudio audio_;
  DesktopSystem system_;
  FirstPictures firstPictures_;
  std::unique_ptr<Platform> platform_;
  std::unique_ptr<PointerSizes> pointerSizes_;
  Letterbox frameBox_;  // the letterbox of the frame being drawn
  FrameChange lastChange_;
  std::vector<ObjectId> views_;  // the root's children (the scenes' views) at the last frame
  int presented_ = 0;  // frames handed to the window, counted up to two
  Ms nextAskAgain_ = 0;  // on the game's clock
  bool quit_ = false;
  bool mouseDown_ = false;
  std::map<long, Point> down_;  // fingers (and the mouse) down, at their last content point
};

}  // namespace pf::sdl
