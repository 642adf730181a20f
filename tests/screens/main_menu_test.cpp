/*
 * Checks the main menu scene by scene: the shared values and music set at start, the
 * completed-stage count, the sound toggles, the world buttons, sharing, store links, the button
 * pulse and the background. Each test or table case builds a fresh GameRig and sets up its system
 * info and progress database before start(), because that call opens the menu. The tests then tap
 * buttons or switch scenes and read the result from the display tree or the headless records of
 * plays, shares, alerts and URLs. Leaving for a stage menu and coming back rebuilds the menu,
 * which shows what outlasts a visit.
 */
#include <gtest/gtest.h>

#include "app/store_links.h"
#include "tests/screens/game_rig.h"

namespace {

using testing_support::GameRig;
using namespace game;

TEST(StartUp, OpensTheMenuWithTheSharedValuesSet) {
  struct Case {
    const char* platform;
    const char* font;
  } cases[] = {{"Android", "SHOWG.TTF"}, {"iPhone OS", "Showcard Gothic"}, {"Desktop", "Showcard Gothic"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.platform);
    GameRig g;
    // The Game object already exists here, so this case holds only while the platform name is read
    // during start(), not in the constructor.
    g.rig.system.info.platformName = c.platform;
    g.start();
    const Globals& v = g.game.globals;
    EXPECT_EQ(g.current(), "Menu");
    EXPECT_EQ(v.Font, c.font);
    EXPECT_EQ(v.currentLevel, "");
    EXPECT_EQ(v.W, 1280);  // the headless device: 800 by 1280 upright
    EXPECT_EQ(v.H, 800);
    EXPECT_EQ(g.rig.p().contentWidth(), 1280);
    EXPECT_TRUE(g.rig.system.statusBarHidden);
    EXPECT_TRUE(g.rig.system.idleTimerDisabled);
    // Must stop the test on failure: front(), [1] and back() below are undefined on an empty list.
    ASSERT_EQ(v.cartoonImageArr.size(), 24u);
    EXPECT_EQ(v.cartoonImageArr.front(), "animals/blue1_left.png");
    EXPECT_EQ(v.cartoonImageArr[1], "animals/blue1_right.png");
    EXPECT_EQ(v.cartoonImageArr.back(), "animals/yellow1_right.png");
    // buttons() leaves out hidden objects, so these four checks say which half of each toggle is
    // showing.
    EXPECT_EQ(g.buttons("VOICE_ON").size(), 1u);
    EXPECT_EQ(g.buttons("MUSIC_ON").size(), 1u);
    EXPECT_TRUE(g.buttons("VOICE_OFF").empty());
    EXPECT_TRUE(g.buttons("MUSIC_OFF").empty());
    auto music = g.rig.audio.plays(channel::Music);
    ASSERT_EQ(music.size(), 1u);
    EXPECT_EQ(music[0].path, "sound/music0.mp3");
    EXPECT_EQ(music[0].loops, 0);
  }
}

TEST(MainMenu, CountsCompletedStages) {
  struct Case {
    const char* name;
    std::function<void(GameRig&)> progress;
    const char* text;
  } cases[] = {
      {"none", [](GameRig&) {}, "Best Score : 0"},
      {"three worlds", [](GameRig& g) { g.complete({11, 25, 40}); }, "Best Score : 3"},
      {"all", [](GameRig& g) { g.completeAll(); }, "Best Score : 30"},
      {"a value that is no number", [](GameRig& g) {
         // Level12 sets the expected count to 1, so the check fails both if 'abc' is counted and
         // if it spoils the sum of the other columns.
         g.complete({12});
         testing_support::runSql(g.documents.file("PobbletonDb.sqlite"), "UPDATE LevelCompleted SET Level13='abc';");
       }, "Best Score : 1"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    GameRig g;
    // Has to come before start(), since the opening menu takes its count from the database.
    c.progress(g);
    g.start();
    // text() matches on the beginning, so it finds the line whatever number follows. It returns
    // null when nothing matches, hence the ASSERT before the pointer is used.
    ASSERT_NE(g.text("Best Score"), nullptr);
    EXPECT_EQ(g.text("Best Score")->text, c.text);
  }
}

// Values another program may leave in the row: too large for any count, not
// finite, or a text that only begins with "1". None is a completed stage, none adds
// to the count, and the count stays a plain whole number.
TEST(MainMenu, OddValuesCountForNothingHereAndInTheStageMenu) {
  struct Case {
    const char* name;
    const char* sql;
  } cases[] = {
      {"1e19", "1e19"},
      {"text 1e19", "'1e19'"},
      {"1e308", "1e308"},
      {"-1e308", "-1e308"},
      {"infinity", "1e999"},
      {"text inf", "'inf'"},
      {"text nan", "'nan'"},
      {"largest integer", "9223372036854775807"},
      {"smallest integer", "-9223372036854775808"},
      {"1 then a NUL byte", "CAST(X'3100616263' AS TEXT)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    GameRig g;
    g.complete({12});
    // The value is spliced in as it stands, so the quotes inside each case decide between a
    // numeric and a text literal. 1e19 lies just above the 64-bit limit 9223372036854775807, and
    // 1e999 is too large for a double and becomes infinity.
    testing_support::runSql(g.documents.file("PobbletonDb.sqlite"),
                            std::string("UPDATE LevelCompleted SET Level13=") + c.sql + " WHERE rowid=1;");
    // With Stage14 registered, a wrongly opened stage would change the current scene, so the last
    // check below can notice it.
    g.addTestStages();
    g.start();
    ASSERT_NE(g.text("Best Score"), nullptr);
    EXPECT_EQ(g.text("Best Score")->text, "Best Score : 1");
    g.go("Stage1Menu");
    // Button "3" stands for Level13, the odd value. Black is the number colour of a stage not
    // completed; a completed one is white.
    EXPECT_EQ(g.rig.p().display.find(g.button("3"))->button->spec.labelColor, (pf::Color{0, 0, 0, 1}))
        << "shown as completed";
    g.tap("4");
    EXPECT_EQ(g.current(), "Stage1Menu") << "the next stage opened";
  }
}

TEST(MainMenu, AMissingRowKeepsTheLastCount) {
  GameRig g;
  g.complete({11, 12});
  g.start();
  // With no row left to read, the 2 below can only come from a count kept outside the menu scene,
  // which is rebuilt on return.
  testing_support::runSql(g.documents.file("PobbletonDb.sqlite"), "DELETE FROM LevelCompleted;");
  g.go("Stage1Menu");
  g.go("Menu");
  EXPECT_EQ(g.text("Best Score")->text, "Best Score : 2");
}

TEST(MainMenu, VoiceToggleSilencesItsChannelsAndLastsAcrossVisits) {
  GameRig g;
  g.start();
  // A toggle's id names the state it shows, so tapping VOICE_ON turns the voices off.
  g.tap("VOICE_ON");
  for (int ch : {1, 3, 4, 5, 6, 7}) EXPECT_EQ(g.rig.p().audio.volume(ch), 0) << ch;
  EXPECT_EQ(g.rig.p().audio.volume(channel::Music), 1);
  g.go("Stage1Menu");
  g.go("Menu");
  EXPECT_EQ(g.buttons("VOICE_OFF").size(), 1u);
  EXPECT_TRUE(g.buttons("VOICE_ON").empty());
  EXPECT_EQ(g.buttons("MUSIC_ON").size(), 1u);
  // Press and release are split because the click sounds on the press. Muting does not skip the
  // play, it records it at volume 0. The release then opens the stage menu, so the test has to go
  // back to the menu.
  g.rig.press(g.centre(g.button("COLOR")));
  EXPECT_EQ(g.rig.audio.plays(channel::Click).back().volume, 0) << "the click is silent";
  g.rig.release(g.centre(g.button("COLOR")));
  g.go("Menu");
  g.tap("VOICE_OFF");
  for (int ch : {1, 3, 4, 5, 6, 7}) EXPECT_EQ(g.rig.p().audio.volume(ch), 1) << ch;
  EXPECT_EQ(g.buttons("VOICE_ON").size(), 1u);
}

TEST(MainMenu, MusicPlaysOncePerVisitAndItsToggleMutesIt) {
  GameRig g;
  g.start();
  g.tap("MUSIC_ON");
  EXPECT_EQ(g.rig.p().audio.volume(channel::Music), 0);
  EXPECT_EQ(g.rig.p().audio.volume(channel::Click), 1);
  g.go("Stage2Menu");
  EXPECT_FALSE(g.rig.p().audio.playing(channel::Music)) << "no music outside the menu";
  g.go("Menu");
  // One play from start() and one from this return: a muted channel still gets its music started.
  EXPECT_EQ(g.plays(channel::Music), 2u);
  EXPECT_EQ(g.buttons("MUSIC_OFF").size(), 1u);
  g.tap("MUSIC_OFF");
  EXPECT_EQ(g.rig.p().audio.volume(channel::Music), 1);
}

TEST(MainMenu, WorldButtonsClickOnPressAndOpenOnRelease) {
  for (auto [id, scene] : {std::pair{"COLOR", "Stage1Menu"}, {"SHAPE", "Stage2Menu"}, {"MIX", "Stage3Menu"}}) {
    SCOPED_TRACE(id);
    GameRig g;
    g.start();
    // Taken before the release, which destroys the menu and its buttons.
    pf::Point at = g.centre(g.button(id));
    g.rig.press(at);
    EXPECT_EQ(g.plays(channel::Click), 1u);
    EXPECT_EQ(g.rig.audio.plays(channel::Click)[0].path, "sound/Common/ButtonClicked.wav");
    EXPECT_EQ(g.current(), "Menu");
    g.rig.release(at);
    EXPECT_EQ(g.current(), scene);
    EXPECT_EQ(g.rig.p().scenes.find("Menu"), nullptr) << "the stage menu destroys the menu";
  }
}

TEST(MainMenu, ScorePlaqueIsSilentAndInert) {
  GameRig g;
  g.start();
  auto mix = g.buttons("MIX");
  ASSERT_EQ(mix.size(), 2u);  // the shape world button, then the plaque
  // tap("MIX") would hit the first button with that id, the world button, so the plaque is tapped
  // through its own object.
  g.rig.tap(g.centre(mix[1]));
  EXPECT_EQ(g.plays(channel::Click), 0u);
  EXPECT_EQ(g.current(), "Menu");
}

TEST(MainMenu, ShareShowsThePopupOrTheAlert) {
  const std::string message = "Hi there! check out this new educational Game By Quillfern.";
  using Links = std::vector<std::string>;
  struct Case {
    const char* platform;
    bool available;
    Links links;
  } cases[] = {
      {"Android", true, {store::kGameAndroid}},
      {"iPhone OS", true, {store::kGameIos}},
      {"Desktop", true, {store::kGameAndroid, store::kGameIos}},
      {"Desktop", false, {}},
  };
  // Desktop appears twice, so the platform alone would not tell the failing case.
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.platform) + (c.available ? " with popup" : " without popup"));
    GameRig g;
    g.rig.system.info.platformName = c.platform;
    g.rig.system.shareAvailable = c.available;
    g.start();
    g.tap("SHARE");
    if (c.available) {
      ASSERT_EQ(g.rig.system.shares.size(), 1u);
      EXPECT_EQ(g.rig.system.shares[0].service, "twitter");
      EXPECT_EQ(g.rig.system.shares[0].message, message);
      // Compares order as well as content: on Desktop the Android link comes first.
      EXPECT_EQ(g.rig.system.shares[0].urls, c.links);
      EXPECT_TRUE(g.rig.system.alerts.empty());
    } else {
      ASSERT_EQ(g.rig.system.alerts.size(), 1u);
      EXPECT_EQ(g.rig.system.alerts[0].title, "Cannot send twitter message.");
      EXPECT_EQ(g.rig.system.alerts[0].message, "Please setup your twitter account or check your network connection.");
      EXPECT_EQ(g.rig.system.alerts[0].button, "OK");
    }
  }
}

TEST(MainMenu, SharePopupEventGoesToTheConsole) {
  GameRig g;
  g.rig.system.shareAvailable = true;
  g.start();
  g.tap("SHARE");
  g.rig.system.closeSharePopup({"popup", "twitter", "sent", false});
  const auto& lines = g.rig.p().console.lines();
  // Guards end() - 4 below. Only the last four lines are compared, so earlier console output does
  // not matter.
  ASSERT_GE(lines.size(), 4u);
  EXPECT_EQ(std::vector<std::string>(lines.end() - 4, lines.end()),
            (std::vector<std::string>{"name: popup", "type: twitter", "action: sent", "limitReached: false"}));
}

TEST(MainMenu, StoreLinksFollowThePlatform) {
  struct Case {
    const char* platform;
    const char* more;
    const char* rate;
  } cases[] = {{"iPhone OS", store::kMakerIos, store::kGameIos},
               {"Android", store::kMakerAndroid, store::kGameAndroid},
               {"Desktop", store::kMakerAndroid, store::kGameAndroid}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.platform);
    GameRig g;
    g.rig.system.info.platformName = c.platform;
    g.start();
    g.tap("MORE_APP");
    g.tap("RATE");
    // The URLs are recorded in tap order, the maker's page before the game's. Desktop uses the
    // Android links.
    EXPECT_EQ(g.rig.system.urls, (std::vector<std::string>{c.more, c.rate}));
  }
}

TEST(MainMenu, PulseCyclesThroughTheWorldButtonsAndThePlaque) {
  GameRig g;
  g.start();
  auto scale = [&](pf::ObjectId id) { return g.rig.p().display.find(id)->xScale; };
  // The ids do not match the worlds: SHAPE is the size button and the first MIX is the shape
  // button. The plaque shares the id MIX and is told apart only by drawing order.
  pf::ObjectId colour = g.button("COLOR"), size = g.button("SHAPE"), shape = g.buttons("MIX")[0],
               plaque = g.buttons("MIX")[1];
  struct Step {
    pf::Ms at;
    pf::ObjectId grown;
  } steps[] = {{200, colour}, {600, size}, {1000, shape}, {1400, plaque}, {1800, colour}};
  pf::Ms now = 0;
  for (const Step& s : steps) {
    // advance() takes a duration, so the step times are turned into differences: 200, then 600 -
    // 200 = 400. Peaks are 400 ms apart and four objects take turns, so a round lasts 1600 ms and
    // colour peaks again at 1800.
    g.advance(s.at - now), now = s.at;
    for (pf::ObjectId id : {colour, size, shape, plaque})
      EXPECT_FLOAT_EQ(scale(id), id == s.grown ? 1.05f : 1.0f) << "at " << s.at;
  }
  // Left mid-grow, the menu comes back at normal size with the pulse at the start.
  g.advance(100);
  g.go("Stage1Menu");
  g.go("Menu");
  // The old ids belong to the destroyed menu, so every object is looked up again.
  colour = g.button("COLOR");
  for (pf::ObjectId id : {colour, g.button("SHAPE"), g.buttons("MIX")[0], g.buttons("MIX")[1]})
    EXPECT_FLOAT_EQ(scale(id), 1.0f);
  // Colour peaks 200 ms into a new pulse. Had the old one run on from 1900, this would be 2100, or
  // 500 ms into a round, when size is due next.
  g.advance(200);
  EXPECT_FLOAT_EQ(scale(colour), 1.05f);
}

// The model is matched whole, not by its beginning: "iPad Pro" gets the iPhone background.
TEST(MainMenu, BackgroundByDeviceModel) {
  for (auto [model, bg] : {std::pair{"iPad", "images/Common/Home_Bg_Ipad.png"},
                           {"iPad Pro", "images/Common/Home_Bg_Iphone.png"},
                           {"Headless", "images/Common/Home_Bg_Iphone.png"}}) {
    GameRig g;
    g.rig.system.info.model = model;
    g.start();
    EXPECT_EQ(g.images(bg).size(), 1u) << model;
  }
}

}  // namespace
