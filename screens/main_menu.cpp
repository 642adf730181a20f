/*
 * Builds the main menu and runs it: fixed artwork is laid out once, while the buttons and score
 * line are made anew for each showing and removed on hiding. Button releases lead to a world's
 * stage menu, mute or unmute channels, open a store link or offer a share popup. Two tweens that
 * start one another keep the world buttons and the score plaque pulsing in turn. Showing must come
 * before pulsing, because it fills the list the pulse walks, and hiding must cancel the pulse
 * before its objects go.
 */
#include "screens/main_menu.h"

#include "app/progress_store.h"
#include "app/store_links.h"

namespace screens {

namespace {
constexpr const char* kShareService = "twitter";
constexpr const char* kShareMessage = "Hi there! check out this new educational Game By Quillfern.";
// The channels the voice toggle governs; Music is left out because it has its own toggle.
constexpr std::array<int, 6> kVoiceChannels{game::channel::Click, game::channel::Applause, game::channel::Pickup,
                                           game::channel::Chime,  game::channel::Voice,    game::channel::Star};
}  // namespace

void MainMenu::onCreate() {
  pf::ObjectId v = view();
  pf::ObjectId bg = display().newImage(v, image(onIpad() ? "Common/Home_Bg_Ipad.png" : "Common/Home_Bg_Iphone.png"),
                                       W(), H());
  object(bg).setPosition(W() / 2, H() / 2);

  // Positions are centres, so half the measured height is added to fix the top edge instead: with
  // H = 480 the title starts at 30 + 40 = 70, whatever height the font gives it.
  pf::ObjectId title = display().newText(v, "Pobbleton", globals().Font, H() / 8, rgb255(212, 46, 56));
  object(title).setPosition(W() / 2, H() / 16 + H() / 12 + sizeOf(title).height / 2);

  pf::ObjectId left = display().newImageTall(v, image("animals/orange2_left.png"), H() / 2.6f);
  pf::Size ls = sizeOf(left);
  // Subtracting half the width pins the right edge at W / 3.8; the animal on the other side adds
  // half its width, pinning its left edge at W / 1.49.
  object(left).setPosition(W() / 3.8f - ls.width / 2, H() / 5.2f + H() / 15.42f + ls.height / 2);

  pf::ObjectId middle = display().newImageTall(v, image("animals/yellow1_right.png"), H() / 3);
  object(middle).setPosition(W() / 2, H() / 4.61f + H() / 15.42f + sizeOf(middle).height / 2);

  pf::ObjectId right = display().newImageTall(v, image("animals/lightblue_right.png"), H() / 2.5f);
  pf::Size rs = sizeOf(right);
  object(right).setPosition(W() / 1.49f + rs.width / 2, H() / 5.5f + H() / 15.42f + rs.height / 2);
}

// The group has to exist before buildControls() puts buttons in it, and buildControls() has to run
// before readProgress(), which writes into the score text made there.
void MainMenu::onWillShow() {
  controls_ = display().newGroup(view());
  p().audio.play(globals().sounds.backgroundAudio, game::channel::Music);
  theamSound_ = game::channel::Music;
  buildControls();
  readProgress();
}

void MainMenu::buildControls() {
  // One handler serves the buttons made below and tells them apart by id.
  auto handler = [this](pf::ButtonPhase phase, const std::string& id) { onButton(phase, id); };
  auto make = [&](const std::string& id, const std::string& file, float width, float height = 0) {
    pf::ButtonSpec spec;
    spec.id = id;
    spec.defaultImage = spec.overImage = image(file);
    spec.width = width;
    spec.height = height;
    spec.onEvent = handler;
    pf::ObjectId b = p().buttons.create(controls_, spec);
    buttons_[id] = b;
    return b;
  };

  // The world buttons, with four equal gaps across the screen.
  pf::ObjectId colour = make("COLOR", "buttons/button1.png", W() / 3.64f);
  // The ids, not the variable names, decide where a button leads: this one opens Stage2Menu and
  // the next, "MIX", opens Stage3Menu.
  pf::ObjectId size = make("SHAPE", "buttons/button2.png", W() / 3.64f);
  pf::ObjectId shape = make("MIX", "buttons/button3.png", W() / 3.64f);
  pf::Size world = sizeOf(colour);
  // With W = 1092 and buttons 300 wide, g is (1092 - 900) / 4 = 48, and the first centre falls at
  // 546 - 48 - 300 = 198, leaving 48 to its left as well.
  float g = (W() - 3 * world.width) / 4;
  float worldY = H() / 2.19f + world.height / 2 + H() / 15.42f;
  object(colour).setPosition(W() / 2 - g - world.width, worldY);
  object(size).setPosition(W() / 2, worldY);
  object(shape).setPosition(W() / 2 + g + world.width, worldY);

  pf::ObjectId voiceOn = make("VOICE_ON", "buttons/voice_on_button.png", W() / 16.25f);
  pf::Size voice = sizeOf(voiceOn);
  // Takes the measured height of its twin, as the two share one position and swap by visibility.
  pf::ObjectId voiceOff = make("VOICE_OFF", "buttons/voice_off_button.png", W() / 16.25f, voice.height);
  float voiceX = W() - W() / 50.52f - voice.width / 2, voiceY = voice.height / 2 + H() / 54;
  for (pf::ObjectId b : {voiceOn, voiceOff}) object(b).setPosition(voiceX, voiceY);

  pf::ObjectId musicOn = make("MUSIC_ON", "buttons/music_on_button.png", W() / 16.25f);
  pf::Size music = sizeOf(musicOn);
  pf::ObjectId musicOff = make("MUSIC_OFF", "buttons/music_off_button.png", W() / 16.25f, music.height);
  float musicX = voiceX - voice.width / 2 - music.width / 2 - W() / 54, musicY = voiceY;
  for (pf::ObjectId b : {musicOn, musicOff}) object(b).setPosition(musicX, musicY);

  // The mute state is nothing but the channel volumes.
  bool voiceHeard = p().audio.volume(game::channel::Click) == 1;
  bool musicHeard = p().audio.volume(game::channel::Music) == 1;
  object(voiceOn).visible = voiceHeard;
  object(voiceOff).visible = !voiceHeard;
  object(musicOn).visible = musicHeard;
  object(musicOff).visible = !musicHeard;

  // The score plaque takes part in the pulse but has no handler.
  pf::ButtonSpec plaqueSpec;
  plaqueSpec.id = "MIX";
  plaqueSpec.defaultImage = plaqueSpec.overImage = image("buttons/button4.png");
  plaqueSpec.width = W() / 3.5f;
  // Going through make() would overwrite the third world button's entry in buttons_, since both
  // use the id "MIX".
  pf::ObjectId plaque = p().buttons.create(controls_, plaqueSpec);
  pf::Size ps = sizeOf(plaque);
  // Lines up the plaque's bottom edge with that of the music button.
  object(plaque).setPosition(W() / 54 + ps.width / 2, musicY + music.height / 2 - ps.height / 2);

  scoreText_ = display().newText(view(), "Best Score : 0", globals().Font, H() / 22, rgb255(0, 48, 127));
  object(scoreText_).setPosition(object(plaque).x, object(plaque).y + sizeOf(scoreText_).height / 4);

  pf::ObjectId shareButton = make("SHARE", "buttons/share.png", music.width, music.height);
  // The row is not centred: with W = 960 and buttons 60 wide, rate sits at 450, share at 520 and
  // more apps at 590, so rate's right edge touches the middle.
  float shareX = W() / 2 + music.width / 2 + W() / 96, rowY = H() - music.height / 2 - H() / 54;
  object(shareButton).setPosition(shareX, rowY);
  object(make("MORE_APP", "buttons/more_apps.png", music.width, music.height))
      .setPosition(shareX + music.width + W() / 96, rowY);
  object(make("RATE", "buttons/rate_us.png", music.width, music.height))
      .setPosition(shareX - music.width - W() / 96, rowY);

  pulseCycle_ = {colour, size, shape, plaque};
}

void MainMenu::readProgress() {
  game::ProgressRow row = game_.db ? game_.db->readRow() : game::ProgressRow{};
  // No row leaves the values of the last reading.
  if (!row.empty()) game_.globals.level_Score_Arr = row;
  double total_Completed = 0;
  // Sums what each value counts for; the total loses any fraction when shown.
  for (const game::ProgressValue& v : globals().level_Score_Arr) total_Completed += v.counted();
  display().setText(scoreText_, "Best Score : " + std::to_string(static_cast<long long>(total_Completed)));
}

void MainMenu::onDidShow() {
  destroyPrevious();
  pulseAt_ = 0;
  pulse();
}

// Grows the current object, then hands over to normal(), which shrinks it and moves on. Each
// object takes 200 + 200, so a round of four takes 1600.
void MainMenu::pulse() {
  pf::Tween grow;
  grow.xScale = grow.yScale = 1.05f;
  grow.time = 200;
  grow.onComplete = [this] { normal(); };
  trans1_ = p().scheduler.transition(pulseCycle_[pulseAt_], std::move(grow));
}

void MainMenu::normal() {
  pf::Tween shrink;
  shrink.xScale = shrink.yScale = 1;
  shrink.time = 200;
  shrink.onComplete = [this] {
    // Advances after the shrink, so both halves act on the same object; index 3 wraps to 0.
    pulseAt_ = (pulseAt_ + 1) % pulseCycle_.size();
    pulse();
  };
  trans2_ = p().scheduler.transition(pulseCycle_[pulseAt_], std::move(shrink));
}

// Sets the six channels together, which lets buildControls() judge them by Click alone. It tests
// for exactly 1, so a volume in between would show the button as off.
void MainMenu::setVoiceVolume(float volume) {
  for (int channel : kVoiceChannels) p().audio.setVolume(channel, volume);
}

void MainMenu::onButton(pf::ButtonPhase phase, const std::string& id) {
  if (phase == pf::ButtonPhase::Press) {
    playClick();
    return;
  }
  // Both names must be ids made in buildControls(): an unknown one would add an empty entry to the
  // map, and object() dereferences the lookup unchecked.
  auto swap = [&](const char* hide, const char* show) {
    object(buttons_[hide]).visible = false;
    object(buttons_[show]).visible = true;
  };
  if (id == "COLOR") p().scenes.gotoScene("Stage1Menu");
  else if (id == "SHAPE") p().scenes.gotoScene("Stage2Menu");
  else if (id == "MIX") p().scenes.gotoScene("Stage3Menu");
  else if (id == "VOICE_ON") swap("VOICE_ON", "VOICE_OFF"), setVoiceVolume(0);
  else if (id == "VOICE_OFF") swap("VOICE_OFF", "VOICE_ON"), setVoiceVolume(1);
  else if (id == "MUSIC_ON") swap("MUSIC_ON", "MUSIC_OFF"), p().audio.setVolume(game::channel::Music, 0);
  else if (id == "MUSIC_OFF") swap("MUSIC_OFF", "MUSIC_ON"), p().audio.setVolume(game::channel::Music, 1);
  else if (id == "SHARE") share();
  else if (id == "MORE_APP")
    p().system.openUrl(p().system.device().platformName == "iPhone OS" ? game::store::kMakerIos
                                                                        : game::store::kMakerAndroid);
  else if (id == "RATE")
    p().system.openUrl(p().system.device().platformName == "iPhone OS" ? game::store::kGameIos
                                                                        : game::store::kGameAndroid);
}

void MainMenu::share() {
  const std::string service = kShareService;
  if (!p().system.canShowSharePopup(service)) {
    p().system.showAlert("Cannot send " + service + " message.",
                         "Please setup your " + service + " account or check your network connection.", "OK");
    return;
  }
  std::string platform = p().system.device().platformName;
  std::vector<std::string> links;
  // The tests exclude rather than select: an iPhone shares the iOS link, an Android device the
  // Android link, and any other platform both.
  if (platform != "iPhone OS") links.push_back(game::store::kGameAndroid);
  if (platform != "Android") links.push_back(game::store::kGameIos);
  pf::Console& console = p().console;
  // Captures the console rather than the screen, so the callback does not depend on this menu
  // still being there.
  p().system.showSharePopup(service, kShareMessage, links, [&console](const pf::SharePopupEvent& e) {
    console.print("name: " + e.name);
    console.print("type: " + e.type);
    console.print("action: " + e.action);
    console.print(std::string("limitReached: ") + (e.limitReached ? "true" : "false"));
  });
}

void MainMenu::onWillHide() {
  p().audio.stop(theamSound_);
  // Either half of the pulse may be running, and its completion would start the next tween on
  // objects removed below.
  p().scheduler.cancel(trans1_);
  p().scheduler.cancel(trans2_);
  // The score text is a child of the view, not of controls_, so it needs its own removal.
  display().remove(scoreText_);
  display().remove(controls_);
  buttons_.clear();
  pulseCycle_ = {};
}

}  // namespace screens
