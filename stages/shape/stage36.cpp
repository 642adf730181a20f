// Stage36: not yet written.
#include "stages/shape/shape_scripts.h"

namespace stages {

using namespace frame;
using namespace shape;

StageScript stage36Script() { return shapeScript(shapeStage("Stage36", "36", 2), {}, {}); }

}  // namespace stages
