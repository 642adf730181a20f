#pragma once
// The fifteen points new pieces and outlines stand on, in the order a stage's
// free cell list starts with.
#include <vector>

#include "platform/core/geometry.h"

namespace game {

std::vector<pf::Point> cellGrid(float W, float H);

}  // namespace game
