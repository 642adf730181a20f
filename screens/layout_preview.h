#pragma once
// "position": the fifteen cells of the cell grid as numbered discs, to look at the
// grid on a device. No screen leads here.
#include <vector>

#include "screens/screen.h"

namespace screens {

class LayoutPreview : public Screen {
 public:
  using Screen::Screen;
  void onWillShow() override;

 private:
  std::vector<pf::Point> posX_;
};

}  // namespace screens
