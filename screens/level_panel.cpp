/*
 * Lays out the level panel from top to bottom in a group of its own and returns the ids of its
 * parts. Sizes are fractions of the screen, and later parts are placed from the measured bounds of
 * earlier ones, so the order of creation matters. The four buttons share the caller's handler,
 * which tells them apart by id. The caller owns the result and takes the panel down by removing
 * the group.
 */
#include "screens/level_panel.h"

namespace screens {

std::string blackStar(int index) { return "buttons/star_black_" + std::to_string(index) + ".png"; }
std::string yellowStar(int index) { return "buttons/star_yellow_" + std::to_string(index) + ".png"; }

LevelPanel buildLevelPanel(game::Game& game, pf::ObjectId parent, const std::string& middleId,
                           const std::string& title, const std::string& status, pf::ButtonHandler onButton) {
  pf::Platform& p = game.platform;
  pf::Display& d = p.display;
  const float W = game.globals.W, H = game.globals.H;
  const std::string& font = game.globals.Font;
  auto at = [&](pf::ObjectId id, float x, float y) { d.find(id)->setPosition(x, y); };
  // A height for `width` by the proportions of the named image.
  auto heightFor = [&](const std::string& file, float width) {
    std::optional<pf::Size> s = d.resources().imageSize(game.image(file));
    // An image of unknown size or zero width gives height 0 instead of a division by zero. A 200
    // by 100 image at width 50 gives 25.
    return s && s->width > 0 ? width * s->height / s->width : 0.0f;
  };

  LevelPanel lp;
  lp.group = d.newGroup(parent);
  auto button = [&](const std::string& id, const std::string& file, float width, float height) {
    pf::ButtonSpec spec;
    spec.id = id;
    spec.defaultImage = spec.overImage = game.image(file);
    spec.width = width;
    spec.height = height;
    spec.onEvent = onButton;
    return p.buttons.create(lp.group, spec);
  };

  lp.panel = d.newImageWide(lp.group, game.image("buttons/play_menu_bg.png"), W / 2.63f);
  at(lp.panel, W / 2, H / 2);
  // Measured only after the panel has been centred, since both arrows hang off its edges. For W =
  // 1000 it is 380.2 wide and runs from 309.9 to 690.1.
  pf::Rect panel = d.bounds(lp.panel);

  // BACK and NEXT both take their height from the back button's image.
  const float arrowW = W / 19.59f, arrowH = heightFor("buttons/back_button.png", arrowW);
  lp.back = button("BACK", "buttons/back_button.png", arrowW, arrowH);
  at(lp.back, panel.left + W / 64 + arrowW / 2, panel.top + H / 36 + arrowH / 2);
  lp.next = button("NEXT", "buttons/next_button.png", arrowW, arrowH);
  at(lp.next, panel.right() - W / 64 - arrowW / 2, panel.top + H / 36 + arrowH / 2);

  const float middleW = W / 6.55f, middleH = heightFor("buttons/play_next_level_button.png", middleW);
  lp.middle = button(middleId, "buttons/play_next_level_button.png", middleW, middleH);
  // H / 1.85 is the button's top edge; adding half its height gives the centre. HOME follows H /
  // 192 below its bottom edge.
  at(lp.middle, W / 2, H / 1.85f + middleH / 2);

  const float homeW = W / 7.44f, homeH = heightFor("buttons/home_button_slide.png", homeW);
  lp.home = button("HOME", "buttons/home_button.png", homeW, homeH);
  at(lp.home, W / 2, H / 1.85f + middleH + H / 192 + homeH / 2);

  lp.title = d.newText(lp.group, "", font, H / 20, {1, 1, 1, 1});
  // Level with the arrows, whose centre height it takes.
  at(lp.title, W / 2, d.find(lp.next)->y);
  d.setText(lp.title, title);
  const float titleH = d.bounds(lp.title).height;

  lp.middleStar = d.newImageWide(lp.group, game.image(blackStar(2)), W / 9.84f);
  // Everything below hangs on the title height just measured. With H = 720, a title centred at 200
  // and 40 high puts the middle star at 200 + 40 + 30 = 270 and the side stars 20 lower, at 290.
  at(lp.middleStar, W / 2, d.find(lp.title)->y + titleH + H / 24);
  const float middleY = d.find(lp.middleStar)->y;

  const float sideW = W / 14.32f;
  lp.leftStar = d.newImageWide(lp.group, game.image(blackStar(1)), sideW);
  at(lp.leftStar, W / 2.63f + sideW / 2, middleY + H / 36);
  lp.rightStar = d.newImageWide(lp.group, game.image(blackStar(3)), sideW);
  at(lp.rightStar, W / 1.81f + sideW / 2, middleY + H / 36);

  lp.status = d.newText(lp.group, status, font, H / 20, {1, 0.8117647058823529f, 0.043137254901960784f, 1});
  at(lp.status, W / 2, middleY + d.bounds(lp.middleStar).height / 2 + H / 32);
  return lp;
}

}  // namespace screens
