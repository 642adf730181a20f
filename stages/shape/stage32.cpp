// Stage32: not yet written.
#include "stages/shape/shape_scripts.h"

namespace stages {

using namespace frame;
using namespace shape;

StageScript stage32Script() { return shapeScript(shapeStage("Stage32", "32", 2), {}, {}); }

}  // namespace stages
