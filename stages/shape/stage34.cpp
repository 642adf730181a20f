// Stage34: not yet written.
#include "stages/shape/shape_scripts.h"

namespace stages {

using namespace frame;
using namespace shape;

StageScript stage34Script() { return shapeScript(shapeStage("Stage34", "34", 2), {}, {}); }

}  // namespace stages
