#include "app/progress_store.h"

#include <sqlite3.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstdlib>

#include "app/level_codes.h"
#include "platform/core/platform.h"

namespace game {

namespace {

constexpr const char* kDatabase = "PobbletonDb.sqlite";
constexpr const char* kTemplate = "data/PobbletonDb.sqlite";
constexpr const char* kMarker = "AppVersion";
constexpr const char* kPreparing = "PobbletonDb.sqlite.lock";
constexpr const char* kSelect = "SELECT * FROM LevelCompleted WHERE rowid=1";

// How long a statement waits for another program to let go of the file: short
// enough that no screen visibly stalls.
constexpr int kWaitMs = 150;
// After the file was found locked, statements try once without waiting for this
// long, so a screen that reads three times waits once.
constexpr auto kQuietAfterLocked = std::chrono::seconds(1);
// At the end nothing is on screen any more: a kept completion may wait longer.
constexpr int kWaitAtExitMs = 2000;

using Clock = std::chrono::steady_clock;

struct StatementDeleter {
  void operator()(sqlite3_stmt* s) const { sqlite3_finalize(s); }
};
using Statement = std::unique_ptr<sqlite3_stmt, StatementDeleter>;

struct ConnectionDeleter {
  void operator()(sqlite3* db) const { sqlite3_close_v2(db); }
};
using Connection = std::unique_ptr<sqlite3, ConnectionDeleter>;

// The statement, with `rc` saying how its preparation went (null when it failed).
Statement prepared(sqlite3* db, const std::string& sql, int& rc) {
  sqlite3_stmt* raw = nullptr;
  rc = sqlite3_prepare_v2(db, sql.c_str(), -1, &raw, nullptr);
  return Statement(raw);
}

bool locked(int rc) { return (rc & 0xff) == SQLITE_BUSY || (rc & 0xff) == SQLITE_LOCKED; }

ProgressValue valueOf(sqlite3_stmt* row, int column) {
  switch (sqlite3_column_type(row, column)) {
    case SQLITE_INTEGER: return ProgressValue::ofNumber(double(sqlite3_column_int64(row, column)));
    case SQLITE_FLOAT: return ProgressValue::ofNumber(sqlite3_column_double(row, column));
    case SQLITE_TEXT: {
      // By its length: a NUL byte does not end a text, and "1" followed by more is not "1".
      auto text = reinterpret_cast<const char*>(sqlite3_column_text(row, column));
      return ProgressValue::ofText(text ? std::string(text, std::size_t(sqlite3_column_bytes(row, column))) : "");
    }
    default: return {};
  }
}

// Copies the template over the working copy through a temporary file of this
// process and a rename, so the working copy is either the old file or the whole
// template, never a part.
bool copyTemplate(pf::Platform& p) {
  const pf::Files& files = p.files;
  std::optional<std::string> data = files.read(files.resourcePath(kTemplate));
  if (!data || data->empty()) {
    p.console.print("DATABASE COPY FAILED: cannot read the template " + files.resourcePath(kTemplate));
    return false;
  }
  std::string working = files.documentsPath(kDatabase);
  std::string temporary = pf::Files::temporaryPathFor(working);
  if (!files.write(temporary, *data)) {
    files.remove(temporary);
    p.console.print("DATABASE COPY FAILED: cannot write " + temporary);
    return false;
  }
  // A journal left by an interrupted update belongs to the old file; it must not be
  // replayed into the new one.
  files.remove(working + "-journal");
  if (!files.rename(temporary, working)) {
    files.remove(temporary);
    p.console.print("DATABASE COPY FAILED: cannot replace " + working);
    return false;
  }
  return true;
}

Connection openConnection(const std::string& path) {
  sqlite3* raw = nullptr;
  // No SQLITE_OPEN_CREATE: a missing working copy must not turn into an empty database.
  int rc = sqlite3_open_v2(path.c_str(), &raw, SQLITE_OPEN_READWRITE, nullptr);
  Connection db(raw);
  if (rc != SQLITE_OK) return Connection();
  sqlite3_busy_timeout(db.get(), kWaitMs);
  return db;
}

// Whether a working copy can serve as the progress database. A locked file, or
// one that cannot be read for another reason, is no proof of damage.
struct Verdict {
  enum class Health { Good, Damaged, Unknown } health;
  std::string reason;
};

Verdict verdictOf(sqlite3* db) {
  using Health = Verdict::Health;
  auto failed = [db](int rc) {
    int primary = rc & 0xff;
    bool damage = primary == SQLITE_NOTADB || primary == SQLITE_CORRUPT || primary == SQLITE_ERROR;
    return Verdict{damage ? Health::Damaged : Health::Unknown, sqlite3_errmsg(db)};
  };
  int rc = SQLITE_OK;
  Statement check = prepared(db, "PRAGMA quick_check", rc);
  if (rc != SQLITE_OK) return failed(rc);
  rc = sqlite3_step(check.get());
  if (rc != SQLITE_ROW) return failed(rc);
  auto first = reinterpret_cast<const char*>(sqlite3_column_text(check.get(), 0));
  std::string result = first ? first : "";
  if (result != "ok") return {Health::Damaged, result};
  check.reset();

  Statement select = prepared(db, kSelect, rc);
  if (rc != SQLITE_OK) return failed(rc);  // "no such table": a database of something else
  rc = sqlite3_step(select.get());
  if (rc == SQLITE_DONE) return {Health::Damaged, "LevelCompleted has no row 1"};
  if (rc != SQLITE_ROW) return failed(rc);
  return {Health::Good, ""};
}

// Renames a damaged working copy (and its journal) to the first free
// "PobbletonDb.damaged-N.sqlite"; the path it now has, or empty.
std::string moveAside(const pf::Files& files, const std::string& working) {
  for (int n = 1; n < 1000; ++n) {
    std::string aside = files.documentsPath("PobbletonDb.damaged-" + std::to_string(n) + ".sqlite");
    if (files.exists(aside) || files.exists(aside + "-journal")) continue;
    if (!files.rename(working, aside)) return {};
    if (files.exists(working + "-journal")) files.rename(working + "-journal", aside + "-journal");
    return aside;
  }
  return {};
}

}  // namespace

double ProgressValue::numeric() const {
  if (type == Type::Number) return number;
  if (type != Type::Text) return 0;
  const char* begin = text.c_str();
  char* end = nullptr;
  const char* stop = begin + text.size();  // the text may hold NUL bytes
  double n = std::strtod(begin, &end);
  if (end == begin) return 0;
  while (end < stop && std::isspace(static_cast<unsigned char>(*end))) ++end;
  return end == stop ? n : 0;
}

struct ProgressStore::Impl {
  explicit Impl(pf::Console& c) : console(c) {}

  pf::Console& console;
  Connection db;
  ProgressRow lastRead;             // the row as last read from the file
  std::vector<std::size_t> kept;    // completions not yet written, by column
  std::optional<Clock::time_point> lockedAt;  // when the file was last found locked
  std::string lastReport;

  void report(const std::string& what) {
    std::string line = "PROGRESS DATABASE: " + what + ": " + (db ? sqlite3_errmsg(db.get()) : "not open");
    // A file that stays locked would say the same at every reading.
    if (line != lastReport) console.print(line);
    lastReport = line;
  }

  void patience(int ms) {
    if (db) sqlite3_busy_timeout(db.get(), ms);
  }
  void patience() {
    bool recentlyLocked = lockedAt && Clock::now() - *lockedAt < kQuietAfterLocked;
    patience(recentlyLocked ? 0 : kWaitMs);
  }
  int note(int rc) {
    if (locked(rc)) {
      lockedAt = Clock::now();
      patience(0);
    }
    return rc;
  }

  // SQLITE_OK once the stage's column holds '1'.
  int write(std::size_t column) {
    if (!db) return SQLITE_CANTOPEN;
    // The column name comes only from the fixed list; the value is bound.
    std::string sql = "UPDATE LevelCompleted SET " + columns()[column] + "=?1 WHERE rowid=1;";
    int rc = SQLITE_OK;
    Statement update = prepared(db.get(), sql, rc);
    if (note(rc) != SQLITE_OK) return rc;
    sqlite3_bind_text(update.get(), 1, "1", -1, SQLITE_STATIC);
    rc = note(sqlite3_step(update.get()));
    return rc == SQLITE_DONE ? SQLITE_OK : rc;
  }

  bool isKept(std::size_t column) const { return std::find(kept.begin(), kept.end(), column) != kept.end(); }

  // Writes what earlier completions could not, now that the file may be free.
  void writeKept() {
    for (auto it = kept.begin(); it != kept.end();) {
      if (write(*it) != SQLITE_OK) {
        ++it;
        continue;
      }
      console.print("PROGRESS DATABASE: " + columns()[*it] + " written, now that the file is free");
      it = kept.erase(it);
    }
  }

  // The row as the file holds it, or as last read when the file cannot be read now.
  ProgressRow select() {
    if (!db) return lastRead;
    int rc = SQLITE_OK;
    Statement statement = prepared(db.get(), kSelect, rc);
    if (note(rc) != SQLITE_OK) {
      report("cannot read LevelCompleted");
      return lastRead;
    }
    rc = note(sqlite3_step(statement.get()));
    if (rc != SQLITE_ROW) {
      if (rc != SQLITE_DONE) report("cannot read LevelCompleted");
      return lastRead;
    }
    ProgressRow row(columns().size());
    int count = sqlite3_column_count(statement.get());
    for (int c = 0; c < count; ++c) {
      const char* name = sqlite3_column_name(statement.get(), c);
      if (!name) continue;
      for (std::size_t k = 0; k < columns().size(); ++k)
        if (sqlite3_stricmp(name, columns()[k].c_str()) == 0) row[k] = valueOf(statement.get(), c);
    }
    lastRead = row;
    lastReport.clear();
    return row;
  }

  // The child completed what is kept, whether or not the file has it yet.
  ProgressRow withKept(ProgressRow row) const {
    if (kept.empty()) return row;
    if (row.empty()) row.resize(columns().size());
    for (std::size_t k : kept) row[k] = ProgressValue::ofText("1");
    return row;
  }

  // A working copy that is no progress database is kept aside and replaced by the template.
  void repairIfDamaged(pf::Platform& p, const std::string& working) {
    Verdict verdict = verdictOf(db.get());
    if (verdict.health != Verdict::Health::Damaged) return;
    const pf::Files& files = p.files;
    std::string templatePath = files.resourcePath(kTemplate);
    std::optional<std::string> templateBytes = files.read(templatePath);
    if (templateBytes && files.read(working) == templateBytes) {
      console.print("PROGRESS DATABASE: the template " + templatePath + " is damaged: " + verdict.reason);
      return;
    }
    db.reset();
    std::string aside = moveAside(files, working);
    if (aside.empty()) {
      console.print("PROGRESS DATABASE: " + working + " is damaged (" + verdict.reason + ") and cannot be moved aside");
    } else if (copyTemplate(p)) {
      console.print("PROGRESS DATABASE: " + working + " was damaged (" + verdict.reason + "); kept as " + aside +
                    ", and the template copied afresh");
    }
    db = openConnection(working);
    if (!db) {
      console.print("PROGRESS DATABASE: cannot open " + working);
      return;
    }
    verdict = verdictOf(db.get());
    if (verdict.health == Verdict::Health::Damaged)
      console.print("PROGRESS DATABASE: the template " + templatePath + " is damaged: " + verdict.reason);
  }
};

ProgressStore::ProgressStore(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}
ProgressStore::~ProgressStore() = default;

std::unique_ptr<ProgressStore> ProgressStore::prepareAndOpen(pf::Platform& p) {
  auto impl = std::make_unique<Impl>(p.console);
  const pf::Files& files = p.files;
  // The platform said where it can keep nothing: the progress lasts as long as the run.
  if (!files.hasDocuments()) return std::unique_ptr<ProgressStore>(new ProgressStore(std::move(impl)));

  std::string marker = files.documentsPath(kMarker);
  std::string working = files.documentsPath(kDatabase);
  // One preparation at a time: a second copy of the game starting at the same
  // moment waits here, then finds the marker the first one wrote.
  pf::FileLock preparing = pf::Files::lockExclusively(files.documentsPath(kPreparing));
  if (!preparing.held()) p.console.print("PROGRESS DATABASE: cannot lock " + files.documentsPath(kPreparing));

  if (files.exists(marker)) {
    p.console.print("der");
    files.read(marker);  // read, as ever, and not used
  } else if (copyTemplate(p)) {
    // Only a finished copy is marked, so a failed one is tried again next start.
    files.write(marker, "1.1");
  }

  if (!files.canOpen(working)) {
    p.console.print("DATABASE NOT PRESENT: WAIT: COPYING");
    if (copyTemplate(p)) p.console.print("DATABASE COPY DONE.");
  } else {
    p.console.print("DATABASE PRESENT: COPY IS NOT NECESSARY");
  }

  impl->db = openConnection(working);
  if (!impl->db)
    p.console.print("PROGRESS DATABASE: cannot open " + working);
  else
    impl->repairIfDamaged(p, working);
  return std::unique_ptr<ProgressStore>(new ProgressStore(std::move(impl)));
}

const std::vector<std::string>& ProgressStore::columns() {
  static const std::vector<std::string> names = [] {
    std::vector<std::string> v;
    for (int stage = 11; stage <= 40; ++stage) v.push_back("Level" + std::to_string(stage));
    return v;
  }();
  return names;
}

std::optional<std::string> ProgressStore::columnForLevel(const std::string& levelCode) {
  std::optional<int> stage = stageNumberForLevel(levelCode);
  if (!stage) return std::nullopt;
  return columns()[std::size_t(*stage - 11)];
}

ProgressRow ProgressStore::readRow() {
  impl_->patience();
  impl_->writeKept();
  return impl_->withKept(impl_->select());
}

bool ProgressStore::isCompleted(const std::string& levelCode) {
  std::optional<int> stage = stageNumberForLevel(levelCode);
  if (!stage) return false;
  ProgressRow row = readRow();
  return !row.empty() && row[std::size_t(*stage - 11)].completed();
}

void ProgressStore::markCompleted(const std::string& levelCode) {
  std::optional<int> stage = stageNumberForLevel(levelCode);
  if (!stage) {
    impl_->console.print("PROGRESS DATABASE: no stage for level code \"" + levelCode + "\"");
    return;
  }
  const std::size_t column = std::size_t(*stage - 11);
  impl_->patience();
  const bool keptBefore = impl_->isKept(column);
  impl_->writeKept();  // this one among them, if it was kept
  if (keptBefore ? !impl_->isKept(column) : impl_->write(column) == SQLITE_OK) return;
  // The child did complete it: the running game keeps it until the file takes it.
  impl_->report("cannot update " + columns()[column] + ", kept until it can be written");
  if (!impl_->isKept(column)) impl_->kept.push_back(column);
}

void ProgressStore::writeKeptBeforeExit() {
  if (impl_->kept.empty()) return;
  impl_->patience(kWaitAtExitMs);
  impl_->writeKept();
  for (std::size_t column : impl_->kept) impl_->report(columns()[column] + " lost at the end of the game");
}

}  // namespace game
