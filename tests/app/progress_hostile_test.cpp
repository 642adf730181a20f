// The data folder holding what the game did not put there, or failing it at
// start-up: a working copy that cannot be opened now, a marker that cannot be
// written, a row gone, triggers, FIFOs and devices, oversized files.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>

#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "tests/app/store_starts.h"

namespace {

using namespace testing_support;
namespace fs = std::filesystem;

class ProgressHostileTest : public StoreStarts {
 protected:
  // A folder where the child has completed Level13.
  void withProgress() {
    start()->markCompleted("3");
    rig.reset();
  }
  std::string value(const std::string& column) {
    return querySql(working(), "SELECT " + column + " FROM LevelCompleted WHERE rowid=1");
  }
};

// As with "ulimit -n" reached while the picture decoders hold their files.
TEST_F(ProgressHostileTest, AWorkingCopyThatCannotBeOpenedNowIsLeftAsItIsAndReadLater) {
  withProgress();
  const std::string before = readBytes(working());
  rlimit was{};
  ASSERT_EQ(::getrlimit(RLIMIT_NOFILE, &was), 0);
  rlimit none = was;
  none.rlim_cur = 3;  // every new file fails with EMFILE
  ASSERT_EQ(::setrlimit(RLIMIT_NOFILE, &none), 0);
  auto db = start();
  ::setrlimit(RLIMIT_NOFILE, &was);
  EXPECT_FALSE(anyLineStartsWith("DATABASE NOT PRESENT")) << "a file that is there was taken for missing";
  EXPECT_TRUE(readBytes(working()) == before) << "the working copy was touched";
  EXPECT_TRUE(keptAside().empty());
  EXPECT_TRUE(db->isCompleted("3")) << "the progress shows once the file opens";
  db->markCompleted("4");
  EXPECT_EQ(value("Level13 || Level14"), "11");
}

TEST_F(ProgressHostileTest, AMissingMarkerKeepsTheWorkingCopyAsideBeforeTheTemplateIsCopied) {
  withProgress();
  fs::remove(marker());
  auto db = start();
  EXPECT_FALSE(db->isCompleted("3"));
  ASSERT_EQ(keptAside(), std::vector<std::string>{"PobbletonDb.before-template-1.sqlite"});
  EXPECT_EQ(querySql(documents.file(keptAside()[0]), "SELECT Level13 FROM LevelCompleted"), "1");
  EXPECT_EQ(readBytes(marker()), "1.1");
}

// A marker whose place cannot take a file (here a link into a folder that is not
// there; a full disk or quota alike): the template lands, the marker is said and
// tried again, else the next start would copy the template over this run's progress.
TEST_F(ProgressHostileTest, AMarkerThatCannotBeWrittenIsSaidAndTriedAgainAtTheNextCompletionAndTheEnd) {
  for (bool atTheEnd : {false, true}) {
    SCOPED_TRACE(atTheEnd ? "at the end" : "at the next completion");
    fs::remove(marker());
    fs::remove(working());
    fs::create_symlink(documents.file("no-such-folder/AppVersion"), marker());
    auto db = start();
    EXPECT_TRUE(anyLineStartsWith("PROGRESS DATABASE: cannot write " + marker()));
    EXPECT_EQ(readBytes(working()), readBytes(templatePath()));
    fs::remove(marker());  // the disk has room again
    if (atTheEnd)
      db->writeKeptBeforeExit();
    else
      db->markCompleted("1");
    EXPECT_EQ(readBytes(marker()), "1.1");
  }
}

TEST_F(ProgressHostileTest, ACompletionIsKeptWhenItsRowIsGone) {
  auto db = start();
  runSql(working(), "DELETE FROM LevelCompleted");
  db->markCompleted("1");
  EXPECT_TRUE(anyLineStartsWith("PROGRESS DATABASE: cannot update Level11, kept until it can be written: "
                                "LevelCompleted has no row 1"));
  EXPECT_TRUE(db->isCompleted("1")) << "the next stage opens all the same";
  db->writeKeptBeforeExit();
  EXPECT_TRUE(anyLineStartsWith("PROGRESS DATABASE: Level11 lost at the end of the game"));
}

TEST_F(ProgressHostileTest, TriggersInTheFileDoNotRun) {
  struct Case {
    const char* name;
    const char* trigger;
  } cases[] = {
      {"deletes the row", "DELETE FROM LevelCompleted;"},
      {"resets a column", "UPDATE LevelCompleted SET Level13=0;"},
      {"grows the file", "INSERT INTO Junk VALUES (zeroblob(900000));"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    fs::remove(working());
    fs::remove(marker());
    writeProgressDatabase(templatePath());
    runSql(templatePath(), std::string("CREATE TABLE Junk (b); CREATE TRIGGER t AFTER UPDATE ON LevelCompleted BEGIN ") +
                               c.trigger + " END;");
    withProgress();
    auto db = start();
    db->markCompleted("4");
    EXPECT_EQ(value("Level13 || Level14"), "11");
    EXPECT_LT(fs::file_size(working()), 100000u);
    EXPECT_EQ(querySql(working(), "SELECT count(*) FROM Junk"), "0");
  }
}

TEST_F(ProgressHostileTest, OnlyRegularFilesAreOpenedAndNeverWithoutBound) {
  struct Case {
    const char* name;
    std::function<void(const std::string& marker, const std::string& working)> make;
    bool progressShows;
  } cases[] = {
      {"marker a FIFO", [](const std::string& marker, const std::string&) { fs::remove(marker), ::mkfifo(marker.c_str(), 0644); }, true},
      {"marker a link to /dev/zero", [](const std::string& marker, const std::string&) { fs::remove(marker), fs::create_symlink("/dev/zero", marker); }, true},
      {"marker a link to itself", [](const std::string& marker, const std::string&) { fs::remove(marker), fs::create_symlink("AppVersion", marker); }, true},
      {"marker of a gigabyte", [](const std::string& marker, const std::string&) { fs::resize_file(marker, std::uintmax_t(1) << 30); }, true},
      {"working copy a FIFO", [](const std::string&, const std::string& working) { fs::remove(working), ::mkfifo(working.c_str(), 0644); }, false},
      {"journal a FIFO", [](const std::string&, const std::string& working) { ::mkfifo((working + "-journal").c_str(), 0644); }, false},
      {"working copy a link to /dev/zero", [](const std::string&, const std::string& working) { fs::remove(working), fs::create_symlink("/dev/zero", working); }, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    emptyDocuments();
    withProgress();
    c.make(marker(), working());
    auto db = start();
    EXPECT_EQ(db->isCompleted("3"), c.progressShows);
    db->markCompleted("5");
    EXPECT_TRUE(db->isCompleted("5")) << "the running game keeps what the child did";
    EXPECT_TRUE(keptAside().empty());
  }
  rusage usage{};
  ::getrusage(RUSAGE_SELF, &usage);
  EXPECT_LT(usage.ru_maxrss, 256 * 1024) << "kilobytes at most, ever, in this test process: no file read whole";
}

// A link whose file is not there now, as where its storage is not mounted yet: the
// link and its file are the child's progress, to be read once the file is there.
TEST_F(ProgressHostileTest, AWorkingCopyLinkedToAFileNotThereIsLeftAsItIsAndGetsTheCompletionsOnceThere) {
  for (bool marked : {true, false}) {
    SCOPED_TRACE(marked ? "a later start" : "no marker");
    emptyDocuments();
    if (marked) writeBytes(marker(), "1.1");
    const std::string storage = documents.file("storage/PobbletonDb.sqlite");
    fs::create_symlink(storage, working());
    auto db = start();
    EXPECT_TRUE(anyLineStartsWith("PROGRESS DATABASE: cannot open " + working() +
                                  " (a link to a file that is not there); left as it is"));
    db->markCompleted("4");
    EXPECT_TRUE(db->isCompleted("4")) << "the running game keeps what the child did";
    EXPECT_TRUE(fs::is_symlink(working()) && fs::read_symlink(working()) == storage) << "the link was replaced";
    EXPECT_FALSE(fs::exists(fs::path(storage).parent_path())) << "written through the link";
    EXPECT_TRUE(keptAside().empty());
    fs::create_directory(fs::path(storage).parent_path());  // mounted, with the progress of earlier runs
    fs::copy_file(templatePath(), storage);
    runSql(storage, "UPDATE LevelCompleted SET Level13='1'");
    EXPECT_TRUE(db->isCompleted("3"));
    EXPECT_EQ(querySql(storage, "SELECT Level13 || Level14 FROM LevelCompleted"), "11");
    EXPECT_TRUE(fs::is_symlink(working()));
  }
}

TEST_F(ProgressHostileTest, AnOversizedJunkWorkingCopyIsKeptAsideWithoutBeingReadWhole) {
  writeBytes(marker(), "1.1");
  writeBytes(working(), "junk");
  fs::resize_file(working(), std::uintmax_t(1) << 30);  // sparse: no disk taken
  auto db = start();
  rusage usage{};
  ::getrusage(RUSAGE_SELF, &usage);
  EXPECT_LT(usage.ru_maxrss, 256 * 1024) << "kilobytes at most, ever, in this test process";
  EXPECT_EQ(keptAside(), std::vector<std::string>{"PobbletonDb.damaged-1.sqlite"});
  EXPECT_EQ(readBytes(working()), readBytes(templatePath()));
}

// A data folder so deep that the names of kept-aside copies pass the system's
// longest path, though the working copy's own name does not.
TEST_F(ProgressHostileTest, AnUnmarkedCopyWithNoNameToBeKeptUnderIsLeftAsItIsAndTheStartEnds) {
  std::string deep = documents.str();
  while (4055 - deep.size() > 202) deep += "/" + std::string(200, 'd');
  deep += "/" + std::string(4055 - deep.size() - 1, 'd');
  fs::create_directories(deep);
  const std::string working = deep + "/PobbletonDb.sqlite";
  runSql(documents.file("progress.sqlite"), "CREATE TABLE LevelCompleted (Level13); INSERT INTO LevelCompleted VALUES ('1');");
  fs::copy_file(documents.file("progress.sqlite"), working);
  // In a child, so that a start that never ends fails this test alone.
  pid_t child = ::fork();
  if (child == 0) {
    pf::headless::Rig deepRig(resources.str(), deep);
    game::ProgressStore::prepareAndOpen(deepRig.p());
    int failed = 0;
    auto said = [&](const std::string& prefix) {
      for (const auto& l : deepRig.p().console.lines())
        if (l.rfind(prefix, 0) == 0) return true;
      return false;
    };
    if (!said("PROGRESS DATABASE: cannot move " + working + " aside: cannot look at ")) failed |= 1;
    if (!said("DATABASE COPY FAILED: " + working + " is left as it is")) failed |= 2;
    ::_exit(failed);
  }
  ASSERT_GT(child, 0);
  int status = -1;
  for (int waited = 0; waited < 60000 && ::waitpid(child, &status, WNOHANG) == 0; waited += 10) ::usleep(10000);
  if (!WIFEXITED(status) && !WIFSIGNALED(status)) ::kill(child, SIGKILL), ::waitpid(child, nullptr, 0);
  ASSERT_TRUE(WIFEXITED(status)) << "the start did not end";
  EXPECT_FALSE(WEXITSTATUS(status) & 1) << "no line says why the copy cannot be kept aside";
  EXPECT_FALSE(WEXITSTATUS(status) & 2) << "no line says the copy is left as it is";
  EXPECT_EQ(readBytes(working), readBytes(documents.file("progress.sqlite")));
  std::vector<std::string> names;
  for (const auto& e : fs::directory_iterator(deep)) names.push_back(e.path().filename().string());
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{"PobbletonDb.sqlite", "PobbletonDb.sqlite.lock"})) << "kept aside or left a copy";
}

TEST_F(ProgressHostileTest, KeptAsideCopiesAreNumberedWithoutEnd) {
  for (int n = 1; n <= 999; ++n) writeBytes(documents.file("PobbletonDb.damaged-" + std::to_string(n) + ".sqlite"), "");
  writeBytes(marker(), "1.1");
  writeBytes(working(), std::string(3000, 'x'));
  auto db = start();
  EXPECT_TRUE(fs::exists(documents.file("PobbletonDb.damaged-1000.sqlite")));
  EXPECT_FALSE(anyLineStartsWith("PROGRESS DATABASE: the template"));
  db->markCompleted("1");
  EXPECT_EQ(value("Level11"), "1");
}

}  // namespace
