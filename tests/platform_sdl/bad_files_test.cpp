// Broken files beside the good ones: a zero-byte or truncated PNG, MP3 or WAV, a
// font that cannot be opened, a picture of absurd size. Each says what is wrong
// with it on the console, naming the file, and everything else goes on: the good
// pictures draw, the good sounds play, the game moves from screen to screen.
#include <SDL_mixer.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>

#include "desktop_game.h"
#include "tests/platform/damaged_sounds.h"
#include "tests/platform/test_dirs.h"
#include "inflating_png.h"
#include "opened_backend.h"
#include "tests/platform/png_fixtures.h"

namespace pf::sdl {
namespace {

namespace fs = std::filesystem;
using testing_support::damaged::peakResidentKb;

std::string bytesOf(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}
void writeBytes(const fs::path& p, const std::string& bytes) {
  fs::create_directories(p.parent_path());
  std::ofstream(p, std::ios::binary | std::ios::trunc) << bytes;
}

// The first half of a file the game ships.
std::string halfOf(const std::string& shipped) {
  std::string all = bytesOf(fs::path(POBBLETON_RESOURCE_DIR) / shipped);
  return all.substr(0, all.size() / 2);
}

namespace png = testing_support::png;

// A PNG that claims `w` by `h` pixels and ends where its pixel data would begin:
// a reader that believes the header sets aside room for them all.
std::string pngClaiming(std::uint32_t w, std::uint32_t h) {
  return png::kSignature + png::ihdr(w, h, png::Kind{6, 8, false}) + png::chunk("IDAT", "");
}

std::string littleEndian(std::uint32_t v, int bytes) {
  std::string out;
  for (int i = 0; i < bytes; ++i) out += char((v >> (8 * i)) & 0xFF);
  return out;
}

// Pictures of other formats under a PNG's name, each claiming a size that
// would take gigabytes, with a kilobyte of pixels behind the claim.
std::string bmpClaiming(std::uint32_t w, std::uint32_t h) {
  return "BM" + littleEndian(54 + 1024, 4) + littleEndian(0, 4) + littleEndian(54, 4) + littleEndian(40, 4) +
         littleEndian(w, 4) + littleEndian(h, 4) + littleEndian(1, 2) + littleEndian(24, 2) + std::string(24, '\0') +
         std::string(1024, '\x7f');
}
std::string pnmClaiming(std::uint32_t w, std::uint32_t h) {
  return "P6\n" + std::to_string(w) + " " + std::to_string(h) + "\n255\n" + std::string(1024, '\x7f');
}
std::string gifClaiming(std::uint16_t w, std::uint16_t h) {
  return "GIF89a" + littleEndian(w, 2) + littleEndian(h, 2) + std::string("\x00\x00\x00", 3) + "," +
         littleEndian(0, 4) + littleEndian(w, 2) + littleEndian(h, 2) + std::string("\x00\x08", 2) +
         std::string(1024, '\x7f');
}
std::string qoiClaiming(std::uint32_t w, std::uint32_t h) {
  return "qoif" + png::bigEndian(w) + png::bigEndian(h) + std::string("\x04\x00", 2) + std::string(1024, '\xfe');
}
std::string pcxClaiming(std::uint16_t w, std::uint16_t h) {
  std::string header = std::string("\x0a\x05\x01\x08", 4) + littleEndian(0, 4) + littleEndian(w - 1, 2) +
                       littleEndian(h - 1, 2);
  header += std::string(65 - header.size(), '\0') + "\x03" + littleEndian(w, 2);
  return header + std::string(128 - header.size(), '\0') + std::string(1024, '\x7f');
}

// 49 bytes: a header, then a tRNS chunk whose length runs past the end of the file.
std::string pngCutInsideAChunk() {
  return png::kSignature + png::ihdr(16, 16, png::Kind{2, 8, false}) + png::bigEndian(1000) + "tRNS" +
         std::string(8, '\0');
}

// A 1024 x 1024 picture whose pixel data goes on with some 4 GB of compressed zeros.
std::string pngInflatingPastItsRows() {
  const png::Kind rgba{6, 8, false};
  std::string raw = png::rawRows(1024, 1024, rgba, [](int, int) { return std::vector<int>{0, 200, 0, 255}; });
  return png::file(1024, 1024, rgba, png::rowsThenEndlessZeros(raw, raw.size()));
}

bool anyLine(const Console& console, const std::function<bool(const std::string&)>& says) {
  for (const auto& line : console.lines())
    if (says(line)) return true;
  return false;
}
// A line that names the file and says more than that it is missing.
bool explains(const Console& console, const std::string& file) {
  return anyLine(console, [&](const std::string& line) {
    return line.find(file) != std::string::npos && line.rfind("Missing ", 0) != 0;
  });
}

struct BadFile {
  const char* what;
  std::string path;  // below the resource directory
  std::function<std::string()> bytes;
};

const BadFile kBadPictures[] = {
    {"zero-byte PNG", "images/empty.png", [] { return std::string(); }},
    {"truncated PNG", "images/half.png", [] { return halfOf("images/buttons/button1.png"); }},
    {"PNG of absurd size", "images/huge.png", [] { return pngClaiming(20000, 20000); }},
    {"PNG of a size past any screen", "images/vast.png", [] { return pngClaiming(100000, 100000); }},
    {"PNG cut inside a chunk", "images/cut.png", pngCutInsideAChunk},
    {"BMP under a PNG name", "images/bitmap.png", [] { return bmpClaiming(30000, 30000); }},
    {"PNM under a PNG name", "images/anymap.png", [] { return pnmClaiming(20000, 20000); }},
    {"GIF under a PNG name", "images/gif.png", [] { return gifClaiming(60000, 60000); }},
    {"QOI under a PNG name", "images/qoi.png", [] { return qoiClaiming(20000, 20000); }},
    {"PCX under a PNG name", "images/pcx.png", [] { return pcxClaiming(20000, 20000); }},
};
const BadFile kBadSounds[] = {
    {"zero-byte WAV", "sound/empty.wav", [] { return std::string(); }},
    {"truncated WAV", "sound/half.wav", [] { return halfOf("sound/Common/ButtonClicked.wav"); }},
    {"zero-byte MP3", "sound/empty.mp3", [] { return std::string(); }},
    {"truncated MP3", "sound/half.mp3", [] { return halfOf("sound/bubblepop.mp3"); }},
};

class BadFilesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_NE(opened.backend, nullptr) << SDL_GetError();
    p().setContentSize(1280, 800);
  }
  Platform& p() { return opened.p(); }
  Backend& b() { return *opened.backend; }
  const fs::path& root() { return opened.assets.root; }
  // A good picture still draws where it stands.
  void expectGoodPictureDraws(ObjectId good) {
    Pixels frame = b().capture();
    Point o = b().contentToOutput(p().display.worldCenter(good));
    EXPECT_GT(frame.at(int(o.x), int(o.y)).r, 200) << "the good picture beside the bad ones is not drawn";
  }
  test::OpenedBackend opened{"bad-files", 640, 400};
};

TEST_F(BadFilesTest, BrokenPicturesSayWhatIsWrongAndTheRestDraws) {
  ObjectId good = p().display.newImage(p().display.root(), "images/red.png");
  p().display.find(good)->setPosition(100, 100);
  long before = peakResidentKb();
  for (const BadFile& bad : kBadPictures) {
    SCOPED_TRACE(bad.what);
    writeBytes(root() / bad.path, bad.bytes());
    ObjectId picture = p().display.newImage(p().display.root(), bad.path, 300, 300);
    p().display.find(picture)->setPosition(640, 400);
    for (int f = 0; f < 10; ++f) b().frame(33);  // drawn, so that decoding is tried
    EXPECT_TRUE(explains(p().console, bad.path));
    expectGoodPictureDraws(good);
    p().display.remove(picture);
  }
  // 20000 by 20000 pixels would take 1.6 GB: no picture the game draws comes near that.
  EXPECT_LT(peakResidentKb() - before, 400 * 1024) << "a picture of absurd size was decoded";
}

TEST_F(BadFilesTest, PixelDataInflatingFarPastItsRowsDrawsItsRows) {
  writeBytes(root() / "images/inflating.png", pngInflatingPastItsRows());
  ObjectId picture = p().display.newImage(p().display.root(), "images/inflating.png", 300, 300);
  p().display.find(picture)->setPosition(640, 400);
  b().frame(33);
  Pixels frame = b().capture();
  Point o = b().contentToOutput(Point{640, 400});
  EXPECT_GT(frame.at(int(o.x), int(o.y)).g, 150) << "the rows of the picture are not drawn";
}

TEST_F(BadFilesTest, BrokenSoundsSayWhatIsWrongAndTheRestPlays) {
  for (const BadFile& bad : kBadSounds) {
    SCOPED_TRACE(bad.what);
    writeBytes(root() / bad.path, bad.bytes());
    SoundHandle sound = p().audio.load(bad.path);
    // Whatever of it could be read may play, and comes to its end.
    bool ended = !sound || !p().audio.play(sound, 3, 0, [&](bool) { ended = true; });
    b().runFrames(150, [&] { return ended && explains(p().console, bad.path); });
    EXPECT_TRUE(explains(p().console, bad.path));
    EXPECT_TRUE(ended);
  }
  SoundHandle good = p().audio.load("sound/beep.wav");
  bool finished = false;
  ASSERT_TRUE(p().audio.play(good, 2, 0, [&](bool f) { finished = f; }));
  b().runFrames(150, [&] { return finished; });
  EXPECT_TRUE(finished) << "a good sound after the bad ones did not play to its end";
}

// Neither is read: the worker says why of each and goes on to the next sound.
TEST_F(BadFilesTest, SoundsThatCannotBeTheGamesAreRefusedUnreadAndSayWhy) {
  const long before = peakResidentKb();
  for (const auto& bad : testing_support::damaged::unreadableSounds()) {
    SCOPED_TRACE(bad.name);
    const std::string path = std::string("sound/") + bad.name + ".wav";
    ASSERT_TRUE(bad.make((root() / path).string()));
    const std::string line = "Cannot decode sound " + path + ": " + bad.why;
    auto said = [&] {
      return anyLine(p().console, [&](const std::string& l) { return l.rfind(line, 0) == 0; });
    };
    SoundHandle sound = p().audio.load(path);
    bool ended = !sound || !p().audio.play(sound, 3, 0, [&](bool) { ended = true; });
    b().runFrames(150, [&] { return ended && said(); });
    EXPECT_TRUE(said());
    EXPECT_TRUE(ended) << "what waits on the sound waits for ever";
  }
  EXPECT_LT(peakResidentKb() - before, 200 * 1024) << "a sound file of 2 GB was read";
}

TEST_F(BadFilesTest, AFontThatCannotBeOpenedSaysSoAndTextKeepsItsPlace) {
  writeBytes(root() / "fonts" / "broken.ttf", std::string(2000, 'x'));
  writeBytes(root() / "fonts" / "aliases.txt", "Showcard Gothic\tbroken.ttf\n");
  ObjectId label = p().display.newText(p().display.root(), "LEVEL 1", "Showcard Gothic", 40, Color{1, 1, 1, 1});
  b().frame(33);
  EXPECT_TRUE(explains(p().console, "fonts/broken.ttf"));
  EXPECT_GT(p().display.find(label)->width, 0) << "a text with no font to draw it still takes its room";
}

// The game's own resources, each a link to the shipped file, below `scratch`.
fs::path copyOfTheResources(const test::TestAssets& scratch) {
  const fs::path resources = scratch.root / "game";
  testing_support::linkResources(POBBLETON_RESOURCE_DIR, resources);
  return resources;
}

// The game itself, with broken files among its own: it starts, says what is
// broken, and plays from the menu into a stage and back.
TEST(BadFilesInTheGame, TheGameSaysWhatIsBrokenAndPlaysOn) {
  test::TestAssets scratch("bad-game");
  const fs::path resources = copyOfTheResources(scratch);
  const BadFile broken[] = {
      {"truncated world button", "images/buttons/button1.png", [] { return halfOf("images/buttons/button1.png"); }},
      {"menu background of absurd size", "images/Common/Home_Bg_Iphone.png", [] { return pngClaiming(20000, 20000); }},
      {"zero-byte click", "sound/Common/ButtonClicked.wav", [] { return std::string(); }},
      {"truncated music", "sound/music0.mp3", [] { return halfOf("sound/music0.mp3"); }},
      {"zero-byte pick-up sound", "sound/select.mp3", [] { return std::string(); }},
  };
  for (const BadFile& bad : broken) {
    fs::remove(resources / bad.path);
    writeBytes(resources / bad.path, bad.bytes());
  }
  for (const auto& e : fs::directory_iterator(resources / "fonts"))
    if (e.path().extension() == ".otf" || e.path().extension() == ".ttf") {
      fs::remove(e.path());
      writeBytes(e.path(), "no font in here");
    }

  test::DesktopGame g("bad-game-window", resources.string());
  ASSERT_NE(g.opened.backend, nullptr) << SDL_GetError();
  g.frames(30);
  g.playIntoStage11AndHome();
  for (const BadFile& bad : broken) EXPECT_TRUE(explains(g.p().console, bad.path)) << bad.what;
  EXPECT_TRUE(anyLine(g.p().console, [](const std::string& l) { return l.rfind("Cannot open font fonts/", 0) == 0; }));
}

// A click sound of 44 bytes whose fmt chunk claims 0xFFFFFFF7 of them: the
// sounds loaded after it decode, and the menu's music plays.
TEST(BadFilesInTheGame, AClickWhoseChunkSizeWrapsLeavesTheOtherSoundsPlaying) {
  test::TestAssets scratch("wrapping-click");
  const fs::path resources = scratch.root / "game";
  testing_support::linkResources(POBBLETON_RESOURCE_DIR, resources);
  const std::string click = "sound/Common/ButtonClicked.wav";
  fs::remove(resources / click);
  writeBytes(resources / click, testing_support::damaged::headerWithFmtClaimingFFFFFFF7());
  test::DesktopGame g("wrapping-click-window", resources.string());
  ASSERT_NE(g.opened.backend, nullptr) << SDL_GetError();
  g.b().runFrames(300, [&] { return explains(g.p().console, click) && Mix_Playing(2); });
  EXPECT_TRUE(explains(g.p().console, click));
  EXPECT_TRUE(Mix_Playing(2)) << "the menu's music does not play";
  g.click("Menu", "COLOR");
  g.frames(10);
  EXPECT_EQ(g.p().scenes.currentName(), "Stage1Menu");
}


// Each damaged picture in place of the menu background and of a world button:
// the menu comes up saying what is wrong, and the child plays on into the colour world.
const BadFile kDamagedInPlace[] = {
    {"CutInsideAChunk", "", pngCutInsideAChunk},
    {"InflatingPastItsRows", "", pngInflatingPastItsRows},
    {"BmpClaiming30000", "", [] { return bmpClaiming(30000, 30000); }},
    {"PnmClaiming20000", "", [] { return pnmClaiming(20000, 20000); }},
};

class DamagedPictureInTheGame : public testing::TestWithParam<BadFile> {};

TEST_P(DamagedPictureInTheGame, TheMenuComesUpAndTheGamePlaysOn) {
  test::TestAssets scratch("damaged-in-place");
  const fs::path resources = copyOfTheResources(scratch);
  for (const char* path : {"images/Common/Home_Bg_Iphone.png", "images/Common/Home_Bg_Ipad.png",
                           "images/buttons/button2.png"}) {
    fs::remove(resources / path);
    writeBytes(resources / path, GetParam().bytes());
  }
  long before = peakResidentKb();
  test::DesktopGame g("damaged-in-place-window", resources.string());
  ASSERT_NE(g.opened.backend, nullptr) << SDL_GetError();
  g.frames(30);
  EXPECT_EQ(g.p().scenes.currentName(), "Menu");
  g.playIntoStage11AndHome();
  EXPECT_LT(peakResidentKb() - before, 400 * 1024);
  if (GetParam().what != std::string("InflatingPastItsRows")) {  // that one draws its rows
    for (const char* path : {"images/Common/Home_Bg_Iphone.png", "images/buttons/button2.png"})
      EXPECT_TRUE(explains(g.p().console, path)) << path;
  }
}

INSTANTIATE_TEST_SUITE_P(Pictures, DamagedPictureInTheGame, testing::ValuesIn(kDamagedInPlace),
                         [](const testing::TestParamInfo<BadFile>& info) { return std::string(info.param.what); });

}  // namespace
}  // namespace pf::sdl
