/*
 * Fills the shared Globals from the device's size and platform, loads the shared sounds, opens the
 * progress store and enters the menu. When the game ends, it gives completions still waiting in
 * the store a final try. The directory prefixes in Globals must be set before a path is built from
 * them.
 */
#include "app/startup.h"

#include "app/content_area.h"
#include "app/progress_store.h"

namespace game {

namespace {

void loadSharedSounds(Game& g) {
  pf::Audio& audio = g.platform.audio;
  SharedSounds& s = g.globals.sounds;
  auto load = [&](const std::string& file) { return audio.load(g.sound(file)); };
  s.buttonClickedAudio = load("Common/ButtonClicked.wav");
  s.backgroundAudio = load("music0.mp3");
  s.incorrectAudio = load("return.mp3");
  s.correctAudio = load("bubblepop.mp3");
  s.showshapeAudio = load("showshape.mp3");
  s.selectAudio = load("select.mp3");
  s.starAudio = load("star1.mp3");
  for (int i = 0; i < 3; ++i) s.peopleShoutingAudio[std::size_t(i)] = load("Cheering/applause" + std::to_string(i + 1) + ".mp3");
}

// Twelve animals with two edges each give 24 paths, left before right, starting with
// "animals/blue1_left.png".
std::vector<std::string> animalList() {
  std::vector<std::string> list;
  for (const char* animal : {"blue1", "green", "green2", "lightblue", "lightblue2", "orange1", "orange2", "pink1",
                             "pink2", "red1", "red2", "yellow1"})
    for (const char* edge : {"_left.png", "_right.png"}) list.push_back(std::string("animals/") + animal + edge);
  return list;
}

}  // namespace

void startUp(Game& g) {
  pf::Platform& p = g.platform;
  Globals& globals = g.globals;
  p.system.setStatusBarHidden(true);

  pf::DeviceInfo device = p.system.device();
  // For 1080x1920 pixels the ratio is above 1.5, so H is 800 and W is 800 * 1920 / 1080, cut to
  // 1422.
  ContentArea area = contentAreaFor(device.pixelWidth, device.pixelHeight);
  globals.W = float(area.width);
  globals.H = float(area.height);
  p.setContentSize(globals.W, globals.H);
  globals.imageDirectory = "images/";
  globals.currentLevel = "";
  globals.level_Score_Arr.clear();

  globals.Font = device.platformName == "Android" ? "SHOWG.TTF" : "Showcard Gothic";

  globals.AudioDirectory = "sound/";
  // Needs AudioDirectory, since each file name goes through g.sound().
  loadSharedSounds(g);
  globals.cartoonImageArr = animalList();

  // Before the menu: it reads the progress row while it is about to appear.
  g.db = ProgressStore::prepareAndOpen(p);

  p.scenes.gotoScene("Menu");
  p.system.setIdleTimerDisabled(true);
}

void shutDown(Game& g) {
  // The store is null if startUp ended before opening it.
  if (g.db) g.db->writeKeptBeforeExit();
}

}  // namespace game
