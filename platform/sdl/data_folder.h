#pragma once
// Where the game keeps what it writes on the desktop: the user's data folder as
// the system gives it, else the usual one below the user's home, else nowhere.
#include <optional>
#include <string>
#include <vector>

namespace pf::sdl {

struct DataFolder {
  std::string path;  // ends in a separator; empty when there is no folder to use
  std::string note;  // a console line when the system's own folder is not the one
};

// The first of the system's folder and "<home>/.local/share/Quillfern/Pobbleton/"
// for each home in turn that is an absolute path and either is there and can be
// read, or can be made and written.
DataFolder dataFolderAmong(const std::optional<std::string>& systemFolder, const std::vector<std::string>& homes);

// From SDL_GetPrefPath, $HOME and the home the user database gives.
DataFolder desktopDataFolder();
// The same with the user database's home given.
DataFolder desktopDataFolder(const std::string& userDatabaseHome);

}  // namespace pf::sdl
