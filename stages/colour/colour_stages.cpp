#include "stages/colour/colour_stages.h"

#include "stages/colour/colour_scripts.h"
#include "stages/colour/stage11.h"

namespace stages {

namespace {

void addScriptStage(game::Game& game, frame::StageScript script) {
  std::string name = script.params.sceneName;
  game.platform.scenes.add(name, [&game, script = std::move(script)] {
    return std::make_unique<frame::StageFrame>(game, script);
  });
}

}  // namespace

void registerColourStages(game::Game& game) {
  game.platform.scenes.add("Stage11", [&game] { return std::make_unique<Stage11>(game); });
  for (auto script : {
           stage12Script,
           stage13Script,
           stage14Script,
           stage15Script,
           stage16Script,
           stage17Script,
           stage18Script,
           stage19Script,
           stage20Script,
       })
    addScriptStage(game, script());
}

}  // namespace stages
