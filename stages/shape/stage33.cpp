// Stage33: not yet written.
#include "stages/shape/shape_scripts.h"

namespace stages {

using namespace frame;
using namespace shape;

StageScript stage33Script() { return shapeScript(shapeStage("Stage33", "33", 2), {}, {}); }

}  // namespace stages
