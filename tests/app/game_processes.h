#pragma once
// The game as a program: the real executable and the headless player, started
// on a user's data directory of the test's, and what they say as they start.
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>

#include "tests/app/processes.h"
#include "tests/platform/test_dirs.h"

namespace testing_support {

constexpr int kPatience = 60000;  // ms a start or a run may take, even under the sanitizers

// A user's data directory, where the game keeps its documents.
struct Home {
  std::filesystem::path root;
  std::filesystem::path docs() const { return root / "Quillfern" / "Pobbleton"; }
  std::filesystem::path working() const { return docs() / "PobbletonDb.sqlite"; }
  std::filesystem::path marker() const { return docs() / "AppVersion"; }
  std::filesystem::path journal() const { return docs() / "PobbletonDb.sqlite-journal"; }
};

// Fresh user data directories below the test's own folder, one per call.
class Homes {
 public:
  Home fresh() {
    Home h{std::filesystem::path(dir_.str()) / ("home" + std::to_string(++count_))};
    std::filesystem::create_directories(h.root);
    return h;
  }
  int count() const { return count_; }
  // A path in the test's folder, beside the homes.
  std::string file(const std::string& name) const { return dir_.file(name); }

 private:
  TempDir dir_;
  int count_ = 0;
};

inline std::map<std::string, std::string> gameEnvironment(const Home& home) {
  return {{"SDL_VIDEODRIVER", "dummy"}, {"SDL_AUDIODRIVER", "dummy"}, {"XDG_DATA_HOME", home.root.string()}};
}

inline std::unique_ptr<Process> startGameWith(const std::map<std::string, std::string>& env, const std::string& cwd = "") {
  return std::make_unique<Process>(std::vector<std::string>{std::string(POBBLETON_BINARY_DIR) + "/app/pobbleton"}, env,
                                   cwd);
}

// Its start-up is over once it has said how it found the database.
inline bool startedUp(Process& game) {
  std::optional<std::string> said = game.waitForLine("DATABASE", kPatience);
  if (said && said->rfind("DATABASE NOT PRESENT", 0) == 0) said = game.waitForLine("DATABASE COPY", kPatience);
  return said.has_value();
}

// Whether `file` has come within the patience (a child writes it when it is so far).
inline bool waitFor(const std::filesystem::path& file) {
  for (int waited = 0; waited < kPatience; waited += 5) {
    if (std::filesystem::exists(file)) return true;
    usleep(5000);
  }
  return false;
}

inline bool killedBySigkill(int status) { return status != -1 && WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL; }
inline bool exitedCleanly(int status) { return status != -1 && WIFEXITED(status) && WEXITSTATUS(status) == 0; }

}  // namespace testing_support
