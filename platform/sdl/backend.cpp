#include "backend.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <set>
#ifdef __GLIBC__
#include <malloc.h>
#endif

#include <SDL_image.h>

#include "data_folder.h"
#include "platform/core/files.h"

namespace pf::sdl {

namespace {

constexpr Ms kMaxStep = 100;      // a stall (drag of the window, debugger) is not replayed
constexpr double kFrameMs = 1000.0 / 30;
constexpr long kMouseFinger = -1;  // SDL's own finger ids are never negative

std::string defaultResourceDir() {
  if (const char* env = std::getenv("POBBLETON_RESOURCES"); env && *env) return env;
#ifdef POBBLETON_RESOURCE_DIR
  return POBBLETON_RESOURCE_DIR;
#else
  char* base = SDL_GetBasePath();
  std::string dir = base ? base : ".";
  SDL_free(base);
  return dir;
#endif
}

// What Backend::open started, in reverse.
void shutDownSdl() {
  TTF_Quit();
  IMG_Quit();
  SDL_Quit();
}

// Whether this machine draws with a real GPU: a render node the kernel gives a
// graphics driver. Without one (a virtual display, a server) GL runs on the CPU.
bool hasGpu() {
  for (const auto& e : Files::entriesOf("/dev/dri"))
    if (e.path().filename().string().rfind("renderD", 0) == 0) return true;
  return false;
}

// On a phone or tablet a GPU is always there. On the desktop the plain framebuffer
// path (software renderer, no GL) is ten times cheaper where no GPU exists; where
// one does, SDL's accelerated renderer. POBBLETON_RENDER=software or =gpu forces
// either; SDL_RENDER_DRIVER still picks a renderer by name.
RendererPtr createRenderer(SDL_Window* window) {
  RendererPtr renderer;
#if !defined(__ANDROID__) && !defined(__IPHONEOS__)
  std::string path = std::getenv("POBBLETON_RENDER") ? std::getenv("POBBLETON_RENDER") : "";
  bool software = path == "software" || (path != "gpu" && !hasGpu());
  if (!SDL_GetHint(SDL_HINT_RENDER_DRIVER))
    renderer.reset(SDL_CreateRenderer(window, -1, software ? SDL_RENDERER_SOFTWARE : SDL_RENDERER_ACCELERATED));
#endif
  if (!renderer) renderer.reset(SDL_CreateRenderer(window, -1, 0));
  return renderer;
}

}  // namespace

Pixels::Rgba Pixels::at(int x, int y) const {
  if (x < 0 || y < 0 || x >= width || y >= height) return {};
  std::uint32_t p = argb[std::size_t(y) * std::size_t(width) + std::size_t(x)];
  return Rgba{std::uint8_t(p >> 16), std::uint8_t(p >> 8), std::uint8_t(p), std::uint8_t(p >> 24)};
}

Backend::Session::~Session() { shutDownSdl(); }

std::unique_ptr<Backend> Backend::open(const Options& options) {
#ifdef __GLIBC__
  // Pictures and sounds decode on worker threads; a heap per thread would keep
  // every thread's high-water mark resident for the rest of the run.
  mallopt(M_ARENA_MAX, 1);
  // Pixels come and go in blocks of hundreds of kilobytes: each gets its own
  // mapping, handed back the moment it is freed, instead of the heap keeping
  // the most it ever held.
  mallopt(M_MMAP_THRESHOLD, 128 * 1024);
#endif
  // The pictures the last start showed first decode while SDL opens the window.
  std::string resourceDir = options.resourceDir.empty() ? defaultResourceDir() : options.resourceDir;
  DataFolder documents = options.documentsDir.empty() ? desktopDataFolder() : DataFolder{options.documentsDir, ""};
  const std::string& documentsDir = documents.path;
  FirstPictures first(resourceDir, documentsDir);
  IMG_Init(IMG_INIT_PNG);  // before the workers, which would each start it
  first.startDecoding();
  // Touches never pose as the mouse, nor the mouse as touches: each event arrives once.
  SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "0");
  SDL_SetHint(SDL_HINT_MOUSE_TOUCH_EVENTS, "0");
  SDL_SetHintWithPriority(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0", SDL_HINT_DEFAULT);
  SDL_SetHintWithPriority(SDL_HINT_RENDER_SCALE_QUALITY, "linear", SDL_HINT_DEFAULT);
  if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
    std::fprintf(stderr, "Cannot start SDL video: %s\n", SDL_GetError());
    return nullptr;
  }
  if (TTF_Init() != 0) std::fprintf(stderr, "Cannot start SDL_ttf: %s\n", TTF_GetError());
  Uint32 flags = SDL_WINDOW_ALLOW_HIGHDPI |
                 (options.fullScreen ? SDL_WINDOW_FULLSCREEN_DESKTOP : SDL_WINDOW_RESIZABLE);
  WindowPtr window(SDL_CreateWindow(options.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                    options.windowWidth, options.windowHeight, flags));
  RendererPtr renderer = window ? createRenderer(window.get()) : nullptr;
  if (!renderer) {
    std::fprintf(stderr, "Cannot open the game window: %s\n", SDL_GetError());
    renderer.reset();
    window.reset();
    { FirstPictures done = std::move(first); }  // its workers decode no more
    shutDownSdl();
    return nullptr;
  }
  return std::unique_ptr<Backend>(new Backend(std::move(window), std::move(renderer), options,
                                              Dirs{resourceDir, documentsDir, documents.note},
                                              std::move(first)));
}

Backend::Backend(WindowPtr window, RendererPtr renderer, const Options& options, const Dirs& dirs,
                 FirstPictures first)
    : window_(std::move(window)),
      renderer_(std::move(renderer)),
      layer_(renderer_.get(), options.layerCache),
      images_(renderer_.get(), dirs.resources, options.longestFrameWait),
      fonts_(renderer_.get(), dirs.resources),
      audio_(dirs.resources),
      system_([this] { return window_.get(); }),
      firstPictures_(std::move(first)) {
  platform_ = std::make_unique<Platform>(Backends{*this, audio_, system_, dirs.resources, dirs.documents},
                                         options.seed);
  Console& console = platform_->console;
  console.setEcho(options.echoConsole);
  if (!dirs.documentsNote.empty()) console.print(dirs.documentsNote);
  images_.setConsole(&console);
  images_.adopt(firstPictures_.take());
  fonts_.setConsole(&console);
  audio_.open(console);
  pointerSizes_ = std::make_unique<PointerSizes>(window_.get());
  SDL_SetRenderDrawBlendMode(renderer_.get(), SDL_BLENDMODE_BLEND);
  // The software renderer draws straight into the window's surface, which keeps
  // its pixels; a GPU's back buffer does not.
  SDL_RendererInfo info{};
  bool software = SDL_GetRendererInfo(renderer_.get(), &info) == 0 && (info.flags & SDL_RENDERER_SOFTWARE) &&
                  SDL_RenderGetWindow(renderer_.get()) == window_.get();
  layer_.setPartial(options.partialRedraw && software);
}

Backend::~Backend() {
  // The game's objects and sounds go before the textures and chunks they name.
  platform_.reset();
  pointerSizes_.reset();
}

std::string Backend::rendererName() const {
  SDL_RendererInfo info{};
  return SDL_GetRendererInfo(renderer_.get(), &info) == 0 && info.name ? info.name : "";
}

Letterbox Backend::letterbox() const {
  int w = 0, h = 0;
  SDL_GetRendererOutputSize(renderer_.get(), &w, &h);
  return Letterbox::fit(platform_->contentWidth(), platform_->contentHeight(), float(w), float(h));
}

Point Backend::windowToContent(Point window) const {
  WindowSize now;
  SDL_GetWindowSize(window_.get(), &now.width, &now.height);
  return windowToContent(window, now);
}

Point Backend::windowToContent(Point window, WindowSize size) const {
  // Window coordinates and output pixels differ on high-density screens, by the
  // same factor at any window size.
  int ww = 0, wh = 0, ow = 0, oh = 0;
  SDL_GetWindowSize(window_.get(), &ww, &wh);
  SDL_GetRendererOutputSize(renderer_.get(), &ow, &oh);
  float kx = ww > 0 ? float(ow) / float(ww) : 1, ky = wh > 0 ? float(oh) / float(wh) : 1;
  Letterbox box = Letterbox::fit(platform_->contentWidth(), platform_->contentHeight(), float(size.width) * kx,
                                 float(size.height) * ky);
  return box.toContent(Point{window.x * kx, window.y * ky});
}

Point Backend::contentToOutput(Point content) const {
  Rect r = letterbox().toOutput(Rect{content.x, content.y, 0, 0});
  return Point{r.left, r.top};
}

// --- events ---

void Backend::injectAtWindow(TouchPhase phase, Point window, WindowSize size, long finger) {
  Point content = windowToContent(window, size);
  if (phase == TouchPhase::Began || (phase == TouchPhase::Moved && down_.count(finger))) down_[finger] = content;
  if (phase == TouchPhase::Ended || phase == TouchPhase::Cancelled) down_.erase(finger);
  platform_->injectTouch(phase, content, finger);
}

void Backend::cancelTouches() {
  std::map<long, Point> down;
  down.swap(down_);
  mouseDown_ = false;
  for (const auto& [finger, at] : down) platform_->injectTouch(TouchPhase::Cancelled, at, finger);
}

void Backend::handle(const SDL_Event& e) {
  switch (e.type) {
    case SDL_QUIT:
      quit_ = true;
      break;
    case SDL_FINGERDOWN:
    case SDL_FINGERMOTION:
    case SDL_FINGERUP: {
      if (e.tfinger.touchId == SDL_MOUSE_TOUCHID) {  // a copy of a mouse event
        pointerSizes_->sizeFor(e);
        break;
      }
      WindowSize size = pointerSizes_->sizeFor(e);
      TouchPhase phase = e.type == SDL_FINGERDOWN   ? TouchPhase::Began
                         : e.type == SDL_FINGERUP   ? TouchPhase::Ended
                                                    : TouchPhase::Moved;
      injectAtWindow(phase, Point{e.tfinger.x * float(size.width), e.tfinger.y * float(size.height)}, size,
                     long(e.tfinger.fingerId));
      break;
    }
    case SDL_MOUSEBUTTONDOWN: {
      WindowSize size = pointerSizes_->sizeFor(e);
      if (e.button.which == SDL_TOUCH_MOUSEID || e.button.button != SDL_BUTTON_LEFT) break;
      mouseDown_ = true;
      injectAtWindow(TouchPhase::Began, Point{float(e.button.x), float(e.button.y)}, size, kMouseFinger);
      break;
    }
    case SDL_MOUSEMOTION: {
      WindowSize size = pointerSizes_->sizeFor(e);
      if (e.motion.which == SDL_TOUCH_MOUSEID || !mouseDown_) break;
      Point at{float(e.motion.x), float(e.motion.y)};
      // No button held: its release went elsewhere (outside the window, to another
      // program) and will never come.
      bool released = !(e.motion.state & SDL_BUTTON_LMASK);
      if (released) mouseDown_ = false;
      injectAtWindow(released ? TouchPhase::Cancelled : TouchPhase::Moved, at, size, kMouseFinger);
      break;
    }
    case SDL_MOUSEBUTTONUP: {
      WindowSize size = pointerSizes_->sizeFor(e);
      if (e.button.which == SDL_TOUCH_MOUSEID || e.button.button != SDL_BUTTON_LEFT || !mouseDown_) break;
      mouseDown_ = false;
      injectAtWindow(TouchPhase::Ended, Point{float(e.button.x), float(e.button.y)}, size, kMouseFinger);
      break;
    }
    case SDL_WINDOWEVENT:
      // A drag the window no longer sees would stick to the piece when the focus returns.
      if (e.window.event == SDL_WINDOWEVENT_FOCUS_LOST) cancelTouches();
      // A new or uncovered surface holds none of the last frame.
      if (e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED || e.window.event == SDL_WINDOWEVENT_EXPOSED ||
          e.window.event == SDL_WINDOWEVENT_RESTORED || e.window.event == SDL_WINDOWEVENT_SHOWN)
        layer_.redrawAll();
      break;
    case SDL_RENDER_TARGETS_RESET:
    case SDL_RENDER_DEVICE_RESET:
      layer_.invalidate();
      break;
    default:
      if (audio_.eventType() != 0 && e.type == audio_.eventType()) audio_.deliver(e.user);
      break;
  }
}

bool Backend::pumpEvents() {
  SDL_Event e;
  while (SDL_PollEvent(&e)) handle(e);
  platform_->safePoint();
  return !quit_;
}

// --- the loop ---

bool Backend::frame(Ms elapsed) {
  pumpEvents();
  platform_->advance(std::clamp<Ms>(elapsed, 0, kMaxStep));
  renderFrame();
  return !quit_;
}

int Backend::runFrames(int maxFrames, const std::function<bool()>& done) {
  const double ticksPerMs = double(SDL_GetPerformanceFrequency()) / 1000.0;
  auto nowMs = [&] { return double(SDL_GetPerformanceCounter()) / ticksPerMs; };
  double last = nowMs(), next = last + kFrameMs, carry = 0;
  int frames = 0;
  while (!quit_ && frames != maxFrames) {
    double now = nowMs();
    double elapsed = now - last + carry;
    last = now;
    Ms whole = Ms(elapsed);
    carry = whole > kMaxStep ? 0 : elapsed - double(whole);  // keep the fractions, drop a stall
    frame(whole);
    ++frames;
    if (done && done()) break;
    now = nowMs();
    if (next > now)
      SDL_Delay(Uint32(next - now));
    else if (now - next > kFrameMs)
      next = now;  // far behind: start afresh rather than rush frames out
    next += kFrameMs;
  }
  return frames;
}

int Backend::run() {
  runFrames(-1);
  return 0;
}

// --- drawing ---

FrameChange Backend::drawScene() {
  forgetLeftScenes();
  askAgainForRefusedPictures();
  frameBox_ = letterbox();
  int width = 0, height = 0;
  SDL_GetRendererOutputSize(renderer_.get(), &width, &height);
  images_.beginFrame(width, height);
  if (images_.lateArrived()) layer_.redrawAll();
  platform_->display.render(*this);
  // Clip to the content area so what slides off it never shows in the bars.
  Rect area = frameBox_.contentArea();
  SDL_Rect clip{int(std::lround(area.left)), int(std::lround(area.top)), int(std::lround(area.width)),
                int(std::lround(area.height))};
  return layer_.finish(
      frameBox_, clip, [this](const DrawCall& call) { paint(call); },
      [this](const DrawCall& call) { return cover(call); });
}

// A frame where nothing changed is not presented; one where a few boxes
// changed hands only those to the window.
void Backend::present(const FrameChange& change) {
  lastChange_ = change;
  if (change.none()) return;
  if (change.whole) {
    SDL_RenderPresent(renderer_.get());
  } else {
    SDL_RenderFlush(renderer_.get());
    SDL_UpdateWindowSurfaceRects(window_.get(), change.boxes.data(), int(change.boxes.size()));
  }
  if (presented_ >= 2) return;
  if (++presented_ == 1) {
    std::vector<DrawnPicture> drawn = images_.drawnThisFrame();
    firstPictures_.remember(drawn, platform_->console);
    // What the list named and this start did not show goes at once.
    std::set<std::string> shown;
    for (const DrawnPicture& p : drawn) shown.insert(p.path);
    images_.forget(shown);
  } else {
    // The second frame made its copies of resting pictures from them; the rest zoom.
    images_.dropPrescaled();
  }
}

void Backend::renderFrame() { present(drawScene()); }

Pixels Backend::capture() {
  FrameChange change = drawScene();
  Pixels px;
  SDL_GetRendererOutputSize(renderer_.get(), &px.width, &px.height);
  px.argb.resize(std::size_t(px.width) * std::size_t(px.height));
  if (SDL_RenderReadPixels(renderer_.get(), nullptr, SDL_PIXELFORMAT_ARGB8888, px.argb.data(), px.width * 4) != 0) {
    platform_->console.print(std::string("Cannot read the frame back: ") + SDL_GetError());
    px = Pixels{};
  }
  present(change);
  return px;
}

bool Backend::savePng(const std::string& path) {
  Pixels px = capture();
  if (px.argb.empty()) return false;
  std::error_code ec;
  auto parent = std::filesystem::path(path).parent_path();
  if (!parent.empty()) std::filesystem::create_directories(parent, ec);
  SurfacePtr surface(SDL_CreateRGBSurfaceWithFormatFrom(px.argb.data(), px.width, px.height, 32, px.width * 4,
                                                        SDL_PIXELFORMAT_ARGB8888));
  if (!surface || IMG_SavePNG(surface.get(), path.c_str()) != 0) {
    platform_->console.print("Cannot write " + path + ": " + SDL_GetError());
    return false;
  }
  return true;
}

}  // namespace pf::sdl
