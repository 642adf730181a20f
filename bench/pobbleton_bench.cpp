// Our platform against a bare SDL2 program on the same software renderer at
// 1280x800: (a) time to the first presented frame, (b) cost of one frame of
// 40 sprites moving, scaling and fading, (c) cost of one frame of a stage's
// busiest moment: eight piled full-screen fills under ten drifting pieces.
// Prints each pair, its ratio, and the resident memory after each side's run.
#include <benchmark/benchmark.h>

#include <SDL.h>
#include <SDL_image.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "app/game.h"
#include "app/startup.h"
#include "bench_scene.h"
#include "platform/sdl/backend.h"
#include "screens/screens.h"

namespace pf::bench {
namespace {

struct Bare {
  SDL_Window* window = nullptr;
  SDL_Renderer* renderer = nullptr;

  Bare() {
    SDL_Init(SDL_INIT_VIDEO);
    SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "linear");
    window = SDL_CreateWindow("bare", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, kWidth, kHeight, 0);
    renderer = SDL_CreateRenderer(window, -1, SDL_RENDERER_SOFTWARE);
  }
  ~Bare() {
    SDL_DestroyRenderer(renderer);
    SDL_DestroyWindow(window);
    SDL_Quit();
  }
  SDL_Texture* load(const std::filesystem::path& path) {
    SDL_Surface* s = IMG_Load(path.string().c_str());
    SDL_Texture* t = SDL_CreateTextureFromSurface(renderer, s);
    SDL_FreeSurface(s);
    return t;  // blending only where the picture has alpha, as SDL sets it
  }
};

std::unique_ptr<sdl::Backend> openOurs(const BenchAssets& assets) {
  sdl::Options o;
  o.fullScreen = false;
  o.windowWidth = kWidth;
  o.windowHeight = kHeight;
  o.resourceDir = assets.root.string();
  o.documentsDir = assets.root.string();
  o.echoConsole = false;
  auto backend = sdl::Backend::open(o);
  if (backend) backend->platform().setContentSize(kWidth, kHeight);
  return backend;
}

ObjectId addBackground(Platform& p) {
  ObjectId bg = p.display.newImage(p.display.root(), kBackground, kWidth, kHeight);
  p.display.find(bg)->setPosition(kWidth / 2.0f, kHeight / 2.0f);
  return bg;
}

void place(DisplayObject& o, const SpritePose& pose) {
  o.setPosition(pose.x, pose.y);
  o.setScale(pose.scale);
  o.alpha = pose.alpha;
}

using PoseOf = SpritePose (*)(int, bool);

// Back and forth between the two poses, one second a leg, for as long as it lives.
void pingPong(Platform& p, ObjectId id, PoseOf pose, int i, bool there) {
  SpritePose to = pose(i, there);
  Tween t;
  t.x = to.x, t.y = to.y, t.xScale = to.scale, t.yScale = to.scale, t.alpha = to.alpha;
  t.time = 1000;
  t.onComplete = [&p, id, pose, i, there] { pingPong(p, id, pose, i, !there); };
  p.scheduler.transition(id, t);
}

// Sprites following `pose` from their first leg on, drawn above what is there.
void addMovingSprites(Platform& p, PoseOf pose, int count) {
  for (int i = 0; i < count; ++i) {
    ObjectId id = p.display.newImage(p.display.root(), kSprite);
    place(*p.display.find(id), pose(i, false));
    pingPong(p, id, pose, i, true);
  }
}

void drawBareSprite(Bare& bare, SDL_Texture* sprite, const SpritePose& pose) {
  SDL_SetTextureAlphaMod(sprite, Uint8(std::lround(pose.alpha * 255)));
  float half = 100 * pose.scale;
  SDL_FRect dst{pose.x - half, pose.y - half, 2 * half, 2 * half};
  SDL_RenderCopyF(bare.renderer, sprite, nullptr, &dst);
}

void drainEvents() {
  SDL_Event e;
  while (SDL_PollEvent(&e)) {
  }
}

void noteMemory(benchmark::State& state) { state.counters["rss_MB"] = residentMb(); }

// The bare program draws the same first frame as our scene: the background, four
// sprites and a card, so the pair measures what our layer adds, not the decoding.
void BM_FirstFrame_BareSdl(benchmark::State& state) {
  BenchAssets assets;
  std::optional<Bare> bare;
  for (auto _ : state) {
    bare.emplace();
    SDL_Texture* bg = bare->load(assets.root / kBackground);
    SDL_Texture* sprite = bare->load(assets.root / kSprite);
    SDL_SetRenderDrawColor(bare->renderer, 0, 0, 0, 255);
    SDL_RenderClear(bare->renderer);
    SDL_RenderCopyF(bare->renderer, bg, nullptr, nullptr);
    for (int i = 0; i < 4; ++i) drawBareSprite(*bare, sprite, poseAt(i, false));
    SDL_SetRenderDrawColor(bare->renderer, 51, 128, 230, 255);
    SDL_FRect card{490, 540, 300, 120};
    SDL_RenderFillRectF(bare->renderer, &card);
    SDL_RenderPresent(bare->renderer);
    SDL_DestroyTexture(sprite);
    SDL_DestroyTexture(bg);
    state.PauseTiming();  // the teardown is not part of the time
    bare.reset();
    state.ResumeTiming();
  }
}

void BM_FirstFrame_OurScene(benchmark::State& state) {
  BenchAssets assets;
  for (auto _ : state) {
    auto backend = openOurs(assets);
    Platform& p = backend->platform();
    addBackground(p);
    for (int i = 0; i < 4; ++i) place(*p.display.find(p.display.newImage(p.display.root(), kSprite)), poseAt(i, false));
    ObjectId card = p.display.newRoundedRect(p.display.root(), 300, 120, 30, Color{0.2f, 0.5f, 0.9f, 1});
    p.display.find(card)->setPosition(640, 600);
    backend->renderFrame();
    state.PauseTiming();
    backend.reset();
    state.ResumeTiming();
  }
}

// A plain SDL2 loop: the background, `fillCount` full-screen fills, then
// `sprites` sprites following `pose`, every one drawn every frame.
void runBareLoop(benchmark::State& state, PoseOf pose, int sprites, int fillCount) {
  BenchAssets assets;
  Bare bare;
  SDL_Texture* bg = bare.load(assets.root / kBackground);
  SDL_Texture* sprite = bare.load(assets.root / kSprite);
  std::vector<SDL_Texture*> fills;
  for (int i = 0; i < fillCount; ++i) fills.push_back(bare.load(assets.root / fillPath(i)));
  const SDL_FRect fillRect{(kWidth - kFillSize) / 2, (kHeight - kFillSize) / 2, kFillSize, kFillSize};
  long t = 0;
  for (auto _ : state) {
    drainEvents();
    t += 33;
    SDL_SetRenderDrawColor(bare.renderer, 0, 0, 0, 255);
    SDL_RenderClear(bare.renderer);
    SDL_RenderCopyF(bare.renderer, bg, nullptr, nullptr);
    for (SDL_Texture* fill : fills) SDL_RenderCopyF(bare.renderer, fill, nullptr, &fillRect);
    for (int i = 0; i < sprites; ++i) drawBareSprite(bare, sprite, poseAtTime(pose, i, t));
    SDL_RenderPresent(bare.renderer);
  }
  noteMemory(state);
  for (SDL_Texture* fill : fills) SDL_DestroyTexture(fill);
  SDL_DestroyTexture(sprite);
  SDL_DestroyTexture(bg);
}

void BM_Frame40Sprites_BareSdl(benchmark::State& state) { runBareLoop(state, poseAt, kSprites, 0); }

void BM_Frame40Sprites_OurDisplayTree(benchmark::State& state) {
  BenchAssets assets;
  auto backend = openOurs(assets);
  Platform& p = backend->platform();
  addBackground(p);
  addMovingSprites(p, poseAt, kSprites);
  for (auto _ : state) backend->frame(33);
  noteMemory(state);
}

void BM_FrameEightFills_BareSdl(benchmark::State& state) { runBareLoop(state, driftAt, kDrifters, kFills); }

void BM_FrameEightFills_OurDisplayTree(benchmark::State& state) {
  BenchAssets assets;
  auto backend = openOurs(assets);
  Platform& p = backend->platform();
  addBackground(p);
  for (int i = 0; i < kFills; ++i) {
    ObjectId fill = p.display.newImage(p.display.root(), fillPath(i), kFillSize, kFillSize);
    p.display.find(fill)->setPosition(kWidth / 2.0f, kHeight / 2.0f);
  }
  addMovingSprites(p, driftAt, kDrifters);
  for (auto _ : state) backend->frame(33);
  noteMemory(state);
}

// The bare program at rest: it clears and presents every frame.
void BM_Rest_BareSdl(benchmark::State& state) {
  Bare bare;
  for (auto _ : state) {
    drainEvents();
    SDL_SetRenderDrawColor(bare.renderer, 0, 0, 0, 255);
    SDL_RenderClear(bare.renderer);
    SDL_RenderPresent(bare.renderer);
  }
  noteMemory(state);
}

// The game's main menu at rest: its buttons pulse one after another.
void BM_Rest_OurMainMenu(benchmark::State& state) {
  BenchAssets documents;
  sdl::Options o;
  o.fullScreen = false;
  o.windowWidth = kWidth;
  o.windowHeight = kHeight;
  o.resourceDir = POBBLETON_RESOURCE_DIR;
  o.documentsDir = documents.root.string();
  o.echoConsole = false;
  auto backend = sdl::Backend::open(o);
  auto game = std::make_unique<game::Game>(backend->platform());
  screens::registerScreens(*game);
  game::startUp(*game);
  for (int i = 0; i < 10; ++i) backend->frame(33);
  for (auto _ : state) backend->frame(33);
  noteMemory(state);
  game.reset();
}

// A stage where nothing moves: the frame draws and presents nothing.
void BM_NothingChanged_OurDisplayTree(benchmark::State& state) {
  BenchAssets assets;
  auto backend = openOurs(assets);
  Platform& p = backend->platform();
  addBackground(p);
  for (int i = 0; i < kDrifters; ++i) place(*p.display.find(p.display.newImage(p.display.root(), kSprite)), driftAt(i, false));
  for (int i = 0; i < 5; ++i) backend->frame(33);
  for (auto _ : state) backend->frame(33);
  noteMemory(state);
}

BENCHMARK(BM_Rest_BareSdl)->Unit(benchmark::kMillisecond)->MinTime(2);
BENCHMARK(BM_Rest_OurMainMenu)->Unit(benchmark::kMillisecond)->MinTime(2);
BENCHMARK(BM_NothingChanged_OurDisplayTree)->Unit(benchmark::kMillisecond)->MinTime(2);
BENCHMARK(BM_FirstFrame_BareSdl)->Unit(benchmark::kMillisecond)->Iterations(20);
BENCHMARK(BM_FirstFrame_OurScene)->Unit(benchmark::kMillisecond)->Iterations(20);
BENCHMARK(BM_Frame40Sprites_BareSdl)->Unit(benchmark::kMillisecond)->MinTime(2);
BENCHMARK(BM_Frame40Sprites_OurDisplayTree)->Unit(benchmark::kMillisecond)->MinTime(2);
BENCHMARK(BM_FrameEightFills_BareSdl)->Unit(benchmark::kMillisecond)->MinTime(2);
BENCHMARK(BM_FrameEightFills_OurDisplayTree)->Unit(benchmark::kMillisecond)->MinTime(2);

// Keeps each benchmark's time per iteration so the pairs can be set side by side.
class PairReporter : public benchmark::ConsoleReporter {
 public:
  std::map<std::string, double> ms, cpuMs, residentMb;
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& r : runs) {
      if (r.run_type != Run::RT_Iteration) continue;
      ms[r.run_name.function_name] = r.GetAdjustedRealTime();
      cpuMs[r.run_name.function_name] = r.GetAdjustedCPUTime();
      if (auto rss = r.counters.find("rss_MB"); rss != r.counters.end())
        residentMb[r.run_name.function_name] = rss->second;
    }
    ConsoleReporter::ReportRuns(runs);
  }
};

void printPair(const PairReporter& r, const char* what, const std::string& bare, const std::string& ours) {
  auto b = r.ms.find(bare), o = r.ms.find(ours);
  if (b == r.ms.end() || o == r.ms.end() || b->second <= 0) return;
  std::printf("%-36s bare %8.3f ms   ours %8.3f ms   ratio %.2f (aim <= 1.20)", what, b->second, o->second,
              o->second / b->second);
  auto bm = r.residentMb.find(bare), om = r.residentMb.find(ours);
  // Measured in one process: each side's figure includes what earlier runs left mapped.
  if (bm != r.residentMb.end() && om != r.residentMb.end())
    std::printf("   resident bare %.1f MB, ours %.1f MB", bm->second, om->second);
  std::printf("\n");
}

// CPU of one frame against the bare program's rest frame, and each side's memory.
void printCpu(const PairReporter& r, const char* what, const std::string& ours, double aim) {
  auto b = r.cpuMs.find("BM_Rest_BareSdl"), o = r.cpuMs.find(ours);
  if (b == r.cpuMs.end() || o == r.cpuMs.end() || b->second <= 0) return;
  std::printf("%-36s bare %8.3f ms   ours %8.3f ms CPU   ratio %.2f", what, b->second, o->second, o->second / b->second);
  if (aim > 0) std::printf(" (aim <= %.2f)", aim);
  auto bm = r.residentMb.find("BM_Rest_BareSdl"), om = r.residentMb.find(ours);
  if (bm != r.residentMb.end() && om != r.residentMb.end())
    std::printf("   resident bare %.1f MB, ours %.1f MB (%.2fx)", bm->second, om->second, om->second / bm->second);
  std::printf("\n");
}

}  // namespace
}  // namespace pf::bench

int main(int argc, char** argv) {
  // Same path for both sides: the plain framebuffer, no GL; headless unless told otherwise.
  setenv("SDL_VIDEODRIVER", "dummy", 0);
  setenv("SDL_AUDIODRIVER", "dummy", 0);
  setenv("SDL_FRAMEBUFFER_ACCELERATION", "0", 0);
  benchmark::Initialize(&argc, argv);
  pf::bench::PairReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  std::printf("\nvideo driver %s, software renderer, %dx%d\n", std::getenv("SDL_VIDEODRIVER"), pf::bench::kWidth,
              pf::bench::kHeight);
  // Memory is read in one process: each figure includes what earlier runs left mapped.
  std::printf("CPU of a frame, as a ratio to the bare program's clear + present:\n");
  pf::bench::printCpu(reporter, "rest frame of the main menu", "BM_Rest_OurMainMenu", 2);
  pf::bench::printCpu(reporter, "busy stage frame (8 fills, 10 drift)", "BM_FrameEightFills_OurDisplayTree", 0);
  pf::bench::printCpu(reporter, "frame with nothing changed", "BM_NothingChanged_OurDisplayTree", 0.1);
  std::printf("Side by side with the same scene drawn by bare SDL2:\n");
  pf::bench::printPair(reporter, "(a) first presented frame", "BM_FirstFrame_BareSdl", "BM_FirstFrame_OurScene");
  pf::bench::printPair(reporter, "(b) one frame, 40 sprites", "BM_Frame40Sprites_BareSdl",
                       "BM_Frame40Sprites_OurDisplayTree");
  pf::bench::printPair(reporter, "(c) one frame, 8 fills, 10 drifting", "BM_FrameEightFills_BareSdl",
                       "BM_FrameEightFills_OurDisplayTree");
  benchmark::Shutdown();
}
