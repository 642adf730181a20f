#pragma once
// A windowed SDL backend over a throw-away resource directory, for the tests.
#include <functional>
#include <memory>
#include <string>

#include "platform/sdl/backend.h"
#include "test_assets.h"

namespace pf::sdl::test {

struct OpenedBackend {
  TestAssets assets;
  std::unique_ptr<Backend> backend;
  // `adjust` may change the options before the backend opens.
  OpenedBackend(const std::string& name, int w, int h, const std::function<void(Options&)>& adjust = {})
      : assets(name) {
    Options o;
    o.fullScreen = false;
    o.windowWidth = w;
    o.windowHeight = h;
    o.resourceDir = assets.root.string();
    o.documentsDir = assets.documents.string();
    o.echoConsole = false;
    // Each frame shows every picture it draws, however busy the machine.
    o.longestFrameWait = std::nullopt;
    if (adjust) adjust(o);
    backend = Backend::open(o);
  }
  Platform& p() { return backend->platform(); }
};

}  // namespace pf::sdl::test
