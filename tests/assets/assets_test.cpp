// Every shipped asset named in tools/assets.txt exists and loads through the
// same libraries the game uses; the sounds are measured as the game decodes
// them, for what can be checked without ears.
#include <SDL.h>
#include <SDL_image.h>
#include <SDL_mixer.h>
#include <SDL_ttf.h>
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <cmath>
#include <complex>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <numeric>
#include <ostream>
#include <string>
#include <vector>

namespace {

const std::filesystem::path kRoot = POBBLETON_RESOURCE_DIR;

std::vector<std::string> listedAssets() {
  std::ifstream in(kRoot / "tools" / "assets.txt");
  std::vector<std::string> paths;
  for (std::string line; std::getline(in, line);) {
    auto first = line.find_first_not_of(" \t\r");
    if (first == std::string::npos || line[first] == '#') continue;
    auto last = line.find_last_not_of(" \t\r");
    paths.push_back(line.substr(first, last - first + 1));
  }
  return paths;
}

std::vector<std::string> withSuffix(const std::string& suffix) {
  std::vector<std::string> out;
  for (const auto& p : listedAssets())
    if (p.size() >= suffix.size() && p.compare(p.size() - suffix.size(), suffix.size(), suffix) == 0)
      out.push_back(p);
  return out;
}

std::string full(const std::string& relative) { return (kRoot / relative).string(); }

// A readable test name from a sound's path: "sound/Cheering/applause1.mp3"
// becomes "Cheering_applause1".
std::string soundName(std::string path) {
  path = path.substr(path.find('/') + 1);
  path = path.substr(0, path.rfind('.'));
  for (auto& c : path)
    if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
  return path;
}

std::vector<std::string> everySound() {
  auto sounds = withSuffix(".mp3");
  auto wavs = withSuffix(".wav");
  sounds.insert(sounds.end(), wavs.begin(), wavs.end());
  return sounds;
}

// Suites are named assets_* so that `ctest -R assets` picks them all.
class assets_sdl : public ::testing::Test {
 protected:
  // Audio must open with no sound card, as on CI.
  static void SetUpTestSuite() {
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    setenv("SDL_VIDEODRIVER", "dummy", 0);
    if (SDL_Init(SDL_INIT_AUDIO) != 0) return fail(SDL_GetError());
    if ((IMG_Init(IMG_INIT_PNG) & IMG_INIT_PNG) == 0) return fail(IMG_GetError());
    Mix_Init(MIX_INIT_MP3);
    if (Mix_OpenAudio(44100, MIX_DEFAULT_FORMAT, 2, 1024) != 0) return fail(Mix_GetError());
    if (TTF_Init() != 0) return fail(TTF_GetError());
  }
  static void TearDownTestSuite() {
    TTF_Quit();
    Mix_CloseAudio();
    Mix_Quit();
    IMG_Quit();
    SDL_Quit();
  }
  // A failed start-up must fail every test, not skip it.
  void SetUp() override { ASSERT_TRUE(startupError().empty()) << startupError(); }

 private:
  static std::string& startupError() {
    static std::string error;
    return error;
  }
  static void fail(const char* why) { startupError() = why; }
};

// --- sound, measured -------------------------------------------------------

constexpr int kRate = 44100;

// A sound as the game hears it: decoded by SDL_mixer into the format the audio
// device was opened with (44.1 kHz, 16 bit, stereo), the two channels averaged.
std::vector<double> decoded(const std::string& relative) {
  int rate = 0, channels = 0;
  Uint16 format = 0;
  if (Mix_QuerySpec(&rate, &format, &channels) == 0 || rate != kRate || format != AUDIO_S16SYS || channels != 2)
    return {};
  Mix_Chunk* chunk = Mix_LoadWAV(full(relative).c_str());
  if (chunk == nullptr) return {};
  const auto* pcm = reinterpret_cast<const Sint16*>(chunk->abuf);
  std::vector<double> out(chunk->alen / (2 * sizeof(Sint16)));
  for (size_t i = 0; i < out.size(); ++i) out[i] = (pcm[2 * i] + pcm[2 * i + 1]) / 65536.0;
  Mix_FreeChunk(chunk);
  return out;
}

double seconds(size_t samples) { return static_cast<double>(samples) / kRate; }

// The level of each slice of `frame` samples, in dB below the loudest slice.
std::vector<double> slices(const std::vector<double>& sound, size_t frame) {
  std::vector<double> db;
  for (size_t i = 0; i + frame <= sound.size(); i += frame) {
    double power = 0;
    for (size_t k = i; k < i + frame; ++k) power += sound[k] * sound[k];
    db.push_back(10 * std::log10(power / frame + 1e-20));
  }
  double loudest = db.empty() ? 0 : *std::max_element(db.begin(), db.end());
  for (auto& d : db) d -= loudest;
  return db;
}

// The first and last of the slices within `range` dB of the loudest.
std::pair<size_t, size_t> heardSlices(const std::vector<double>& db, double range) {
  size_t first = 0, last = db.size() - 1;
  while (first < last && db[first] < -range) ++first;
  while (last > first && db[last] < -range) --last;
  return {first, last};
}

// A spoken name in time: the word is the part within 40 dB of its loudest
// 10 ms; the lead and tail are what comes before and after it.
struct Timing {
  double lead, word, tail;
};

Timing timing(const std::vector<double>& sound) {
  const size_t frame = kRate / 100;
  auto db = slices(sound, frame);
  auto [first, last] = heardSlices(db, 40);
  return {seconds(first * frame), seconds((last - first + 1) * frame), seconds(sound.size() - (last + 1) * frame)};
}

// How loud a short sound is: its loudest 400 ms, K-weighted, in LUFS
// (ITU-R BS.1770's momentary loudness), the measure the generator sets.
double loudness(const std::vector<double>& sound) {
  struct Biquad {
    double b0, b1, b2, a0, a1, a2;
    void run(std::vector<double>& x) const {
      double x1 = 0, x2 = 0, y1 = 0, y2 = 0;
      for (auto& v : x) {
        double y = (b0 * v + b1 * x1 + b2 * x2 - a1 * y1 - a2 * y2) / a0;
        x2 = x1, x1 = v, y2 = y1, y1 = y;
        v = y;
      }
    }
  };
  const double pi = std::acos(-1.0);
  double w = 2 * pi * 1681.974450955533 / kRate, gain = std::pow(10, 3.999843853973347 / 40);
  double alpha = std::sin(w) / (2 * 0.7071752369554196), c = std::cos(w), root = std::sqrt(gain);
  const Biquad shelf{gain * ((gain + 1) + (gain - 1) * c + 2 * root * alpha),
                     -2 * gain * ((gain - 1) + (gain + 1) * c),
                     gain * ((gain + 1) + (gain - 1) * c - 2 * root * alpha),
                     (gain + 1) - (gain - 1) * c + 2 * root * alpha,
                     2 * ((gain - 1) - (gain + 1) * c),
                     (gain + 1) - (gain - 1) * c - 2 * root * alpha};
  w = 2 * pi * 38.13547087613982 / kRate;
  alpha = std::sin(w) / (2 * 0.5003270373253953), c = std::cos(w);
  const Biquad highpass{(1 + c) / 2, -(1 + c), (1 + c) / 2, 1 + alpha, -2 * c, 1 - alpha};
  std::vector<double> k = sound;
  shelf.run(k);
  highpass.run(k);
  std::vector<double> power(k.size() + 1, 0.0);
  for (size_t i = 0; i < k.size(); ++i) power[i + 1] = power[i] + k[i] * k[i];
  const size_t window = kRate * 4 / 10, hop = kRate / 100;
  double loudest = 0;
  for (size_t end = std::min(window, k.size());; end += hop) {
    end = std::min(end, k.size());
    loudest = std::max(loudest, power[end] - power[end > window ? end - window : 0]);
    if (end == k.size()) break;
  }
  return -0.691 + 10 * std::log10(loudest / window + 1e-20);
}

// The shape of a sound's spectrum over time: every 10 ms, the energy in 24
// bands from 100 Hz to 8 kHz, in dB about that moment's mean, so that a louder
// or softer copy of a sound has the same shape.
constexpr size_t kBands = 24;
using Shape = std::vector<std::array<double, kBands>>;

void fft(std::vector<std::complex<double>>& a) {
  const size_t n = a.size();
  for (size_t i = 1, j = 0; i < n; ++i) {
    size_t bit = n >> 1;
    for (; j & bit; bit >>= 1) j ^= bit;
    j ^= bit;
    if (i < j) std::swap(a[i], a[j]);
  }
  for (size_t len = 2; len <= n; len <<= 1) {
    const auto w = std::polar(1.0, -2 * std::acos(-1.0) / len);
    for (size_t i = 0; i < n; i += len) {
      std::complex<double> t(1);
      for (size_t k = 0; k < len / 2; ++k, t *= w) {
        auto u = a[i + k], v = a[i + k + len / 2] * t;
        a[i + k] = u + v;
        a[i + k + len / 2] = u - v;
      }
    }
  }
}

Shape spectralShape(const std::vector<double>& sound) {
  const size_t size = 1024, hop = kRate / 100;
  auto [first, last] = heardSlices(slices(sound, hop), 40);
  std::array<size_t, kBands + 1> edge{};
  for (size_t b = 0; b <= kBands; ++b)
    edge[b] = static_cast<size_t>(100.0 * std::pow(80.0, static_cast<double>(b) / kBands) * size / kRate);
  Shape shape;
  for (size_t start = first * hop; start + size <= sound.size() && start <= last * hop; start += hop) {
    std::vector<std::complex<double>> bins(size);
    for (size_t i = 0; i < size; ++i)
      bins[i] = sound[start + i] * (0.5 - 0.5 * std::cos(2 * std::acos(-1.0) * i / (size - 1)));
    fft(bins);
    std::array<double, kBands> band{};
    for (size_t b = 0; b < kBands; ++b) {
      double energy = 1e-12;
      for (size_t k = edge[b]; k <= std::max(edge[b], edge[b + 1] - 1); ++k) energy += std::norm(bins[k]);
      band[b] = 10 * std::log10(energy);
    }
    double mean = std::accumulate(band.begin(), band.end(), 0.0) / kBands;
    for (auto& v : band) v -= mean;
    shape.push_back(band);
  }
  return shape;
}

// How far apart two shapes are, in dB per band, along the best alignment of
// their moments in time, so that a slower or faster copy still matches.
double shapeDistance(const Shape& a, const Shape& b) {
  auto apart = [](const std::array<double, kBands>& x, const std::array<double, kBands>& y) {
    double sum = 0;
    for (size_t i = 0; i < kBands; ++i) sum += (x[i] - y[i]) * (x[i] - y[i]);
    return std::sqrt(sum / kBands);
  };
  const double inf = 1e300;
  std::vector<std::vector<double>> cost(a.size() + 1, std::vector<double>(b.size() + 1, inf));
  std::vector<std::vector<int>> steps(a.size() + 1, std::vector<int>(b.size() + 1, 0));
  cost[0][0] = 0;
  for (size_t i = 1; i <= a.size(); ++i)
    for (size_t j = 1; j <= b.size(); ++j) {
      std::pair<double, int> best{cost[i - 1][j - 1], steps[i - 1][j - 1]};
      if (cost[i - 1][j] < best.first) best = {cost[i - 1][j], steps[i - 1][j]};
      if (cost[i][j - 1] < best.first) best = {cost[i][j - 1], steps[i][j - 1]};
      cost[i][j] = best.first + apart(a[i - 1], b[j - 1]);
      steps[i][j] = best.second + 1;
    }
  return cost[a.size()][b.size()] / steps[a.size()][b.size()];
}

TEST(assets_list, NamesEveryKindOnceAndEachFileExists) {
  auto paths = listedAssets();
  std::map<std::string, int> seen;
  for (const auto& p : paths) {
    EXPECT_EQ(++seen[p], 1) << "listed twice: " << p;
    EXPECT_TRUE(std::filesystem::is_regular_file(kRoot / p)) << "missing: " << p;
  }
  // Six shapes times eight colours, each as piece and outline.
  std::vector<std::string> shapes{"circle", "square", "triangle", "pentagon", "oval", "rectangle"};
  std::vector<std::string> colours{"blue", "red", "green", "yellow", "lightblue", "pink", "purple", "orange"};
  for (const auto& s : shapes)
    for (const auto& c : colours)
      for (const std::string tail : {".png", "_target.png"}) {
        std::string p = "images/" + s + "/" + s + "_" + c + tail;
        EXPECT_EQ(seen.count(p), 1u) << "not listed: " << p;
      }
  for (const std::string p : {"data/PobbletonDb.sqlite", "sound/Common/ButtonClicked.wav", "sound/Shape/oval.mp3",
                              "images/buttons/play_menu_bg.png", "images/animals/yellow1_right.png"})
    EXPECT_EQ(seen.count(p), 1u) << "not listed: " << p;
}

TEST_F(assets_sdl, EveryImageDecodesWithAlpha) {
  auto images = withSuffix(".png");
  ASSERT_FALSE(images.empty());
  for (const auto& p : images) {
    SDL_Surface* s = IMG_Load(full(p).c_str());
    ASSERT_NE(s, nullptr) << p << ": " << IMG_GetError();
    EXPECT_GT(s->w, 0) << p;
    EXPECT_NE(s->format->Amask, 0u) << p << " has no alpha channel";
    SDL_FreeSurface(s);
  }
}

// Pieces and outlines share one canvas, so an outline always fits its piece.
TEST_F(assets_sdl, OutlinesMatchTheirPiecesInSize) {
  for (const auto& target : withSuffix("_target.png")) {
    std::string piece = target.substr(0, target.size() - std::string("_target.png").size()) + ".png";
    SDL_Surface* a = IMG_Load(full(piece).c_str());
    SDL_Surface* b = IMG_Load(full(target).c_str());
    ASSERT_NE(a, nullptr) << piece;
    ASSERT_NE(b, nullptr) << target;
    EXPECT_EQ(a->w, b->w) << target;
    EXPECT_EQ(a->h, b->h) << target;
    SDL_FreeSurface(a);
    SDL_FreeSurface(b);
  }
}

// Layouts size one image from another's proportions, so these pairs must agree.
TEST_F(assets_sdl, ImagesThatShareProportionsHaveTheSameSize) {
  struct Pair {
    const char* a;
    const char* b;
  };
  const Pair pairs[] = {
      {"buttons/back_button.png", "buttons/next_button.png"},
      {"buttons/home_button.png", "buttons/home_button_slide.png"},
      {"buttons/voice_on_button.png", "buttons/voice_off_button.png"},
      {"buttons/music_on_button.png", "buttons/music_off_button.png"},
      {"buttons/music_on_button.png", "buttons/share.png"},
      {"buttons/music_on_button.png", "buttons/more_apps.png"},
      {"buttons/music_on_button.png", "buttons/rate_us.png"},
      {"animals/orange2_left.png", "animals/orange2_right.png"},
  };
  for (const auto& [a, b] : pairs) {
    SDL_Surface* sa = IMG_Load(full(std::string("images/") + a).c_str());
    SDL_Surface* sb = IMG_Load(full(std::string("images/") + b).c_str());
    ASSERT_NE(sa, nullptr) << a;
    ASSERT_NE(sb, nullptr) << b;
    EXPECT_EQ(sa->w, sb->w) << a << " vs " << b;
    EXPECT_EQ(sa->h, sb->h) << a << " vs " << b;
    SDL_FreeSurface(sa);
    SDL_FreeSurface(sb);
  }
}

TEST_F(assets_sdl, EverySoundDecodes) {
  auto sounds = everySound();
  ASSERT_FALSE(sounds.empty());
  for (const auto& p : sounds) {
    Mix_Chunk* chunk = Mix_LoadWAV(full(p).c_str());
    ASSERT_NE(chunk, nullptr) << p << ": " << Mix_GetError();
    EXPECT_GT(chunk->alen, 0u) << p;
    Mix_FreeChunk(chunk);
  }
}

class assets_sound : public assets_sdl, public ::testing::WithParamInterface<std::string> {};

// Never at full scale, and out of silence and back into it, never starting or
// stopping mid-wave: in 1 ms slices, the first and the last that can be heard
// at all (within 60 dB of the loudest) are still well below the loudest.
TEST_P(assets_sound, NeverClipsAndStartsAndEndsSoftly) {
  auto sound = decoded(GetParam());
  ASSERT_FALSE(sound.empty()) << Mix_GetError();
  double peak = 0;
  for (double v : sound) peak = std::max(peak, std::abs(v));
  EXPECT_LT(peak, 0.99) << "peaks at " << 20 * std::log10(peak) << " dBFS";
  auto db = slices(sound, kRate / 1000);
  auto [first, last] = heardSlices(db, 60);
  EXPECT_LT(db[first], -20) << "starts abruptly, " << db[first] << " dB at " << seconds(first * kRate / 1000) << " s";
  EXPECT_LT(db[last], -20) << "stops abruptly, " << db[last] << " dB at " << seconds(last * kRate / 1000) << " s";
}

INSTANTIATE_TEST_SUITE_P(every, assets_sound, ::testing::ValuesIn(everySound()),
                         [](const auto& info) { return soundName(info.param); });

// The sixteen names the game teaches, and how many syllables each has.
struct SpokenName {
  const char* path;
  int syllables;
};

const SpokenName kNames[] = {
    {"sound/color/blue.mp3", 1},     {"sound/color/red.mp3", 1},       {"sound/color/green.mp3", 1},
    {"sound/color/yellow.mp3", 2},   {"sound/color/lightblue.mp3", 2}, {"sound/color/pink.mp3", 1},
    {"sound/color/purple.mp3", 2},   {"sound/color/orange.mp3", 2},    {"sound/size/Big.mp3", 1},
    {"sound/size/Small.mp3", 1},     {"sound/Shape/Circle.mp3", 2},    {"sound/Shape/Triangle.mp3", 3},
    {"sound/Shape/Square.mp3", 1},   {"sound/Shape/Pentagon.mp3", 3},  {"sound/Shape/oval.mp3", 2},
    {"sound/Shape/Rectangle.mp3", 3},
};

TEST(assets_list, EverySpokenNameIsMeasured) {
  std::vector<std::string> listed, measured;
  for (const auto& p : everySound())
    for (const std::string folder : {"sound/color/", "sound/size/", "sound/Shape/"})
      if (p.rfind(folder, 0) == 0) listed.push_back(p);
  for (const auto& name : kNames) measured.push_back(name.path);
  std::sort(listed.begin(), listed.end());
  std::sort(measured.begin(), measured.end());
  EXPECT_EQ(listed, measured);
}

void PrintTo(const SpokenName& name, std::ostream* out) { *out << name.path; }

class assets_name : public assets_sdl, public ::testing::WithParamInterface<SpokenName> {};

// Long enough for each syllable to be said whole and slowly, short enough not
// to drag; prompt after the match, with a moment to ring out.
TEST_P(assets_name, IsSaidWholePromptlyAndWithoutDragging) {
  auto sound = decoded(GetParam().path);
  ASSERT_FALSE(sound.empty()) << Mix_GetError();
  auto [lead, word, tail] = timing(sound);
  const int syllables = GetParam().syllables;
  EXPECT_GE(word, 0.12 + 0.1 * syllables) << "too quick to be said whole";
  EXPECT_LE(word, 0.35 + 0.3 * syllables) << "drags";
  EXPECT_LE(lead, 0.1) << "starts late";
  EXPECT_GE(tail, 0.05) << "cut off";
}

INSTANTIATE_TEST_SUITE_P(sixteen, assets_name, ::testing::ValuesIn(kNames),
                         [](const auto& info) { return soundName(info.param.path); });

// The sixteen names, decoded, in the order of kNames.
std::vector<std::vector<double>> decodedNames() {
  std::vector<std::vector<double>> sounds;
  for (const auto& name : kNames) {
    sounds.push_back(decoded(name.path));
    if (sounds.back().empty()) ADD_FAILURE() << name.path << ": " << Mix_GetError();
  }
  return sounds;
}

TEST_F(assets_sdl, EveryNameIsAsLoudAsTheOthers) {
  const auto sounds = decodedNames();
  ASSERT_FALSE(HasFailure());
  std::vector<double> levels;
  for (const auto& sound : sounds) levels.push_back(loudness(sound));
  auto sorted = levels;
  std::sort(sorted.begin(), sorted.end());
  const double median = (sorted[7] + sorted[8]) / 2;
  for (size_t i = 0; i < levels.size(); ++i)
    EXPECT_NEAR(levels[i], median, 1.0) << kNames[i].path << " against the median of the sixteen";
}

// No name may be another one again, louder, softer, slower or faster. The
// same word said again at another pace comes within 4 dB per band; the two
// nearest names (purple and circle) are nearly 6 dB apart.
TEST_F(assets_sdl, NoTwoNamesAreTheSameSound) {
  const auto sounds = decodedNames();
  ASSERT_FALSE(HasFailure());
  std::vector<Shape> shapes;
  for (const auto& sound : sounds) shapes.push_back(spectralShape(sound));
  for (size_t i = 0; i < shapes.size(); ++i)
    for (size_t j = i + 1; j < shapes.size(); ++j)
      EXPECT_GT(shapeDistance(shapes[i], shapes[j]), 4.5) << kNames[i].path << " and " << kNames[j].path;
}

TEST_F(assets_sdl, FontOpensUnderBothNamesTheGameUses) {
  std::ifstream in(kRoot / "fonts" / "aliases.txt");
  ASSERT_TRUE(in) << "fonts/aliases.txt missing";
  std::map<std::string, std::string> aliases;
  for (std::string line; std::getline(in, line);) {
    if (line.empty() || line[0] == '#') continue;
    auto tab = line.find('\t');
    ASSERT_NE(tab, std::string::npos) << "no tab in: " << line;
    aliases[line.substr(0, tab)] = line.substr(tab + 1);
  }
  for (const std::string name : {"Showcard Gothic", "SHOWG.TTF"}) {
    ASSERT_EQ(aliases.count(name), 1u) << name;
    std::string file = "fonts/" + aliases[name];
    EXPECT_EQ(withSuffix(aliases[name]).size(), 1u) << file << " is not in tools/assets.txt";
    TTF_Font* font = TTF_OpenFont(full(file).c_str(), 40);
    ASSERT_NE(font, nullptr) << file << ": " << TTF_GetError();
    int w = 0, h = 0;
    EXPECT_EQ(TTF_SizeUTF8(font, "Best Score : 30", &w, &h), 0);
    EXPECT_GT(w, 0);
    TTF_CloseFont(font);
  }
}

TEST(assets_database, HoldsOneRowOfThirtyZeroedStageColumns) {
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open_v2(full("data/PobbletonDb.sqlite").c_str(), &db, SQLITE_OPEN_READONLY, nullptr), SQLITE_OK);
  sqlite3_stmt* st = nullptr;
  ASSERT_EQ(sqlite3_prepare_v2(db, "SELECT * FROM LevelCompleted WHERE rowid=1", -1, &st, nullptr), SQLITE_OK)
      << sqlite3_errmsg(db);
  ASSERT_EQ(sqlite3_step(st), SQLITE_ROW);
  std::vector<std::string> expected;
  for (int world = 1; world <= 3; ++world)
    for (int k = 1; k <= 10; ++k) expected.push_back("Level" + std::to_string(world * 10 + k));
  ASSERT_EQ(sqlite3_column_count(st), 30);
  for (int i = 0; i < 30; ++i) {
    EXPECT_EQ(sqlite3_column_name(st, i), expected[i]);
    EXPECT_EQ(sqlite3_column_int(st, i), 0) << expected[i];
    EXPECT_EQ(sqlite3_column_type(st, i), SQLITE_INTEGER) << expected[i];
  }
  sqlite3_finalize(st);
  ASSERT_EQ(sqlite3_prepare_v2(db, "SELECT count(*) FROM LevelCompleted", -1, &st, nullptr), SQLITE_OK);
  ASSERT_EQ(sqlite3_step(st), SQLITE_ROW);
  EXPECT_EQ(sqlite3_column_int(st, 0), 1);
  sqlite3_finalize(st);
  sqlite3_close(db);
}

}  // namespace
