#pragma once
// The game's entry: opens the window, hands the Platform to the game's start-up
// (which sets the content size and shows the first scene), then runs the loop.
#include <functional>

#include "platform/core/platform.h"

namespace pf::sdl {

// "--window" opens a resizable 1280x800 window instead of full screen (for
// development on the desktop). `shutDown` runs once the loop has ended, before the
// platform goes, also when the display goes away and the process ends in the loop.
// Returns the process exit code.
int runGame(int argc, char** argv, const std::function<void(Platform&)>& startUp,
            const std::function<void(Platform&)>& shutDown = {});

}  // namespace pf::sdl
