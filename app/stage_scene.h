#pragma once
// What the pause overlay needs of the scene beneath it.
#include "platform/core/scene.h"

namespace game {

class StageScene : public pf::Scene {
 public:
  // Plays on from where the pause left the stage, only while it is the current scene.
  virtual void resumeGame() = 0;
};

}  // namespace game
