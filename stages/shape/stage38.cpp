// Stage38: not yet written.
#include "stages/shape/shape_scripts.h"

namespace stages {

using namespace frame;
using namespace shape;

StageScript stage38Script() { return shapeScript(shapeStage("Stage38", "38", 2), {}, {}); }

}  // namespace stages
