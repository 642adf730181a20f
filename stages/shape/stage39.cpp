// Stage39: not yet written.
#include "stages/shape/shape_scripts.h"

namespace stages {

using namespace frame;
using namespace shape;

StageScript stage39Script() { return shapeScript(shapeStage("Stage39", "39", 2), {}, {}); }

}  // namespace stages
