// When the game hears that a sound has ended, on the headless backend and on
// the desktop's mixer alike. A stage's last match turns on it: the chime ends
// at the very instant the stage completes, 600 ms after the match, and the
// completion must come first on both, or the match's voice would start on one
// and not on the other.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <ostream>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "opened_backend.h"
#include "platform/core/media_info.h"
#include "platform/headless/headless.h"
#include "tests/platform/test_dirs.h"

namespace pf::sdl {
namespace {

const std::filesystem::path kRoot = POBBLETON_RESOURCE_DIR;

// A backend under the game's platform, on the game's own sounds.
class Clocked {
 public:
  virtual ~Clocked() = default;
  virtual Platform& p() = 0;
  virtual bool ready() = 0;  // false, with a reason on stderr, when it could not open
  virtual void waitUntilDecoded() {}
  // Lets time pass until `done` holds, for at most five seconds of it.
  virtual void runUntil(const std::function<bool()>& done) = 0;
};

class Headless : public Clocked {
 public:
  Platform& p() override { return rig.p(); }
  bool ready() override { return true; }
  void runUntil(const std::function<bool()>& done) override {
    for (int ms = 0; ms < 5000 && !done(); ++ms) rig.advance(1);
  }

 private:
  testing_support::TempDir documents;
  headless::Rig rig{kRoot.string(), documents.str()};
};

class Desktop : public Clocked {
 public:
  Platform& p() override { return opened.p(); }
  bool ready() override { return opened.backend != nullptr; }
  void waitUntilDecoded() override { opened.backend->audio().waitUntilLoaded(); }
  void runUntil(const std::function<bool()>& done) override { opened.backend->runFrames(150, done); }

 private:
  test::OpenedBackend opened{"sound-end", 320, 200, [](Options& o) { o.resourceDir = kRoot.string(); }};
};

struct EndCase {
  const char* name;
  const char* path;
  int repeats;
  Ms pauseAt = -1, pauseFor = 0;  // after the start, and how long
};

struct BackendCase {
  const char* name;
  std::function<std::unique_ptr<Clocked>()> open;
};

void PrintTo(const EndCase& c, std::ostream* out) { *out << c.name; }
void PrintTo(const BackendCase& c, std::ostream* out) { *out << c.name; }

const EndCase kEnds[] = {
    {"Chime", "sound/bubblepop.mp3", 0},
    {"PickUpHeardTwice", "sound/select.mp3", 1},
    {"ChimePausedMidway", "sound/bubblepop.mp3", 0, 200, 300},
};

const BackendCase kBackends[] = {
    {"Headless", [] { return std::make_unique<Headless>(); }},
    {"Desktop", [] { return std::make_unique<Desktop>(); }},
};

class SoundEnd : public ::testing::TestWithParam<std::tuple<BackendCase, EndCase>> {};

// A timer due at the instant the sound ends, started after it, runs first; the
// sound's end never reaches the game before its length has passed.
TEST_P(SoundEnd, ComesAfterWhatFallsDueAsItEndsAndNeverSooner) {
  // No structured binding: the lambdas below capture the case, which clang 14 cannot do with one.
  const BackendCase& backend = std::get<0>(GetParam());
  const EndCase& c = std::get<1>(GetParam());
  auto clocked = backend.open();
  ASSERT_TRUE(clocked->ready());
  Platform& p = clocked->p();
  SoundHandle sound = p.audio.load(c.path);
  ASSERT_TRUE(sound);
  clocked->waitUntilDecoded();
  auto length = soundLengthMs((kRoot / c.path).string());
  ASSERT_TRUE(length);
  const Ms playing = *length * (c.repeats + 1);

  const Ms start = p.scheduler.now();
  using Heard = std::pair<std::string, Ms>;  // what, how long after the start
  std::vector<Heard> heard;
  auto note = [&](const char* what) { heard.emplace_back(what, p.scheduler.now() - start); };
  ASSERT_TRUE(p.audio.play(sound, 5, c.repeats, [&](bool finished) { note(finished ? "end" : "stopped"); }));
  Ms paused = 0;
  if (c.pauseAt >= 0) {
    clocked->runUntil([&] { return p.scheduler.now() - start >= c.pauseAt; });
    Ms pausedAt = p.scheduler.now();
    p.audio.pause(5);
    clocked->runUntil([&] { return p.scheduler.now() - pausedAt >= c.pauseFor; });
    paused = p.scheduler.now() - pausedAt;
    p.audio.resume(5);
  }
  p.scheduler.timer(start + playing + paused - p.scheduler.now(), [&] { note("timer"); });
  clocked->runUntil([&] { return heard.size() == 2; });

  ASSERT_EQ(heard.size(), 2u);
  EXPECT_EQ(heard[0], Heard("timer", playing + paused));
  EXPECT_EQ(heard[1].first, "end");
  EXPECT_GE(heard[1].second, playing + paused);
}

INSTANTIATE_TEST_SUITE_P(Both, SoundEnd, ::testing::Combine(::testing::ValuesIn(kBackends), ::testing::ValuesIn(kEnds)),
                         [](const auto& info) {
                           return std::string(std::get<0>(info.param).name) + "_" + std::get<1>(info.param).name;
                         });

}  // namespace
}  // namespace pf::sdl
