// Stage37: not yet written.
#include "stages/shape/shape_scripts.h"

namespace stages {

using namespace frame;
using namespace shape;

StageScript stage37Script() { return shapeScript(shapeStage("Stage37", "37", 2), {}, {}); }

}  // namespace stages
