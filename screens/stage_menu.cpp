/*
 * Shows one world's ten stages as buttons over three painted rows and opens the chosen one. The
 * rows are made once in onCreate; on each showing the progress is read again and the buttons are
 * rebuilt from it, so a newly completed stage shows up. The values read then also decide in
 * onButton whether a stage is open. Button places come from the measured bounds of the rows.
 */
#include "screens/stage_menu.h"

#include <algorithm>

#include "app/progress_store.h"

namespace screens {

// The order of the rules counts: iPad is tested first, since its name also begins with "iP" and
// would pass the prefix test further down.
StageButtonSize stageButtonSize(const pf::DeviceInfo& device, float W) {
  // Pixel ratio = long side over short side, compared in integers.
  long shortPx = std::min(device.pixelWidth, device.pixelHeight);
  long longPx = std::max(device.pixelWidth, device.pixelHeight);
  // Cross-multiplied to avoid rounding. 1024 by 600 passes both tests (10240 >= 10200, 102400 <
  // 103200) and gets W / 7.5; 1280 by 800 is exactly 1.6 and gets W / 7.1; 1920 by 1080 is above
  // 1.72 and falls through to the later rules.
  bool from170 = 10 * longPx >= 17 * shortPx, below172 = 100 * longPx < 172 * shortPx;
  bool from160 = 10 * longPx >= 16 * shortPx;
  if (device.model == "iPad") return {W / 5.82f, W / 48.76f};
  if (from170 && below172) return {W / 7.5f, W / 80};
  if (from160 && below172) return {W / 7.1f, W / 65};
  if (device.model.rfind("iP", 0) == 0 && device.pixelHeight == 960) return {W / 6.3f, W / 71.8f};
  return {W / 7.61f, W / 71.11f};
}

void StageMenu::onCreate() {
  pf::ObjectId v = view();
  pf::ObjectId bg = display().newImage(v, image(onIpad() ? "Common/Home_Bg_Ipad.png" : "Common/Home_Bg_Iphone.png"),
                                       W(), H());
  object(bg).setPosition(W() / 2, H() / 2);

  const float heights[3] = {H() / 3.69f, H() / 5.66f, H() / 5.26f};
  // Top edges; adding half the height below gives the centres.
  const float tops[3] = {H() / 5.62f, H() / 2.03f, H() / 1.41f};
  for (int r = 0; r < 3; ++r) {
    rows_[std::size_t(r)] =
        display().newImageTall(v, image("buttons/SelectStage" + std::to_string(r + 1) + ".png"), heights[r]);
    object(rows_[std::size_t(r)]).setPosition(W() / 2, tops[r] + heights[r] / 2);
  }

  // Half of the left animal and a quarter of the right one stand off the screen.
  pf::ObjectId left = display().newImageTall(v, image("animals/orange2_left.png"), H() / 2.6f);
  object(left).setPosition(0, H() / 5.2f + H() / 2.6f / 2);
  pf::ObjectId right = display().newImageTall(v, image("animals/yellow1_right.png"), H() / 3);
  pf::Size rs = sizeOf(right);
  pf::DisplayObject& row3 = object(rows_[2]);
  // Puts the animal's top edge one row height above the centre of row 3.
  object(right).setPosition(W() - rs.width / 4, row3.y - sizeOf(rows_[2]).height + rs.height / 2);
}

void StageMenu::onWillShow() {
  buttonGroup_ = display().newGroup(view());
  StageButtonSize size = stageButtonSize(p().system.device(), W());
  // Written through game_, because globals() gives only const access.
  game_.globals.BoggySize = size.B;
  game_.globals.gap = size.G;
  const float B = size.B, G = size.G;

  game::ProgressRow row = game_.db ? game_.db->readRow() : game::ProgressRow{};
  // Cleared first, so that without a row no values of an earlier showing remain. World 2 takes
  // entries 10 to 19 of the row.
  values_ = {};
  for (int k = 1; k <= 10 && !row.empty(); ++k) values_[std::size_t(k - 1)] = row[std::size_t(10 * (world_ - 1) + k - 1)];

  auto handler = [this](pf::ButtonPhase phase, const std::string& id) { onButton(phase, id); };
  const pf::Color white{1, 1, 1, 1}, black{0, 0, 0, 1};

  pf::ButtonSpec back;
  back.id = back.label = "Back";
  back.font = globals().Font;
  back.fontSize = H() / 20;
  back.labelColor = back.labelOverColor = white;
  back.width = 240;
  back.height = 120;
  back.onEvent = handler;
  pf::ObjectId backButton = p().buttons.create(buttonGroup_, back);
  // 120 and 60 are half the button's size, so its left edge stands at W / 36 and its top at H /
  // 64.
  object(backButton).setPosition(W() / 36 + 120, H() / 64 + 60);
  buttons_["Back"] = backButton;

  pf::Rect r1 = display().bounds(rows_[0]), r2 = display().bounds(rows_[1]), r3 = display().bounds(rows_[2]);
  for (int k = 1; k <= 10; ++k) {
    pf::ButtonSpec spec;
    spec.id = spec.label = std::to_string(k);
    spec.width = B;
    spec.height = H() / 5.66f;  // row image 2's height, in every row
    spec.roundedRect = k != 2;   // "2" alone is text-only
    spec.cornerRadius = B / 8;
    // Almost transparent, so that the painted row shows through.
    spec.fillColor = {1, 1, 1, 0.01f};
    spec.fillOverColor = {1, 0.2f, 0.5f, 0.01f};
    spec.font = globals().Font;
    spec.fontSize = H() / 20;
    spec.labelColor = spec.labelOverColor = completed(k) ? white : black;
    spec.onEvent = handler;
    pf::ObjectId b = p().buttons.create(buttonGroup_, spec);
    buttons_[spec.id] = b;
    // Three, four and three buttons. The first row counts back from its right edge, the others
    // forward from the left. With B = 168.2 and G = 18, button 1 is centred 2 * 186.2 + 84.1 =
    // 456.5 left of the edge and button 3 only 84.1.
    if (k <= 3) object(b).setPosition(r1.right() - float(3 - k) * (B + G) - B / 2, r1.centerY() + r1.height / 6);
    else if (k <= 7) object(b).setPosition(r2.left + float(k - 4) * (B + G) + B / 2, r2.centerY());
    else object(b).setPosition(r3.left + float(k - 8) * (B + G) + B / 2, r3.centerY());
  }
}

void StageMenu::onButton(pf::ButtonPhase phase, const std::string& id) {
  if (phase == pf::ButtonPhase::Press) {
    playClick();
    return;
  }
  // Disabled first, whatever follows, also when the stage is locked.
  p().buttons.setEnabled(buttons_[id], false);
  if (id == "Back") {
    p().scenes.gotoScene("Menu");
    return;
  }
  // Back has been dealt with, so the id is one of "1" to "10" and converts.
  int k = std::stoi(id);
  // Testing k == 1 first also keeps completed from being asked for stage 0, which would index
  // outside values_.
  if (k == 1 || completed(k - 1)) p().scenes.gotoScene(stageName(k));
}

void StageMenu::onWillHide() {
  values_ = {};
  display().remove(buttonGroup_);
  // The next showing fills the map with new buttons, which also ends the disabling done in
  // onButton.
  buttons_.clear();
}

}  // namespace screens
