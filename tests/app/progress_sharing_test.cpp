// The progress file shared with other programs: one that reads or writes it
// while the child plays, and a second copy of the game preparing the same folder.
#include <gtest/gtest.h>

#include <barrier>
#include <filesystem>
#include <thread>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>

#include "app/progress_store.h"
#include "platform/headless/headless.h"
#include "tests/app/store_starts.h"
#include "tests/platform/test_dirs.h"

namespace {

using game::ProgressStore;
using namespace testing_support;
namespace fs = std::filesystem;

// A way for another program to hold the working copy. OtherProgram runs `sql` and keeps its
// transaction open until letGo() or the end of its scope; `name` ends up in the test's name.
struct Hold {
  const char* name;
  const char* sql;
};
// GoogleTest finds this by argument-dependent lookup when it prints a parameter. Without it the
// struct would print as raw bytes, pointer values that differ from run to run.
void PrintTo(const Hold& h, std::ostream* os) { *os << h.name; }
// The two holds differ in what they leave possible. An open SELECT takes SQLite's shared lock, so
// others can still read but cannot commit; BEGIN EXCLUSIVE keeps readers out as well, so under
// "writer" the store must answer from what it already knows.
const Hold kHolds[] = {{"reader", "BEGIN; SELECT * FROM LevelCompleted;"}, {"writer", "BEGIN EXCLUSIVE;"}};

class ProgressSharingTest : public StoreStarts, public ::testing::WithParamInterface<Hold> {
 protected:
  // Asks the file itself and not the store, because a store also reports completions it has kept
  // but not yet written. `name` goes into the SQL as it stands, so it must be a column name.
  std::string column(const std::string& name) {
    return querySql(working(), "SELECT " + name + " FROM LevelCompleted WHERE rowid=1");
  }
};

TEST_P(ProgressSharingTest, ACompletionWhileAnotherProgramHoldsTheFileIsKeptAndWrittenOnceItLetsGo) {
  auto db = start();
  // Stage "2" is column Level12, place 1 of the row. It is written before the hold, so the test
  // can tell stored progress from the kept completion of stage "1", which is Level11, place 0.
  db->markCompleted("2");
  ASSERT_TRUE(db->isCompleted("2"));
  {
    OtherProgram other(working(), GetParam().sql);
    db->markCompleted("1");
    game::ProgressRow row = db->readRow();
    ASSERT_EQ(row.size(), 30u) << "a menu shown meanwhile sees the progress";
    EXPECT_TRUE(row[0].completed()) << "the stage just completed shows as done";
    EXPECT_TRUE(row[1].completed()) << "earlier progress shows as before";
    EXPECT_FALSE(row[2].completed());
    EXPECT_TRUE(db->isCompleted("1")) << "the next stage opens";
  }
  // The hold has ended but the store has not been called since, so the column still has its "0".
  // Letting go does not trigger the write; the next call on the store does.
  EXPECT_EQ(column("Level11"), "0") << "nothing wrote it while the file was held";
  // Called for its side effect: reading the row first tries the kept completions again, which
  // brings Level11 into the file.
  db->readRow();  // the next menu showing
  EXPECT_EQ(column("Level11"), "1");
  EXPECT_EQ(column("Level12"), "1");
  EXPECT_TRUE(anyLineStartsWith("PROGRESS DATABASE: Level11 written"));
}

TEST_P(ProgressSharingTest, AKeptCompletionIsWrittenAtTheNextCompletionOrAtTheEnd) {
  auto db = start();
  {
    OtherProgram other(working(), GetParam().sql);
    db->markCompleted("1");
  }
  // Stage "21" has its own column, Level21, so a "1" in Level11 afterwards can come only from the
  // completion kept during the hold.
  db->markCompleted("21");
  EXPECT_EQ(column("Level11"), "1") << "written with the next completion";
  {
    OtherProgram other(working(), GetParam().sql);
    db->markCompleted("22");
  }
  // No menu and no later completion follows stage "22", so this call is the one remaining chance
  // for Level22 to reach the file.
  db->writeKeptBeforeExit();
  EXPECT_EQ(column("Level22"), "1") << "written as the game ends";
  EXPECT_EQ(column("Level21"), "1");
}

TEST_P(ProgressSharingTest, AStartWhileAnotherProgramHoldsTheFileLeavesItWhole) {
  // The store is a temporary that goes at the end of this statement, so the bytes read next are
  // those of a file this test no longer has open.
  start()->markCompleted("3");
  std::string before = readBytes(working());
  OtherProgram other(working(), GetParam().sql);
  auto db = start();
  EXPECT_EQ(readBytes(working()), before) << "a locked file is no damaged file";
  // A working copy judged damaged is set aside under a name containing "damaged". A lock must not
  // lead there, or a child would lose progress because a backup program was running.
  for (const auto& e : fs::directory_iterator(documents.str()))
    EXPECT_EQ(e.path().filename().string().find("damaged"), std::string::npos) << e.path();
  // Releases the hold while the store lives on, to show that a store opened against a locked file
  // reads and writes it later without a new start.
  other.letGo();
  EXPECT_TRUE(db->isCompleted("3"));
  db->markCompleted("4");
  EXPECT_EQ(column("Level14"), "1");
}

// Each test runs once per hold, and the lambda ends its name in "reader" or "writer". GoogleTest
// needs these names unique and made of letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(Holds, ProgressSharingTest, ::testing::ValuesIn(kHolds),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(ProgressWithNoFolder, CompletionsLastTheRunAndNothingIsWrittenAnywhere) {
  TempDir dir;
  const fs::path resources = fs::path(dir.str()) / "resources", here = fs::path(dir.str()) / "here";
  // The template is there and readable, so the missing progress folder is the one reason nothing
  // can be copied.
  writeProgressDatabase((resources / "data" / "PobbletonDb.sqlite").string());
  fs::create_directories(here);
  fs::path was = fs::current_path();
  // A file path built from an empty folder name would be relative and land here. The current
  // directory belongs to the whole process, so it is put back below; the checks in between are
  // EXPECTs, which do not return early and skip that.
  fs::current_path(here);
  {
    pf::headless::Rig rig(resources.string(), "");
    auto db = ProgressStore::prepareAndOpen(rig.p());
    // With no database the row is empty, not 30 unfinished stages, yet isCompleted() below still
    // answers from what this run has kept.
    EXPECT_TRUE(db->readRow().empty());
    db->markCompleted("1");
    EXPECT_TRUE(db->isCompleted("1"));
    EXPECT_FALSE(db->isCompleted("2"));
    db->writeKeptBeforeExit();
  }
  fs::current_path(was);
  EXPECT_TRUE(fs::is_empty(here)) << "nothing lands in the current directory";
}

// Two copies of the game started at the same instant on a fresh folder: the
// second waits for the first and finds its marker, and both keep what they write.
TEST(TwoCopiesPreparing, TheSameFreshFolderAtOnceBothKeepTheirCompletions) {
  TempDir dir;
  const fs::path resources = fs::path(dir.str()) / "resources";
  writeProgressDatabase((resources / "data" / "PobbletonDb.sqlite").string());
  // The outcome depends on how the two threads interleave, so one pass proves little. Each round
  // has its own documents folder, since the first start leaves a marker and a copy behind.
  for (int round = 0; round < 60; ++round) {
    SCOPED_TRACE("round " + std::to_string(round));
    const fs::path documents = fs::path(dir.str()) / ("documents" + std::to_string(round));
    fs::create_directories(documents);
    pf::headless::Rig first(resources.string(), documents.string()), second(resources.string(), documents.string());
    std::unique_ptr<ProgressStore> a, b;
    // Holds both threads until the second arrives, so the two starts overlap. Without it one could
    // finish before the other thread was even running.
    std::barrier together(2);
    std::thread other([&] {
      together.arrive_and_wait();
      b = ProgressStore::prepareAndOpen(second.p());
    });
    together.arrive_and_wait();
    a = ProgressStore::prepareAndOpen(first.p());
    // The join must come before `b` is used here: it makes the other thread's assignment complete
    // and visible.
    other.join();
    a->markCompleted("1");
    b->markCompleted("21");
    std::string working = (documents / "PobbletonDb.sqlite").string();
    // The two digits joined as text. A store left holding a file that the other's copy had
    // replaced would write into the old one, and its digit would be 0, as in "01".
    EXPECT_EQ(querySql(working, "SELECT Level11 || Level21 FROM LevelCompleted WHERE rowid=1"), "11");
    // "der" is the line a start prints when it finds the marker. Each contains() adds 0 or 1: a
    // sum of 0 would mean that both copied the template, 2 that neither did.
    int markers = first.p().console.contains("der") + second.p().console.contains("der");
    EXPECT_EQ(markers, 1) << "exactly one of them copied the template";
    for (const auto& e : fs::directory_iterator(documents))
      EXPECT_EQ(e.path().filename().string().find(".tmp"), std::string::npos) << e.path();
    if (::testing::Test::HasFailure()) break;
  }
}

}  // namespace

namespace {

using namespace testing_support;
namespace fs = std::filesystem;

using ProgressReplacedTest = StoreStarts;

// Another program puts another file at the path while the game runs: a parent
// putting a backup back, another copy of the game repairing the folder.
TEST_F(ProgressReplacedTest, CompletionsGoToTheFileNowAtThePathAndNothingOfTheRunIsLost) {
  auto db = start();
  db->markCompleted("1");
  // Kept in the same folder so that the rename below stays within one file system and swaps the
  // file in a single step.
  const std::string backup = documents.file("backup.sqlite");
  writeProgressDatabase(backup);
  runSql(backup, "UPDATE LevelCompleted SET Level15='1'");
  // The open connection still refers to the old file, which now has no name. The store has to
  // notice that the path leads to another file, or its writes would vanish with the old one.
  fs::rename(backup, working());

  EXPECT_TRUE(db->isCompleted("5")) << "the menus read the file now at the path";
  db->markCompleted("3");
  // Level11 was written only to the old file and is carried over from the run, Level13 is the new
  // completion, and Level15 came with the backup and must survive both writes.
  EXPECT_EQ(querySql(working(), "SELECT Level11 || Level13 || Level15 FROM LevelCompleted"), "111");
  EXPECT_TRUE(anyLineStartsWith("PROGRESS DATABASE: " + working() + " was replaced"));

  // A completion kept while the old file was held is written to the new one.
  {
    // The lock is on the file now at the path. Once the rename puts another there, that one is
    // free even though `other` still holds the old file.
    OtherProgram other(working(), "BEGIN EXCLUSIVE;");
    db->markCompleted("4");
    writeProgressDatabase(backup);
    fs::rename(backup, working());
  }
  db->readRow();
  EXPECT_EQ(querySql(working(), "SELECT Level11 || Level13 || Level14 FROM LevelCompleted"), "111");
}

// The file moved away, and nothing at the path yet: the completion waits for a file there.
TEST_F(ProgressReplacedTest, ACompletionWhileNoFileIsAtThePathIsKeptForTheNextOne) {
  auto db = start();
  // Renaming does not disturb an open connection, so a store that did not check the path would
  // write Level12 into elsewhere.sqlite.
  fs::rename(working(), documents.file("elsewhere.sqlite"));
  db->markCompleted("2");
  EXPECT_TRUE(db->isCompleted("2"));
  EXPECT_TRUE(anyLineStartsWith("PROGRESS DATABASE: cannot update Level12, kept"));
  fs::copy_file(templatePath(), working());
  db->writeKeptBeforeExit();
  EXPECT_EQ(querySql(working(), "SELECT Level12 FROM LevelCompleted"), "1");
}

// Another process holds the preparation lock: a copy of the game stopped in its
// start, a stale lock on a network folder.
class PreparationLockedTest : public StoreStarts {
 protected:
  // A flock lock belongs to the open file description, so this descriptor shuts out a start made
  // in the same process just as another program would. EXPECT is used because an ASSERT returns,
  // which a constructor does not allow.
  PreparationLockedTest() {
    holder_ = ::open(documents.file("PobbletonDb.sqlite.lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
    EXPECT_EQ(::flock(holder_, LOCK_EX), 0);
  }
  // Closing the only descriptor of that description drops the lock.
  ~PreparationLockedTest() override { ::close(holder_); }

  // A start, and how long its preparation took: the wait for the lock, and the few
  // milliseconds the preparation itself takes.
  std::unique_ptr<game::ProgressStore> timedStart(std::chrono::milliseconds& took) {
    // Built before the clock starts, so only the preparation is timed.
    rig = std::make_unique<pf::headless::Rig>(resources.str(), documents.str());
    auto from = std::chrono::steady_clock::now();
    auto db = game::ProgressStore::prepareAndOpen(rig->p());
    took = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - from);
    return db;
  }

 private:
  int holder_ = -1;
};

TEST_F(PreparationLockedTest, AStartOnAFreshFolderGoesOnWithinASecondAndCopiesNothing) {
  std::chrono::milliseconds took{};
  auto db = timedStart(took);
  // The bound is twice the second in the test's name, which leaves room for a slow machine.
  EXPECT_LT(took.count(), 2000);
  EXPECT_TRUE(anyLineStartsWith("PROGRESS DATABASE: cannot lock "));
  EXPECT_FALSE(fs::exists(working())) << "copied without the lock";
  EXPECT_FALSE(fs::exists(marker())) << "marked without the lock";
  db->markCompleted("1");
  EXPECT_TRUE(db->isCompleted("1")) << "the running game keeps what the child did";
}

TEST_F(PreparationLockedTest, AStartOnAFolderWithProgressShowsItAndWritesCompletions) {
  // Marker and working copy are laid down by hand, because a start cannot prepare the folder while
  // the fixture holds the lock.
  writeBytes(marker(), "1.1");
  fs::copy_file(templatePath(), working());
  runSql(working(), "UPDATE LevelCompleted SET Level13='1'");
  std::chrono::milliseconds took{};
  auto db = timedStart(took);
  EXPECT_LT(took.count(), 2000);
  EXPECT_TRUE(db->isCompleted("3"));
  // Only preparing needs the lock: this completion goes into the file while another process still
  // has it.
  db->markCompleted("4");
  EXPECT_EQ(querySql(working(), "SELECT Level14 FROM LevelCompleted"), "1");
}

TEST_F(PreparationLockedTest, ADamagedCopyIsLeftAsItIsForTheCopyThatHoldsTheLock) {
  writeBytes(marker(), "1.1");
  writeBytes(working(), std::string(3000, 'x'));
  std::chrono::milliseconds took{};
  auto db = timedStart(took);
  EXPECT_LT(took.count(), 2000);
  // Repair means moving and replacing the file, so it is left to the holder of the lock; here the
  // completion below lasts in the run alone.
  EXPECT_EQ(readBytes(working()), std::string(3000, 'x'));
  db->markCompleted("1");
  EXPECT_TRUE(db->isCompleted("1"));
}

using LeftoversTest = StoreStarts;

TEST_F(LeftoversTest, TemporaryCopiesOfEndedProcessesAreRemovedThoseOfRunningOnesKept) {
  // Gives a process number known to have ended. The child leaves by _exit so that it runs no more
  // tests and no exit handlers, and the wait below reaps it, since an unreaped process still
  // counts as existing.
  pid_t ended = ::fork();
  if (ended == 0) ::_exit(0);
  ASSERT_GT(ended, 0);
  ::waitpid(ended, nullptr, 0);
  const std::string ofEnded = working() + ".tmp-" + std::to_string(ended);
  // The parent of this process is sure to be running for the whole test.
  const std::string ofRunning = working() + ".tmp-" + std::to_string(::getppid());
  writeBytes(ofEnded, "part of a template");
  writeBytes(ofRunning, "part of a template");
  start();
  EXPECT_FALSE(fs::exists(ofEnded));
  EXPECT_TRUE(fs::exists(ofRunning)) << "its process may still be copying";
  EXPECT_TRUE(anyLineStartsWith("PROGRESS DATABASE: removed " + ofEnded));
}

}  // namespace
