/*
 * Shows the cell grid on screen by putting a green disc and a number at each of its positions.
 */
#include "screens/layout_preview.h"

#include "app/cell_grid.h"

namespace screens {

void LayoutPreview::onWillShow() {
  posX_ = game::cellGrid(W(), H());
  for (std::size_t k = 0; k < posX_.size(); ++k) {
    pf::ObjectId disc = display().newImageWide(view(), image("circle/circle_green.png"), W() / 6.4f);
    object(disc).setPosition(posX_[k].x, posX_[k].y);
    object(disc).name = "green";
    // Labels count from 1, so index 0 reads "1".
    pf::ObjectId label =
        display().newText(view(), std::to_string(k + 1), globals().Font, H() / 20, rgb255(255, 207, 11));
    object(label).setPosition(posX_[k].x, posX_[k].y);
  }
}

}  // namespace screens
