// Reads of the progress file that fail at start-up, once as a worn card or a
// network folder has them now and then, or for a while: no proof of damage.
#include <gtest/gtest.h>

#include <filesystem>

#include <sys/stat.h>

#include "tests/app/failing_reads.h"
#include "tests/app/store_starts.h"

namespace {

using namespace testing_support;
namespace fs = std::filesystem;
using Failure = FailingReads::Failure;

class ProgressReadsTest : public StoreStarts, public ::testing::WithParamInterface<Failure> {};

ino_t inodeOf(const std::string& path) {
  struct stat info {};
  return ::stat(path.c_str(), &info) == 0 ? info.st_ino : 0;
}

TEST_P(ProgressReadsTest, OneFailedReadAtAnyStepOfTheStartLeavesTheGoodFileWhereItIs) {
  FailingReads reads;
  start()->markCompleted("3");
  reads.arm(-1, GetParam());  // counts, fails none
  start()->readRow();  // the start and its first reading, the main menu's
  const int readsOfAStart = reads.reads();
  ASSERT_GT(readsOfAStart, 0);
  for (int nth = 1; nth <= readsOfAStart; ++nth) {
    SCOPED_TRACE("read " + std::to_string(nth) + " of " + std::to_string(readsOfAStart));
    const std::string good = readBytes(working());
    reads.arm(nth, GetParam());
    auto db = start();
    EXPECT_TRUE(db->isCompleted("3")) << "the progress does not show at the first reading, read again";
    EXPECT_TRUE(reads.fired());
    EXPECT_TRUE(readBytes(working()) == good) << "the good file was touched";
    EXPECT_TRUE(keptAside().empty()) << "the good file was taken for damaged";
    EXPECT_FALSE(anyLineStartsWith("PROGRESS DATABASE: the template")) << lines().back();
    db->markCompleted("4");
    EXPECT_EQ(querySql(working(), "SELECT Level13 || Level14 FROM LevelCompleted"), "11");
    runSql(working(), "UPDATE LevelCompleted SET Level14=0");
    if (HasFailure()) break;
  }
}

// Longer than the two looks at the file: a bad sector, a network or removable
// folder that errs for a while.
TEST_P(ProgressReadsTest, AFaultThatLastsLeavesTheGoodFileWhereItIsAndItsProgressIsWrittenOnceItEnds) {
  FailingReads reads;
  start()->markCompleted("3");
  const sqlite3_int64 page = std::stoll(querySql(working(), "PRAGMA page_size"));
  struct Case {
    const char* name;
    sqlite3_int64 past;
  } cases[] = {{"every read past the header, read as the file opens", 100}, {"every read past the first page", page}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string good = readBytes(working());
    const ino_t inode = inodeOf(working());
    reads.failEveryReadPast(c.past, GetParam());
    auto db = start();
    EXPECT_TRUE(anyLineStartsWith("PROGRESS DATABASE: cannot read " + working() + " now (")) << lines().back();
    EXPECT_FALSE(anyLineStartsWith("PROGRESS DATABASE: the template")) << lines().back();
    EXPECT_TRUE(readBytes(working()) == good) << "the good file was touched";
    EXPECT_EQ(inodeOf(working()), inode) << "the good file was replaced";
    EXPECT_TRUE(keptAside().empty()) << "the good file was taken for damaged";
    db->markCompleted("4");
    EXPECT_TRUE(db->isCompleted("4")) << "the next stage opens all the same";
    reads.arm(-1, GetParam());
    db->readRow();
    EXPECT_EQ(querySql(working(), "SELECT Level13 || Level14 FROM LevelCompleted"), "11");
    runSql(working(), "UPDATE LevelCompleted SET Level14=0");
    if (HasFailure()) break;
  }
}

std::string failureName(const ::testing::TestParamInfo<Failure>& info) {
  const char* names[] = {"IoError", "ShortRead", "DeviceError", "Garbled"};
  return names[int(info.param)];
}

INSTANTIATE_TEST_SUITE_P(Failures, ProgressReadsTest,
                         ::testing::Values(Failure::IoError, Failure::ShortRead, Failure::DeviceError), failureName);

using ProgressOpensTest = StoreStarts;

TEST_F(ProgressOpensTest, AConnectionLeftReadOnlyByAFailedOpenIsOpenedAfreshForACompletion) {
  FailingReads opens;
  start();
  opens.openNextReadOnly();
  auto db = start();
  db->markCompleted("1");
  EXPECT_EQ(querySql(working(), "SELECT Level11 FROM LevelCompleted"), "1");
  EXPECT_FALSE(anyLineStartsWith("PROGRESS DATABASE: cannot update"));
  EXPECT_TRUE(db->isCompleted("1"));
  EXPECT_FALSE(anyLineStartsWith("PROGRESS DATABASE: Level11 written")) << "written twice, as if it had been kept";
}

// Another program puts a file back at the path just as a kept completion is
// written: the reopened file takes every completion of the run, those the walk
// over the kept ones had not reached before the reopen too.
TEST_F(ProgressOpensTest, AFileReplacedWhileKeptCompletionsAreWrittenTakesEveryCompletionOfTheRun) {
  FailingReads reads;
  auto db = start();
  db->markCompleted("1");
  {
    OtherProgram other(working(), "BEGIN EXCLUSIVE;");
    db->markCompleted("2");
  }
  ASSERT_TRUE(anyLineStartsWith("PROGRESS DATABASE: cannot update Level12, kept"));
  const std::string backup = documents.file("backup.sqlite");
  writeProgressDatabase(backup);
  reads.beforeEachRead([&] {
    if (fs::exists(backup)) fs::rename(backup, working());
  });
  db->markCompleted("3");
  reads.beforeEachRead(nullptr);
  EXPECT_TRUE(anyLineStartsWith("PROGRESS DATABASE: " + working() + " was replaced"));
  EXPECT_EQ(querySql(working(), "SELECT Level11 || Level12 || Level13 FROM LevelCompleted"), "111");
}

using ProgressVerdictTest = StoreStarts;

// Pages that cannot be read now are no proof, not even beside a malformed one; once
// they can be read, the malformed one is.
TEST_F(ProgressVerdictTest, APageThatCannotBeReadNowProvesNothing) {
  struct Case {
    const char* name;
    const char* note;
    bool tablePageMalformed;
    std::size_t pagesReadable;
  } cases[] = {{"an overflow page of a long note", "zeroblob(6000)", false, 3},
               {"the note's page beside a malformed one", "1", true, 2}};
  FailingReads reads;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    emptyDocuments();
    start();
    runSql(working(), std::string("CREATE TABLE Notes (n); INSERT INTO Notes VALUES (") + c.note + ");");
    const std::size_t page = std::stoul(querySql(working(), "PRAGMA page_size"));
    std::string bytes = readBytes(working());
    if (c.tablePageMalformed) {
      bytes[page + 8] = 0;  // the table's page, the second, with its first cell said to start at byte 1
      bytes[page + 9] = 1;
      writeBytes(working(), bytes);
    }
    reads.failEveryReadPast(sqlite3_int64(c.pagesReadable * page), Failure::DeviceError);
    start();
    reads.arm(-1, Failure::DeviceError);
    EXPECT_TRUE(anyLineStartsWith("PROGRESS DATABASE: cannot read " + working() + " now (")) << lines().back();
    EXPECT_TRUE(readBytes(working()) == bytes);
    start();
    EXPECT_EQ(anyLineStartsWith("PROGRESS DATABASE: " + working() + " was damaged ("), c.tablePageMalformed);
  }
}

// What the working copy's reads do says nothing of the template: only its own bytes do.
TEST_F(ProgressVerdictTest, TheTemplateIsNotBlamedForGarbledReadsOfItsCopy) {
  struct Case {
    const char* name;
    bool damagedBefore;  // else the working copy is the template's copy already
  } cases[] = {{"a damaged copy replaced by the template", true}, {"the template's own copy", false}};
  FailingReads reads;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    emptyDocuments();
    start();
    if (c.damagedBefore) writeBytes(working(), std::string(3000, 'x'));
    reads.failEveryReadPast(0, Failure::Garbled);
    start();
    reads.arm(-1, Failure::Garbled);
    EXPECT_FALSE(anyLineStartsWith("PROGRESS DATABASE: the template")) << lines().back();
    EXPECT_EQ(readBytes(working()), readBytes(templatePath()));
    if (c.damagedBefore)
      EXPECT_EQ(readBytes(documents.file("PobbletonDb.damaged-1.sqlite")), std::string(3000, 'x'));
    else
      EXPECT_TRUE(anyLineStartsWith("PROGRESS DATABASE: cannot read " + working() + " now (")) << lines().back();
  }
}

}  // namespace
