// Reads of the progress file that fail once at start-up, as a worn card or a
// network folder has them now and then: no proof of damage.
#include <gtest/gtest.h>

#include <filesystem>

#include "tests/app/failing_reads.h"
#include "tests/app/store_starts.h"

namespace {

using namespace testing_support;
namespace fs = std::filesystem;
using Failure = FailingReads::Failure;

class ProgressReadsTest : public StoreStarts, public ::testing::WithParamInterface<Failure> {
 protected:
  bool anythingAside() const {
    for (const auto& e : fs::directory_iterator(documents.str()))
      if (e.path().filename().string().find("damaged") != std::string::npos) return true;
    return false;
  }
};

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
    EXPECT_FALSE(anythingAside()) << "the good file was taken for damaged";
    EXPECT_FALSE(anyLineStartsWith("PROGRESS DATABASE: the template")) << lines().back();
    db->markCompleted("4");
    EXPECT_EQ(querySql(working(), "SELECT Level13 || Level14 FROM LevelCompleted"), "11");
    runSql(working(), "UPDATE LevelCompleted SET Level14=0");
    if (HasFailure()) break;
  }
}

INSTANTIATE_TEST_SUITE_P(Failures, ProgressReadsTest, ::testing::Values(Failure::IoError, Failure::ShortRead),
                         [](const auto& info) { return info.param == Failure::IoError ? "IoError" : "ShortRead"; });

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

}  // namespace
