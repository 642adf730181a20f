// Where the desktop game keeps its progress when the system's data folder is
// missing or cannot be written: below the user's home, or nowhere, and it says so.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "platform/sdl/data_folder.h"
#include "tests/platform/test_dirs.h"

namespace {

namespace fs = std::filesystem;
using pf::sdl::dataFolderAmong;

// Goes through the choice of folder as a table: what the system offers, the homes to try in order,
// and the folder expected, compared as text and so with its closing slash.
TEST(DataFolder, TheSystemsOwnWhenItCanBeWrittenElseTheFirstHomeThatCan) {
  testing_support::TempDir dir;
  const fs::path root(dir.str());
  const std::string system = (root / "system" / "Pobbleton").string() + "/";
  // A plain file where a folder is wanted: no directory can be made below it, whatever the user's
  // permissions.
  const std::string aFile = (root / "a-file").string();
  std::ofstream(aFile) << "not a folder";
  const std::string home = (root / "home").string();
  const std::string belowHome = home + "/.local/share/Quillfern/Pobbleton/";
  struct Case {
    const char* name;
    std::optional<std::string> system;
    std::vector<std::string> homes;
    std::string folder;  // empty: nowhere
  } cases[] = {
      {"system folder", system, {home}, system},
      {"none from the system", std::nullopt, {home}, belowHome},
      {"system folder relative", "relative-data/Pobbleton/", {home}, belowHome},
      {"system folder below a file", aFile + "/Pobbleton/", {home}, belowHome},
      {"system folder unwritable", "/proc/self/Pobbleton/", {home}, belowHome},
      {"homes unusable before one that is", std::nullopt, {"", "relative", aFile, "/proc/self", home}, belowHome},
      {"no home", std::nullopt, {}, ""},
      {"no home usable", "/proc/self/Pobbleton/", {aFile, "/proc/self"}, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Cleared for each case, so that a folder found below it afterwards was made by this very
    // call.
    fs::remove_all(root / "home");
    pf::sdl::DataFolder found = dataFolderAmong(c.system, c.homes);
    EXPECT_EQ(found.path, c.folder);
    // Three outcomes: the system's folder without a note, a home with a note naming the folder, or
    // an empty path with a note that none can be written.
    if (c.folder == system) {
      EXPECT_TRUE(found.note.empty()) << "the usual case says nothing";
    } else if (!c.folder.empty()) {
      EXPECT_TRUE(fs::is_directory(c.folder)) << "made ready to write";
      EXPECT_NE(found.note.find("progress is kept in " + c.folder), std::string::npos) << found.note;
    } else {
      EXPECT_NE(found.note.find("none can be written"), std::string::npos) << found.note;
    }
    EXPECT_FALSE(fs::exists("relative-data")) << "nothing is made in the current directory";
  }
}

}  // namespace
