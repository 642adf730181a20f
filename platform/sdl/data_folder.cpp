/*
 * Tries candidate folders in order and settles on the first that exists or can be created and is
 * writable. SDL's folder comes first, then a fixed path below each home. One function gathers the
 * candidates and another chooses among them, so the choice itself reads no environment.
 */
#include "data_folder.h"

#include <SDL.h>
#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>

namespace pf::sdl {

namespace {

namespace fs = std::filesystem;

// A relative folder would follow whatever the current directory happens to be.
bool usable(const std::string& folder) {
  if (folder.empty() || !fs::path(folder).is_absolute()) return false;
  std::error_code ec;
  // A failure is left in ec instead of thrown; the next line decides by whether a writable
  // directory is there.
  fs::create_directories(folder, ec);
  return fs::is_directory(folder, ec) && ::access(folder.c_str(), W_OK | X_OK) == 0;
}

std::string userDatabaseHome() {
  std::vector<char> buffer(16384);
  passwd entry{}, *found = nullptr;
  // A user without an entry gives 0 with found null. pw_dir points into buffer, so it is copied
  // out before buffer goes.
  if (getpwuid_r(getuid(), &entry, buffer.data(), buffer.size(), &found) != 0 || !found || !found->pw_dir) return {};
  return found->pw_dir;
}

}  // namespace

DataFolder dataFolderAmong(const std::optional<std::string>& systemFolder, const std::vector<std::string>& homes) {
  if (systemFolder && usable(*systemFolder)) return {*systemFolder, ""};
  for (const std::string& home : homes) {
    if (home.empty() || !fs::path(home).is_absolute()) continue;
    std::string folder = (fs::path(home) / ".local" / "share" / "Quillfern" / "Pobbleton").string() + "/";
    if (usable(folder))
      return {folder, "PROGRESS FOLDER: the system gives no usable data folder; progress is kept in " + folder};
  }
  return {"", "PROGRESS FOLDER: the system gives no usable data folder and none can be written; "
              "progress is kept only until the game ends"};
}

DataFolder desktopDataFolder() {
  std::optional<std::string> system;
  if (char* pref = SDL_GetPrefPath("Quillfern", "Pobbleton")) {
    system = pref;
    SDL_free(pref);
  }
  std::vector<std::string> homes;
  if (const char* home = std::getenv("HOME")) homes.push_back(home);
  homes.push_back(userDatabaseHome());
  return dataFolderAmong(system, homes);
}

}  // namespace pf::sdl
