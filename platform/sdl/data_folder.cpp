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
// A folder that is there is used even when it cannot be written, so the progress
// it holds shows (a completion that cannot be written is kept); only a folder
// that has to be made must be writable, or nothing could ever be kept in it.
bool usable(const std::string& folder) {
  if (folder.empty() || !fs::path(folder).is_absolute()) return false;
  std::error_code ec;
  if (fs::is_directory(folder, ec)) return ::access(folder.c_str(), R_OK | X_OK) == 0;
  fs::create_directories(folder, ec);
  return fs::is_directory(folder, ec) && ::access(folder.c_str(), W_OK | X_OK) == 0;
}

bool absolute(const char* path) { return path && path[0] == '/'; }

// The usual data folder below a home, as the XDG rules place it.
std::string belowHome(const std::string& home) {
  return (fs::path(home) / ".local" / "share" / "Quillfern" / "Pobbleton").string() + "/";
}

// SDL builds its folder from XDG_DATA_HOME, else HOME, as it finds them, and makes
// it at once: an empty value puts it at the filesystem's root, a relative one
// below the current directory. So SDL is asked only when what it takes is an
// absolute path. An empty XDG_DATA_HOME means unset, as the XDG rules say; a
// relative one is ignored, as they also say, and the homes below are tried.
std::optional<std::string> systemFolder() {
  const char* dataHome = std::getenv("XDG_DATA_HOME");
  const char* home = std::getenv("HOME");
#if defined(__unix__) && !defined(__ANDROID__)
  if (dataHome && !*dataHome) {
    if (!absolute(home)) return std::nullopt;
    return belowHome(home);
  }
  if (dataHome ? !absolute(dataHome) : !absolute(home)) return std::nullopt;
#endif
  std::optional<std::string> folder;
  if (char* pref = SDL_GetPrefPath("Quillfern", "Pobbleton")) {
    folder = pref;
    SDL_free(pref);
  }
  return folder;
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
    std::string folder = belowHome(home);
    if (usable(folder))
      return {folder, "PROGRESS FOLDER: the system gives no usable data folder; progress is kept in " + folder};
  }
  return {"", "PROGRESS FOLDER: the system gives no usable data folder and none can be written; "
              "progress is kept only until the game ends"};
}

DataFolder desktopDataFolder() { return desktopDataFolder(userDatabaseHome()); }

DataFolder desktopDataFolder(const std::string& userDatabaseHome) {
  std::optional<std::string> system = systemFolder();
  std::vector<std::string> homes;
  if (const char* home = std::getenv("HOME")) homes.push_back(home);
  homes.push_back(userDatabaseHome);
  return dataFolderAmong(system, homes);
}

}  // namespace pf::sdl
