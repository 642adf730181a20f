#include "app/cell_grid.h"

namespace game {

std::vector<pf::Point> cellGrid(float W, float H) {
  const float x[5] = {W / 2 - W / 2.5f, W / 2 - W / 5, W / 2, W / 2 + W / 5, W / 2 + W / 2.5f};
  const float y[3] = {H / 2 - H / 3, H / 2, H / 2 + H / 3};
  // The two left columns list their top and bottom cells before their middle ones.
  return {{x[0], y[0]}, {x[0], y[2]}, {x[1], y[0]}, {x[1], y[2]}, {x[0], y[1]},
          {x[1], y[1]}, {x[2], y[0]}, {x[2], y[1]}, {x[2], y[2]}, {x[3], y[0]},
          {x[3], y[1]}, {x[3], y[2]}, {x[4], y[0]}, {x[4], y[1]}, {x[4], y[2]}};
}

}  // namespace game
