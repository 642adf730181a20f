// Our platform against a bare SDL2 program on the same software renderer at
// 1280x800: (a) time to the first presented frame, (b) cost of one frame of
// 40 sprites moving, scaling and fading. Prints each pair and its ratio.
#include <benchmark/benchmark.h>

#include <SDL.h>
#include <SDL_image.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <optional>
#include <string>

#include "bench_scene.h"
#include "platform/sdl/backend.h"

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

// Back and forth between the two poses, one second a leg, for as long as it lives.
void pingPong(Platform& p, ObjectId id, int i, bool there) {
  SpritePose to = poseAt(i, there);
  Tween t;
  t.x = to.x, t.y = to.y, t.xScale = to.scale, t.yScale = to.scale, t.alpha = to.alpha;
  t.time = 1000;
  t.onComplete = [&p, id, i, there] { pingPong(p, id, i, !there); };
  p.scheduler.transition(id, t);
}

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
    for (int i = 0; i < 4; ++i) {
      SpritePose pose = poseAt(i, false);
      SDL_SetTextureAlphaMod(sprite, Uint8(std::lround(pose.alpha * 255)));
      SDL_FRect dst{pose.x - 100 * pose.scale, pose.y - 100 * pose.scale, 200 * pose.scale, 200 * pose.scale};
      SDL_RenderCopyF(bare->renderer, sprite, nullptr, &dst);
    }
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

void BM_Frame40Sprites_BareSdl(benchmark::State& state) {
  BenchAssets assets;
  Bare bare;
  SDL_Texture* bg = bare.load(assets.root / kBackground);
  SDL_Texture* sprite = bare.load(assets.root / kSprite);
  long t = 0;
  for (auto _ : state) {
    SDL_Event e;
    while (SDL_PollEvent(&e)) {
    }
    t += 33;
    SDL_SetRenderDrawColor(bare.renderer, 0, 0, 0, 255);
    SDL_RenderClear(bare.renderer);
    SDL_SetTextureAlphaMod(bg, 255);
    SDL_RenderCopyF(bare.renderer, bg, nullptr, nullptr);
    for (int i = 0; i < kSprites; ++i) {
      long leg = t / 1000;
      float k = float(t % 1000) / 1000;
      SpritePose a = poseAt(i, leg % 2 == 1), b = poseAt(i, leg % 2 == 0);
      float x = a.x + (b.x - a.x) * k, y = a.y + (b.y - a.y) * k;
      float s = a.scale + (b.scale - a.scale) * k, alpha = a.alpha + (b.alpha - a.alpha) * k;
      SDL_SetTextureAlphaMod(sprite, Uint8(std::lround(alpha * 255)));
      SDL_FRect dst{x - 100 * s, y - 100 * s, 200 * s, 200 * s};
      SDL_RenderCopyF(bare.renderer, sprite, nullptr, &dst);
    }
    SDL_RenderPresent(bare.renderer);
  }
  SDL_DestroyTexture(sprite);
  SDL_DestroyTexture(bg);
}

void BM_Frame40Sprites_OurDisplayTree(benchmark::State& state) {
  BenchAssets assets;
  auto backend = openOurs(assets);
  Platform& p = backend->platform();
  addBackground(p);
  for (int i = 0; i < kSprites; ++i) {
    ObjectId id = p.display.newImage(p.display.root(), kSprite);
    place(*p.display.find(id), poseAt(i, false));
    pingPong(p, id, i, true);
  }
  for (auto _ : state) backend->frame(33);
}

BENCHMARK(BM_FirstFrame_BareSdl)->Unit(benchmark::kMillisecond)->Iterations(20);
BENCHMARK(BM_FirstFrame_OurScene)->Unit(benchmark::kMillisecond)->Iterations(20);
BENCHMARK(BM_Frame40Sprites_BareSdl)->Unit(benchmark::kMillisecond)->MinTime(2);
BENCHMARK(BM_Frame40Sprites_OurDisplayTree)->Unit(benchmark::kMillisecond)->MinTime(2);

// Keeps each benchmark's time per iteration so the pairs can be set side by side.
class PairReporter : public benchmark::ConsoleReporter {
 public:
  std::map<std::string, double> ms;
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& r : runs)
      if (r.run_type == Run::RT_Iteration) ms[r.run_name.function_name] = r.GetAdjustedRealTime();
    ConsoleReporter::ReportRuns(runs);
  }
};

void printPair(const PairReporter& r, const char* what, const std::string& bare, const std::string& ours) {
  auto b = r.ms.find(bare), o = r.ms.find(ours);
  if (b == r.ms.end() || o == r.ms.end() || b->second <= 0) return;
  std::printf("%-36s bare %8.3f ms   ours %8.3f ms   ratio %.2f (aim <= 1.20)\n", what, b->second, o->second,
              o->second / b->second);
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
  pf::bench::printPair(reporter, "(a) first presented frame", "BM_FirstFrame_BareSdl", "BM_FirstFrame_OurScene");
  pf::bench::printPair(reporter, "(b) one frame, 40 sprites", "BM_Frame40Sprites_BareSdl",
                       "BM_Frame40Sprites_OurDisplayTree");
  benchmark::Shutdown();
}
