// Stage40: not yet written.
#include "stages/shape/shape_scripts.h"

namespace stages {

using namespace frame;
using namespace shape;

StageScript stage40Script() { return shapeScript(shapeStage("Stage40", "40", 2), {}, {}); }

}  // namespace stages
