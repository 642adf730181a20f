#include <gtest/gtest.h>

#include <filesystem>

#include "app/progress_store.h"
#include "platform/headless/headless.h"
#include "tests/app/progress_files.h"
#include "tests/platform/test_dirs.h"

namespace {

using game::ProgressStore;
using namespace testing_support;
namespace fs = std::filesystem;

const char* kPresent = "DATABASE PRESENT: COPY IS NOT NECESSARY";
const char* kCopying = "DATABASE NOT PRESENT: WAIT: COPYING";
const char* kCopyDone = "DATABASE COPY DONE.";

class ProgressStoreTest : public ::testing::Test {
 protected:
  ProgressStoreTest() { writeProgressDatabase(templatePath()); }

  std::string templatePath() const { return resources.file("data/PobbletonDb.sqlite"); }
  std::string working() const { return documents.file("PobbletonDb.sqlite"); }
  std::string marker() const { return documents.file("AppVersion"); }

  // One start of the app: a fresh platform on the same directories.
  std::unique_ptr<ProgressStore> start() {
    rig = std::make_unique<pf::headless::Rig>(resources.str(), documents.str());
    return ProgressStore::prepareAndOpen(rig->p());
  }
  const std::vector<std::string>& lines() const { return rig->p().console.lines(); }
  bool anyLineStartsWith(const std::string& prefix) const {
    for (const auto& l : lines())
      if (l.rfind(prefix, 0) == 0) return true;
    return false;
  }

  TempDir resources, documents;
  std::unique_ptr<pf::headless::Rig> rig;
};

TEST_F(ProgressStoreTest, FirstStartCopiesTheTemplateAndWritesTheMarker) {
  auto db = start();
  EXPECT_EQ(lines(), std::vector<std::string>{kPresent});
  EXPECT_EQ(readBytes(marker()), "1.1");
  EXPECT_EQ(readBytes(working()), readBytes(templatePath()));
  EXPECT_FALSE(fs::exists(working() + ".tmp"));
  game::ProgressRow row = db->readRow();
  ASSERT_EQ(row.size(), 30u);
  for (const auto& v : row) EXPECT_FALSE(v.completed());
}

TEST_F(ProgressStoreTest, LaterStartKeepsProgress) {
  start()->markCompleted("3");
  auto db = start();
  EXPECT_EQ(lines(), (std::vector<std::string>{"der", kPresent}));
  EXPECT_TRUE(db->isCompleted("3"));
  EXPECT_FALSE(db->isCompleted("4"));
}

TEST_F(ProgressStoreTest, MissingMarkerResetsProgress) {
  start()->markCompleted("3");
  fs::remove(marker());
  auto db = start();
  EXPECT_FALSE(db->isCompleted("3"));
  EXPECT_EQ(readBytes(marker()), "1.1");
}

TEST_F(ProgressStoreTest, MissingWorkingCopyIsCopiedAgain) {
  start()->markCompleted("3");
  fs::remove(working());
  auto db = start();
  EXPECT_EQ(lines(), (std::vector<std::string>{"der", kCopying, kCopyDone}));
  EXPECT_FALSE(db->isCompleted("3"));
  EXPECT_EQ(db->readRow().size(), 30u);
}

TEST_F(ProgressStoreTest, AnEmptyMarkerCountsAsPresent) {
  start()->markCompleted("3");
  writeBytes(marker(), "");
  EXPECT_TRUE(start()->isCompleted("3"));
  EXPECT_EQ(lines().front(), "der");
}

TEST_F(ProgressStoreTest, UnreadableTemplateNeverTouchesTheWorkingCopy) {
  start()->markCompleted("3");
  std::string before = readBytes(working());
  fs::remove(marker());
  fs::remove(templatePath());
  auto db = start();
  EXPECT_EQ(readBytes(working()), before);
  EXPECT_FALSE(fs::exists(marker())) << "a failed copy is tried again at the next start";
  EXPECT_TRUE(anyLineStartsWith("DATABASE COPY FAILED"));
  EXPECT_TRUE(db->isCompleted("3"));
}

TEST_F(ProgressStoreTest, UnreadableTemplateAndNoWorkingCopyLeavesAStoreThatReadsNothing) {
  fs::remove(templatePath());
  auto db = start();
  EXPECT_FALSE(fs::exists(working())) << "no empty database may stand in for the copy";
  EXPECT_TRUE(db->readRow().empty());
  db->markCompleted("1");
  EXPECT_FALSE(db->isCompleted("1"));
  EXPECT_FALSE(lines().empty());
}

TEST_F(ProgressStoreTest, AFailedCopyLeavesTheWorkingCopyWhole) {
  start()->markCompleted("3");
  std::string before = readBytes(working());
  fs::remove(marker());
  fs::create_directory(working() + ".tmp");  // the temporary file cannot be written
  auto db = start();
  EXPECT_EQ(readBytes(working()), before);
  EXPECT_TRUE(db->isCompleted("3"));
}

TEST_F(ProgressStoreTest, ForeignOrBrokenWorkingCopiesReadAsNotCompleted) {
  struct Case {
    const char* name;
    std::function<void(const std::string&)> make;
    bool rowRead;  // a row of thirty values comes back
  } cases[] = {
      {"garbage", [](const std::string& p) { writeBytes(p, std::string(3000, 'x')); }, false},
      {"empty file", [](const std::string& p) { writeBytes(p, ""); }, false},
      {"truncated", [this](const std::string& p) { writeBytes(p, readBytes(templatePath()).substr(0, 1500)); }, false},
      {"foreign", [](const std::string& p) { runSql(p, "CREATE TABLE Scores (a, b); INSERT INTO Scores VALUES (1, 1);"); }, false},
      {"no row", [](const std::string& p) { runSql(p, "CREATE TABLE LevelCompleted (Level11, Level12);"); }, false},
      {"few columns", [](const std::string& p) { runSql(p, "CREATE TABLE LevelCompleted (Level12); INSERT INTO LevelCompleted VALUES ('1');"); }, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    writeBytes(marker(), "1.1");
    fs::remove(working());
    c.make(working());
    auto db = start();
    game::ProgressRow row = db->readRow();
    EXPECT_EQ(row.size(), c.rowRead ? 30u : 0u);
    EXPECT_FALSE(db->isCompleted("1"));
    db->markCompleted("1");  // must not crash; the result is not looked at
    EXPECT_FALSE(db->isCompleted("5"));
    if (c.rowRead) {
      EXPECT_TRUE(row[1].completed());
      EXPECT_EQ(row[0].type, game::ProgressValue::Type::Missing);
      EXPECT_EQ(row[0].numeric(), 0);
    }
  }
}

TEST_F(ProgressStoreTest, ValueRule) {
  struct Case {
    const char* sql;
    bool completed;
    double numeric;
  } cases[] = {
      {"'1'", true, 1},   {"1", true, 1},      {"1.0", true, 1},    {"'0'", false, 0},   {"0", false, 0},
      {"''", false, 0},   {"'abc'", false, 0}, {"NULL", false, 0},  {"X'31'", false, 0}, {"'1 '", false, 1},
      {"'1x'", false, 0}, {"2", false, 2},     {"'01'", false, 1},
  };
  auto db = start();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.sql);
    runSql(working(), std::string("UPDATE LevelCompleted SET Level24=") + c.sql + " WHERE rowid=1;");
    game::ProgressValue v = db->readRow().at(13);
    EXPECT_EQ(v.completed(), c.completed);
    EXPECT_EQ(v.numeric(), c.numeric);
    EXPECT_EQ(db->isCompleted("24"), c.completed);
  }
}

TEST_F(ProgressStoreTest, CompletionWritesTheTextOneIntoItsOwnColumnOnly) {
  auto db = start();
  db->markCompleted("10");
  db->markCompleted("10");
  EXPECT_EQ(querySql(working(), "SELECT typeof(Level20) || ':' || Level20 FROM LevelCompleted"), "text:1");
  game::ProgressRow row = db->readRow();
  for (std::size_t k = 0; k < row.size(); ++k) EXPECT_EQ(row[k].completed(), k == 9) << k;
  for (const char* notACode : {"", "20", "11", "0", "01", "41", "1; DROP TABLE LevelCompleted"}) db->markCompleted(notACode);
  EXPECT_EQ(db->readRow().size(), 30u);
}

TEST(ShippedTemplate, StartsWithNothingCompletedAndTakesCompletions) {
  TempDir documents;
  pf::headless::Rig rig(POBBLETON_RESOURCE_DIR, documents.str());
  auto db = ProgressStore::prepareAndOpen(rig.p());
  game::ProgressRow row = db->readRow();
  ASSERT_EQ(row.size(), 30u);
  for (const auto& v : row) EXPECT_EQ(v.numeric(), 0);
  db->markCompleted("40");
  EXPECT_TRUE(db->isCompleted("40"));
}

TEST(ProgressColumns, ForLevelCodes) {
  struct Case {
    const char* code;
    std::optional<std::string> column;
  } cases[] = {{"1", "Level11"},  {"9", "Level19"},    {"10", "Level20"},  {"21", "Level21"},
               {"30", "Level30"}, {"31", "Level31"},   {"40", "Level40"},  {"", std::nullopt},
               {"20", std::nullopt}, {"11", std::nullopt}, {"01", std::nullopt}, {"41", std::nullopt}};
  for (const Case& c : cases) EXPECT_EQ(ProgressStore::columnForLevel(c.code), c.column) << c.code;
  EXPECT_EQ(ProgressStore::columns().size(), 30u);
}

}  // namespace
