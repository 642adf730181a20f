// Where the desktop game keeps its progress when the system's data folder is
// missing or cannot be made: below the user's home, or nowhere, and it says so.
#include <gtest/gtest.h>

#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "platform/sdl/data_folder.h"
#include "tests/platform/test_dirs.h"

namespace {

namespace fs = std::filesystem;
using pf::sdl::dataFolderAmong;

// Each case hands dataFolderAmong a system folder and a list of homes, then checks the path it
// chose, the note it gives and that the current directory stayed empty. Paths are compared as
// strings, so the trailing slash counts.
TEST(DataFolder, TheSystemsOwnWhenItIsThereOrCanBeMadeElseTheFirstHomeThatCan) {
  testing_support::TempDir dir;
  const fs::path root(dir.str());
  const std::string system = (root / "system" / "Pobbleton").string() + "/";
  // No folder can be made below a regular file, whoever runs the tests, so this case holds for
  // root too.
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
      {"system folder cannot be made", "/proc/self/Pobbleton/", {home}, belowHome},
      {"homes unusable before one that is", std::nullopt, {"", "relative", aFile, "/proc/self", home}, belowHome},
      {"no home", std::nullopt, {}, ""},
      {"no home usable", "/proc/self/Pobbleton/", {aFile, "/proc/self"}, ""},
  };
  // A relative path would be taken from here.
  const fs::path cwd = root / "cwd";
  fs::create_directories(cwd);
  // Declared after `dir`, so it is destroyed first: the old directory is current again before the
  // temporary tree is removed.
  testing_support::InDirectory inCwd(cwd);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Without this, a folder made for an earlier case would pass the is_directory check below,
    // though this call had made nothing.
    fs::remove_all(root / "home");
    // In the case with five homes, the empty one, the relative one, the file and /proc/self are
    // all passed over, and the fifth gives belowHome.
    pf::sdl::DataFolder found = dataFolderAmong(c.system, c.homes);
    EXPECT_EQ(found.path, c.folder);
    if (c.folder == system) {
      EXPECT_TRUE(found.note.empty()) << "the usual case says nothing";
    } else if (!c.folder.empty()) {
      EXPECT_TRUE(fs::is_directory(c.folder)) << "made ready to write";
      EXPECT_NE(found.note.find("progress is kept in " + c.folder), std::string::npos) << found.note;
    } else {
      EXPECT_NE(found.note.find("none can be written"), std::string::npos) << found.note;
    }
    EXPECT_TRUE(fs::is_empty(cwd)) << "nothing is made in the current directory";
    // A failed expectation doesn't end the loop, so leftovers are cleared to keep one case's
    // failure out of the next.
    for (const auto& e : fs::directory_iterator(cwd)) fs::remove_all(e.path());
  }
}

// One environment variable set to a value, or unset, for the rest of a scope.
class EnvironmentValue {
 public:
  EnvironmentValue(const char* name, const std::optional<std::string>& value) : name_(name) {
    // Copied into a string before anything is set, because a later setenv or unsetenv may
    // invalidate the pointer getenv returned. A variable that was not set leaves old_ without a
    // value, and the destructor then unsets it again.
    if (const char* old = std::getenv(name)) old_ = old;
    set(value);
  }
  ~EnvironmentValue() { set(old_); }

 private:
  // An empty string is set as an empty value, while no value at all unsets the variable; the cases
  // below need the two kept apart.
  void set(const std::optional<std::string>& value) {
    if (value)
      ::setenv(name_, value->c_str(), 1);
    else
      ::unsetenv(name_);
  }
  // Only the pointer is kept, so the name must outlive this object, as a string literal does.
  const char* name_;
  std::optional<std::string> old_;
};

// What SDL would build from an empty or relative value: a folder at the root, or
// below the current directory.
TEST(DataFolder, EmptyMeansUnsetAndARelativeValueMakesNoFolder) {
  testing_support::TempDir dir;
  const fs::path root(dir.str());
  const std::string data = (root / "data").string(), home = (root / "home").string(),
                    userHome = (root / "user").string();
  const std::string inData = data + "/Quillfern/Pobbleton/", inHome = home + "/.local/share/Quillfern/Pobbleton/",
                    inUserHome = userHome + "/.local/share/Quillfern/Pobbleton/";
  const fs::path cwd = root / "cwd";
  fs::create_directories(cwd);
  testing_support::InDirectory inCwd(cwd);
  // An empty value with "/Quillfern" or "/.local" put after it is a path at the filesystem's root.
  // What stood there beforehand is noted, so that the test neither reports nor deletes it.
  const std::vector<fs::path> atTheRoot = {"/Quillfern", "/.local"};
  std::vector<bool> wereThere;
  for (const fs::path& p : atTheRoot) wereThere.push_back(fs::exists(p));
  struct Case {
    const char* name;
    std::optional<std::string> xdgDataHome, home;
    std::string folder;
    bool said;  // a console line tells where progress is kept instead
  } cases[] = {
      {"data home", data, home, inData, false},
      {"no data home", std::nullopt, home, inHome, false},
      {"empty data home", "", home, inHome, false},
      {"relative data home", "relative-data", home, inHome, true},
      {"empty data home and home", "", "", inUserHome, true},
      {"no data home, empty home", std::nullopt, "", inUserHome, true},
      {"no data home, relative home", std::nullopt, "relative-home", inUserHome, true},
      {"relative data home and home", "relative-data", "relative-home", inUserHome, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    for (const std::string& folder : {data, home, userHome}) fs::remove_all(folder);
    // Both last for one pass of the loop and restore the old values at its end, so no case sees
    // another's environment.
    EnvironmentValue xdg("XDG_DATA_HOME", c.xdgDataHome), h("HOME", c.home);
    // An empty data home with a good home gives inHome without a note, just as an unset one does;
    // a relative data home gives the same folder with a note. userHome is the answer only where
    // HOME is empty or relative as well.
    pf::sdl::DataFolder found = pf::sdl::desktopDataFolder(userHome);
    EXPECT_EQ(found.path, c.folder);
    EXPECT_EQ(found.note.empty(), !c.said) << found.note;
    EXPECT_TRUE(fs::is_empty(cwd)) << "a folder was made in the current directory";
    for (std::size_t k = 0; k < atTheRoot.size(); ++k) {
      if (wereThere[k] || !fs::exists(atTheRoot[k])) continue;
      ADD_FAILURE() << atTheRoot[k] << " was made at the filesystem's root";
      fs::remove_all(atTheRoot[k]);
    }
    for (const auto& e : fs::directory_iterator(cwd)) fs::remove_all(e.path());
  }
}

// The folder holds progress but this user cannot write it (made read-only, a
// read-only mount): it is still the folder, so the progress shows. Only a folder
// that has to be made must be writable. Run as another user when the tests run as
// root, whom no permission stops.
TEST(DataFolder, AFolderThatIsThereIsTheFolderThoughItCannotBeWritten) {
  testing_support::TempDir dir;
  const fs::path root(dir.str());
  const fs::path data = root / "data", home = root / "home";
  const fs::path existing = data / "Quillfern" / "Pobbleton", unreadable = root / "unreadable" / "Pobbleton",
                 notMade = root / "read-only" / "Pobbleton";
  const std::string belowHome = home.string() + "/.local/share/Quillfern/Pobbleton/";
  fs::create_directories(existing);
  std::ofstream((existing / "PobbletonDb.sqlite").string()) << "progress";
  fs::create_directories(unreadable);
  fs::create_directories(notMade.parent_path());
  fs::create_directories(home);
  const fs::perms readOnly = fs::perms::owner_read | fs::perms::owner_exec | fs::perms::group_read |
                             fs::perms::group_exec | fs::perms::others_read | fs::perms::others_exec;
  // Permissions are taken away only once the folders and the progress file exist, since an
  // ordinary user could not make them afterwards.
  fs::permissions(existing, readOnly);
  fs::permissions(notMade.parent_path(), readOnly);
  fs::permissions(unreadable, fs::perms::none);
  const uid_t other = 65534;
  // The other user must own the home to make .local in it; without root the tests keep their own
  // user and nothing changes hands.
  if (::geteuid() == 0 && ::chown(home.c_str(), other, other) != 0) GTEST_SKIP() << "no other user to run as";

  struct Case {
    const char* name;
    std::optional<std::string> system;
    std::string folder;
  } cases[] = {
      {"read-only, with progress", existing.string() + "/", existing.string() + "/"},
      {"there but unreadable", unreadable.string() + "/", belowHome},
      {"cannot be made in a read-only folder", notMade.string() + "/", belowHome},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    fs::remove_all(home / ".local");
    // A child process does the lookup because root cannot come back from setuid, and its setenv
    // stays out of the parent. It leaves through _exit, which runs no destructors, so the child's
    // copy of `dir` doesn't delete the folders still in use.
    pid_t child = ::fork();
    if (child == 0) {
      // The group goes first: once the user is changed, the process may no longer change its
      // group.
      if (::geteuid() == 0 && (::setgid(other) != 0 || ::setuid(other) != 0)) ::_exit(64);
      if (dataFolderAmong(c.system, {home.string()}).path != c.folder) ::_exit(1);
      // The same folder as SDL finds it from XDG_DATA_HOME.
      if (c.folder == c.system) {
        ::setenv("XDG_DATA_HOME", data.c_str(), 1);
        // Reached in the first case alone, where `data` with Quillfern/Pobbleton below it is the
        // existing folder.
        if (pf::sdl::desktopDataFolder(home.string()).path != c.folder) ::_exit(2);
      }
      ::_exit(0);
    }
    ASSERT_GT(child, 0);
    // If waitpid fails, -1 stays here, which does not read as a normal exit, so the assertion
    // below stops the test.
    int status = -1;
    ::waitpid(child, &status, 0);
    ASSERT_TRUE(WIFEXITED(status));
    if (WEXITSTATUS(status) == 64) GTEST_SKIP() << "cannot run as another user";
    EXPECT_NE(WEXITSTATUS(status), 1) << "another folder than " << c.folder;
    EXPECT_NE(WEXITSTATUS(status), 2) << "another folder than " << c.folder << " from XDG_DATA_HOME";
  }
  EXPECT_TRUE(fs::exists(existing / "PobbletonDb.sqlite"));
}

}  // namespace
