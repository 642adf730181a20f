/*
 * Checks how a start prepares the progress database in the player's folder, and what the opened
 * store then reads and writes. The tests lay out template, marker and working copy first, call
 * start(), then compare file bytes, console lines and stage values. The marker decides the path:
 * without it the template is copied over whatever is there; with it a good working copy stays, and
 * a damaged one is set aside and replaced. A completion that cannot reach the file still counts in
 * the running store. The read-only cases run in a child process, which reports through its exit
 * status.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <set>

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

// Whole console lines, compared exactly and in order by the tests below.
const char* kPresent = "DATABASE PRESENT: COPY IS NOT NECESSARY";
const char* kCopying = "DATABASE NOT PRESENT: WAIT: COPYING";
const char* kCopyDone = "DATABASE COPY DONE.";

using ProgressStoreTest = StoreStarts;

TEST_F(ProgressStoreTest, FirstStartCopiesTheTemplateAndWritesTheMarker) {
  auto db = start();
  // A first start prints neither "der" nor the copying lines: the copy made for want of a marker
  // goes unannounced, and the working copy is then found present.
  EXPECT_EQ(lines(), std::vector<std::string>{kPresent});
  EXPECT_EQ(readBytes(marker()), "1.1");
  EXPECT_EQ(readBytes(working()), readBytes(templatePath()));
  // The copy is written under a temporary name first, and that name must be gone once the start is
  // over.
  EXPECT_FALSE(fs::exists(pf::Files::temporaryPathFor(working())));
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

// The marker alone decides whether the folder counts as prepared. Without it the template replaces
// even a good working copy, so stage "3" is lost.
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
  // The marker is found, hence "der", but the file is not, so this is the path that announces its
  // copy.
  EXPECT_EQ(lines(), (std::vector<std::string>{"der", kCopying, kCopyDone}));
  EXPECT_FALSE(db->isCompleted("3"));
  EXPECT_EQ(db->readRow().size(), 30u);
}

// Only the marker's existence counts, not its text: an empty one must not cost the child the
// progress.
TEST_F(ProgressStoreTest, AnEmptyMarkerCountsAsPresent) {
  start()->markCompleted("3");
  writeBytes(marker(), "");
  EXPECT_TRUE(start()->isCompleted("3"));
  EXPECT_EQ(lines().front(), "der");
}

TEST_F(ProgressStoreTest, UnreadableTemplateNeverTouchesTheWorkingCopy) {
  start()->markCompleted("3");
  std::string before = readBytes(working());
  // Removing the marker makes the start want a copy, and removing the template makes that copy
  // fail. The old progress must outlive the failed attempt.
  fs::remove(marker());
  fs::remove(templatePath());
  auto db = start();
  EXPECT_EQ(readBytes(working()), before);
  // Were the marker written after a failed copy, the next start would take the folder as prepared
  // and not try again.
  EXPECT_FALSE(fs::exists(marker())) << "a failed copy is tried again at the next start";
  EXPECT_TRUE(anyLineStartsWith("DATABASE COPY FAILED"));
  EXPECT_TRUE(db->isCompleted("3"));
}

TEST_F(ProgressStoreTest, UnreadableTemplateAndNoWorkingCopyKeepsCompletionsInTheRunOnly) {
  fs::remove(templatePath());
  auto db = start();
  // SQLite by default creates an empty file when it opens a path with none, and a later start
  // would find that in place of a real copy.
  EXPECT_FALSE(fs::exists(working())) << "no empty database may stand in for the copy";
  EXPECT_TRUE(db->readRow().empty());
  db->markCompleted("1");
  EXPECT_TRUE(db->isCompleted("1")) << "the running game still knows what the child did";
  EXPECT_FALSE(db->isCompleted("2"));
  // Checked again after the completion, since a write could also create the file.
  EXPECT_FALSE(fs::exists(working()));
  EXPECT_FALSE(lines().empty());
}

TEST_F(ProgressStoreTest, AFailedCopyLeavesTheWorkingCopyWhole) {
  start()->markCompleted("3");
  std::string before = readBytes(working());
  fs::remove(marker());
  // A directory at the temporary path makes opening it for writing fail even for root, whom file
  // permissions would not stop.
  fs::create_directory(pf::Files::temporaryPathFor(working()));  // the temporary file cannot be written
  auto db = start();
  EXPECT_EQ(readBytes(working()), before);
  EXPECT_TRUE(db->isCompleted("3"));
}

// The line that says where a damaged working copy went, and that path.
std::string keptAsideIn(const std::vector<std::string>& lines) {
  // The path runs from after "; kept as ", which is 10 characters long, to the next comma:
  // "PROGRESS DATABASE: ...; kept as /d/a, ..." gives "/d/a". A folder name with a comma in it
  // would be cut short.
  for (const auto& l : lines)
    if (auto at = l.find("; kept as "); l.rfind("PROGRESS DATABASE: ", 0) == 0 && at != std::string::npos)
      return l.substr(at + 10, l.find(',', at) - at - 10);
  // Empty means that no line reported a copy set aside, which several tests check for.
  return {};
}

TEST_F(ProgressStoreTest, DamagedWorkingCopyIsKeptAsideAndReplacedByTheTemplate) {
  // Each case writes one kind of bad working copy at the path it is given. Some are not SQLite
  // files at all; others open normally and show their fault only when the table is checked.
  struct Case {
    const char* name;
    std::function<void(const std::string&)> make;
  } cases[] = {
      {"garbage", [](const std::string& p) { writeBytes(p, std::string(3000, 'x')); }},
      {"empty file", [](const std::string& p) { writeBytes(p, ""); }},
      {"cut short", [this](const std::string& p) { writeBytes(p, readBytes(templatePath()).substr(0, 1500)); }},
      {"a cell out of its page", [this](const std::string& p) {
         // The table's page, the second, with its first cell said to start at byte 1.
         std::string bytes = readBytes(templatePath());
         // Bytes 16 and 17 of a SQLite file are the page size, high byte first: 0x10 0x00 gives 16
         // * 256 = 4096. The casts keep a byte above 127 from turning negative where char is
         // signed.
         const std::size_t page = std::size_t(std::uint8_t(bytes[16])) << 8 | std::uint8_t(bytes[17]);
         // The second page starts `page` bytes into the file. Its header takes 8 bytes, then come
         // the two-byte cell offsets, so 0 and 1 here place the first cell at byte 1, inside the
         // header. The file's own header stays valid.
         bytes[page + 8] = 0;
         bytes[page + 9] = 1;
         writeBytes(p, bytes);
       }},
      {"foreign", [](const std::string& p) { runSql(p, "CREATE TABLE Scores (a, b); INSERT INTO Scores VALUES (1, 1);"); }},
      {"no row", [](const std::string& p) { runSql(p, "CREATE TABLE LevelCompleted (Level11, Level12);"); }},
  };
  // Gathers the set-aside paths of all cases in this one folder, so a name used twice fails the
  // insert below.
  std::set<std::string> asides;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Without a marker the start would simply copy the template over the file, and the damage
    // would not come to light.
    writeBytes(marker(), "1.1");
    // The cases that run SQL would otherwise add their tables to the good copy left by the case
    // before.
    fs::remove(working());
    c.make(working());
    std::string damaged = readBytes(working());
    auto db = start();
    std::string aside = keptAsideIn(lines());
    ASSERT_FALSE(aside.empty()) << "no line says where the damaged copy went";
    EXPECT_EQ(fs::path(aside).parent_path(), fs::path(documents.str()));
    EXPECT_EQ(readBytes(aside), damaged) << "the damaged copy is kept as it was";
    EXPECT_TRUE(asides.insert(aside).second) << "an earlier damaged copy was overwritten";
    EXPECT_EQ(readBytes(working()), readBytes(templatePath()));
    game::ProgressRow row = db->readRow();
    ASSERT_EQ(row.size(), 30u);
    for (const auto& v : row) EXPECT_EQ(v.numeric(), 0);
    db->markCompleted("1");
    // Lets go of the file before the second start, which must find the repaired copy good and the
    // completion in it.
    db.reset();
    auto again = start();
    EXPECT_TRUE(keptAsideIn(lines()).empty()) << "the repaired copy is good";
    EXPECT_TRUE(again->isCompleted("1")) << "progress is saved again";
  }
}

TEST_F(ProgressStoreTest, GoodButUnusualWorkingCopyIsNeverTouched) {
  // Fewer columns than the game knows, declared types, an extra table: still the progress database.
  writeBytes(marker(), "1.1");
  // One column out of 30, declared TEXT, with a foreign table beside it. Replacing such a file
  // would throw away real progress.
  runSql(working(), "CREATE TABLE LevelCompleted (Level12 TEXT); INSERT INTO LevelCompleted VALUES ('1');"
                    "CREATE TABLE Notes (n);");
  std::string before = readBytes(working());
  auto db = start();
  EXPECT_EQ(readBytes(working()), before);
  EXPECT_TRUE(keptAsideIn(lines()).empty());
  game::ProgressRow row = db->readRow();
  // The row keeps its 30 places whatever the table holds, so a place always means the same stage:
  // Level12 is place 1, and a column that is absent reads as Missing with the number 0.
  ASSERT_EQ(row.size(), 30u);
  EXPECT_TRUE(row[1].completed());
  EXPECT_EQ(row[0].type, game::ProgressValue::Type::Missing);
  EXPECT_EQ(row[0].numeric(), 0);
}

TEST_F(ProgressStoreTest, ADamagedTemplateIsSaidAndNotCopiedAsideAgainAndAgain) {
  writeBytes(templatePath(), std::string(3000, 'x'));
  // The first start copies the bad template. The second finds that copy as its working copy and
  // must see that it holds no progress, or every start would add another set-aside file.
  for (int run = 0; run < 2; ++run) {
    SCOPED_TRACE(run == 0 ? "first start" : "next start");
    auto db = start();
    EXPECT_TRUE(anyLineStartsWith("PROGRESS DATABASE: the template ")) << "nothing says the template is bad";
    EXPECT_TRUE(keptAsideIn(lines()).empty()) << "a copy of the bad template is not worth keeping";
    db->markCompleted("1");
    EXPECT_TRUE(db->isCompleted("1")) << "the running game still knows what the child did";
  }
  for (const auto& e : fs::directory_iterator(documents.str()))
    EXPECT_EQ(e.path().filename().string().find("damaged"), std::string::npos) << e.path() << " piled up";
}

TEST_F(ProgressStoreTest, ADamagedTemplateCopiedOverADamagedWorkingCopyIsSaid) {
  writeBytes(templatePath(), std::string(3000, 'x'));
  writeBytes(marker(), "1.1");
  // Differs from the template in both letter and length, so it cannot be mistaken for a copy of it
  // and has to be set aside.
  writeBytes(working(), std::string(4096, 'y'));
  auto db = start();
  EXPECT_FALSE(keptAsideIn(lines()).empty()) << "the damaged working copy may hold what a child did";
  EXPECT_TRUE(anyLineStartsWith("PROGRESS DATABASE: the template ")) << "nothing says the template is bad";
}

TEST_F(ProgressStoreTest, ValueRule) {
  // A value as an SQL literal, then what the store makes of it. Completed means the number 1 or
  // exactly the text '1'. The numeric reading is looser with text, so '1 ' and '01' give 1 without
  // counting as completed, while '1x' and a blob give 0.
  struct Case {
    const char* sql;
    bool completed;
    double numeric;
  } cases[] = {
      {"'1'", true, 1},   {"1", true, 1},      {"1.0", true, 1},    {"'0'", false, 0},   {"0", false, 0},
      {"''", false, 0},   {"'abc'", false, 0}, {"NULL", false, 0},  {"X'31'", false, 0}, {"'1 '", false, 1},
      {"'1x'", false, 0}, {"2", false, 2},     {"'01'", false, 1},
      {"CAST(X'3100616263' AS TEXT)", false, 0}, {"CAST(X'2031200000' AS TEXT)", false, 0},
  };
  auto db = start();
  // The last two cases are texts with zero bytes in them. Reading them as C strings would stop at
  // the first zero and could take the rest for a 1.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.sql);
    runSql(working(), std::string("UPDATE LevelCompleted SET Level24=") + c.sql + " WHERE rowid=1;");
    // Places follow the columns from Level11, so Level24 is place 24 - 11 = 13.
    game::ProgressValue v = db->readRow().at(13);
    EXPECT_EQ(v.completed(), c.completed);
    EXPECT_EQ(v.numeric(), c.numeric);
    EXPECT_EQ(db->isCompleted("24"), c.completed);
  }
}

TEST_F(ProgressStoreTest, CompletionWritesTheTextOneIntoItsOwnColumnOnly) {
  auto db = start();
  db->markCompleted("10");
  // Completing a stage twice must leave the same single "1".
  db->markCompleted("10");
  EXPECT_EQ(querySql(working(), "SELECT typeof(Level20) || ':' || Level20 FROM LevelCompleted"), "text:1");
  game::ProgressRow row = db->readRow();
  // Stage "10" is column Level20, place 9; the other 29 places must stay as they were.
  for (std::size_t k = 0; k < row.size(); ++k) EXPECT_EQ(row[k].completed(), k == 9) << k;
  // None of these is a stage code, so each is ignored. "20" and "11" look like column numbers but
  // are not codes, and the last would drop the table if codes were pasted into SQL unchecked.
  for (const char* notACode : {"", "20", "11", "0", "01", "41", "1; DROP TABLE LevelCompleted"}) db->markCompleted(notACode);
  EXPECT_EQ(db->readRow().size(), 30u);
}

// Runs against the game's real resource folder, where the other tests make their own template, and
// so checks the shipped file itself. Stage "40" is the last column.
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

// Codes "1" to "10" lie ten below their column, so "1" is Level11 and "10" is Level20, while "21"
// to "40" carry the column's own number. "11" and "20" are therefore refused, as is a leading
// zero, and 10 + 20 codes make the 30 columns.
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

namespace {

using namespace testing_support;
namespace fs = std::filesystem;

// The folder is there with its progress, but this user cannot write it (a folder
// made read-only, a read-only mount). Run as another user when the tests run as
// root, whom no permission stops.
class ReadOnlyFolderTest : public StoreStarts {
 protected:
  // The child's exit status when it cannot change user. It must differ from any sum of the checks'
  // bits, which go up to 8, and fit in the 8 bits of an exit status.
  static constexpr int kNoOtherUser = 64;

  // Without write permission on the folder nothing in it can be created, renamed or removed, which
  // also rules out the journal SQLite makes beside the database.
  void makeFolderReadOnly() {
    fs::permissions(documents.str(), fs::perms::owner_read | fs::perms::owner_exec | fs::perms::group_read |
                                         fs::perms::group_exec | fs::perms::others_read | fs::perms::others_exec);
  }
  // What `check` returns (its failures as bits), run in a child process as
  // another user; -1 when the child did not end by itself.
  int asAnotherUser(const std::function<int()>& check) {
    // The child works on a copy of the fixture's memory, so nothing it changes there comes back;
    // only files and the exit status do.
    pid_t child = ::fork();
    if (child == 0) {
      // The group goes first, because once the user has changed the process may no longer change
      // its group. A run that is not root keeps its user, since permissions already bind it.
      if (::geteuid() == 0 && (::setgid(65534) != 0 || ::setuid(65534) != 0)) ::_exit(kNoOtherUser);
      ::_exit(check());
    }
    int status = -1;
    if (child > 0) ::waitpid(child, &status, 0);
    // Done in the parent once the child has ended, so the folder can be cleaned up afterwards.
    fs::permissions(documents.str(), fs::perms::owner_all, fs::perm_options::add);
    return child > 0 && WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }
};

TEST_F(ReadOnlyFolderTest, ItsProgressShowsAndACompletionIsKeptWithItsLine) {
  start()->markCompleted("3");
  makeFolderReadOnly();
  // A read-only folder does not stop writes to a file already in it, so the file loses its write
  // permission too.
  fs::permissions(working(), fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
  // A failed EXPECT in the child would not reach the parent's results, so each check sets a bit: a
  // missing line and a lost completion, for example, give 4 + 2 = 6.
  const int failed = asAnotherUser([&] {
    auto db = start();
    int failed = 0;
    if (!db->isCompleted("3")) failed |= 1;
    // More than one: each later completion tries the kept ones again.
    for (const char* level : {"4", "5", "6"}) {
      db->markCompleted(level);
      if (!db->isCompleted(level)) failed |= 2;
    }
    if (!anyLineStartsWith("PROGRESS DATABASE: cannot update Level14, kept")) failed |= 4;
    // Nothing can be written even now, so each kept completion has to be reported as lost; the
    // first and the last of the three are looked for.
    db->writeKeptBeforeExit();
    if (!anyLineStartsWith("PROGRESS DATABASE: Level14 lost at the end of the game") ||
        !anyLineStartsWith("PROGRESS DATABASE: Level16 lost at the end of the game"))
      failed |= 8;
    return failed;
  });
  ASSERT_NE(failed, -1) << "the game did not end by itself";
  ASSERT_NE(failed, kNoOtherUser) << "cannot run as another user";
  EXPECT_FALSE(failed & 1) << "the progress in the folder does not show";
  EXPECT_FALSE(failed & 2) << "the completion is not kept";
  EXPECT_FALSE(failed & 4) << "no line says it is kept";
  EXPECT_FALSE(failed & 8) << "no line says it is lost at the end";
  // Level13 is from the first start. The other two stay "0", so the completions the child reported
  // lasted only as long as its run.
  EXPECT_EQ(querySql(working(), "SELECT Level13 || Level14 || Level16 FROM LevelCompleted"), "100");
}

TEST_F(ReadOnlyFolderTest, ADamagedCopyThatCannotBeMovedAsideIsSaidSoAndTheTemplateIsNotBlamed) {
  start();
  writeBytes(working(), std::string(4096, 'x'));
  // The first start left this lock file, owned by the user running the tests. If the other user
  // could not lock it, the start would leave the damaged copy alone and the attempt to move it
  // would not be reached.
  fs::permissions(documents.file("PobbletonDb.sqlite.lock"), fs::perms::all);  // the other user may prepare
  makeFolderReadOnly();
  const int failed = asAnotherUser([&] {
    start();
    int failed = 0;
    if (!anyLineStartsWith("PROGRESS DATABASE: " + working() + " is damaged (")) failed |= 1;
    // The file found damaged here is still the old working copy, not a fresh copy of the template,
    // so blaming the template would point a parent to the wrong file.
    if (anyLineStartsWith("PROGRESS DATABASE: the template")) failed |= 2;
    return failed;
  });
  ASSERT_NE(failed, -1) << "the game did not end by itself";
  ASSERT_NE(failed, kNoOtherUser) << "cannot run as another user";
  EXPECT_FALSE(failed & 1) << "no line says the copy is damaged";
  EXPECT_FALSE(failed & 2) << "the template is blamed";
  EXPECT_EQ(readBytes(working()), std::string(4096, 'x'));
}

}  // namespace
