// Stage35: not yet written.
#include "stages/shape/shape_scripts.h"

namespace stages {

using namespace frame;
using namespace shape;

StageScript stage35Script() { return shapeScript(shapeStage("Stage35", "35", 2), {}, {}); }

}  // namespace stages
