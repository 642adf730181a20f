#include "app/progress_store.h"

#include <sqlite3.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstdlib>

#include "app/level_codes.h"
#include "app/progress_preparation.h"
#include "platform/core/platform.h"

namespace game {

namespace {

// After the file was found locked, statements try once without waiting for this
// long, so a screen that reads three times waits once.
constexpr auto kQuietAfterLocked = std::chrono::seconds(1);
// At the end nothing is on screen any more: a kept completion may wait longer.
constexpr int kWaitAtExitMs = 2000;

using Clock = std::chrono::steady_clock;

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
  Impl(pf::Platform& p, PreparedProgress prepared)
      : platform(p),
        console(p.console),
        files(p.files),
        working(std::move(prepared.working)),
        db(std::move(prepared.db)),
        markerPending(prepared.markerPending),
        preparationPending(prepared.preparationPending) {
    if (db) opened = files.stateOf(working);
  }

  pf::Platform& platform;
  pf::Console& console;
  const pf::Files& files;
  const std::string working;        // empty when nothing is kept on disk
  Connection db;
  pf::PathState opened;             // the file `db` is open on, as the path named it then
  bool markerPending;
  bool preparationPending;          // the start could not copy the template for want of resources
  ProgressRow lastRead;             // the row as last read from the file
  std::vector<std::size_t> kept;    // completions not yet written, by column
  std::vector<std::size_t> done;    // every completion of this run, by column
  std::optional<Clock::time_point> lockedAt;  // when the file was last found locked
  std::string lastReport;
  std::string lastFailure;          // why the last write did not land
  bool readAfresh = false;          // the connection may hold pages read wrongly

  void report(const std::string& what, const std::string& reason) {
    std::string line = "PROGRESS DATABASE: " + what + ": " + firstLine(reason);
    // A file that stays locked would say the same at every reading.
    if (line != lastReport) console.print(line);
    lastReport = line;
  }
  std::string reason() const { return db ? sqlite3_errmsg(db.get()) : "not open"; }

  void patience(int ms) {
    if (db) sqlite3_busy_timeout(db.get(), ms);
  }
  void patience() {
    bool recentlyLocked = lockedAt && Clock::now() - *lockedAt < kQuietAfterLocked;
    patience(recentlyLocked ? 0 : kProgressWaitMs);
  }
  int note(int rc) {
    if (locked(rc)) {
      lockedAt = Clock::now();
      patience(0);
    }
    // A page read short stays in the connection's cache as zeros: read afresh next time.
    int primary = rc & 0xff;
    if (primary == SQLITE_IOERR || primary == SQLITE_CORRUPT || primary == SQLITE_NOTADB) readAfresh = true;
    return rc;
  }

  bool isKept(std::size_t column) const { return std::find(kept.begin(), kept.end(), column) != kept.end(); }
  void keep(std::size_t column) {
    if (!isKept(column)) kept.push_back(column);
  }

  // The file now at the path. When another program has put another file there
  // (a backup put back, a repair by another copy of the game), or none was open,
  // the game opens it, and what the child did in this run is written to it.
  // Returns whether a new connection was opened.
  bool follow() {
    if (working.empty()) return false;
    pf::PathState now = files.stateOf(working);
    if (!db && preparationPending && now.kind == pf::PathState::Kind::Missing) return prepareAgain();
    if (db && !readAfresh && (now.sameFileAs(opened) || !now.regular())) return false;
    std::string why;
    Connection fresh = openProgressFileAt(files, working, why);
    if (!fresh) {
      if (!db) report("cannot open " + working, why);
      return false;
    }
    const bool anotherFile = db && !now.sameFileAs(opened);
    if (db && !readAfresh) console.print("PROGRESS DATABASE: " + working + " was replaced; the game now uses the file there");
    // What landed in the file left behind is written again into this one; a file
    // opened afresh after a failed read already holds it.
    if (anotherFile)
      for (std::size_t column : done) keep(column);
    db = std::move(fresh);
    readAfresh = false;
    opened = now;
    lockedAt.reset();
    lastReport.clear();
    patience();
    return true;
  }

  // The start's preparation once more, now that the system may have what it lacked.
  bool prepareAgain() {
    PreparedProgress again = prepareProgress(platform);
    preparationPending = again.preparationPending;
    markerPending = markerPending || again.markerPending;
    if (!again.db) return false;
    db = std::move(again.db);
    opened = files.stateOf(working);
    lastReport.clear();  // what was completed with no file open is kept already
    patience();
    return true;
  }

  // Empty once the stage's column holds '1', else why it does not (kept as lastFailure).
  std::string write(std::size_t column, bool mayFollow = true) {
    lastFailure = tryWrite(column, mayFollow);
    if (lastFailure.empty()) kept.erase(std::remove(kept.begin(), kept.end(), column), kept.end());
    return lastFailure;
  }
  std::string tryWrite(std::size_t column, bool mayFollow) {
    if (!db) return "not open";
    // The column name comes only from the fixed list; the value is bound.
    std::string sql = "UPDATE LevelCompleted SET " + columns()[column] + "=?1 WHERE rowid=1;";
    int rc = SQLITE_OK;
    Statement update = prepared(db.get(), sql, rc);
    if (note(rc) != SQLITE_OK) return reason();
    sqlite3_bind_text(update.get(), 1, "1", -1, SQLITE_STATIC);
    rc = note(sqlite3_step(update.get()));
    // The file was moved or removed under the connection, or the connection was made
    // read-only by an open that failed for a moment: write through a fresh one.
    if ((rc & 0xff) == SQLITE_READONLY && mayFollow) {
      update.reset();
      readAfresh = rc != SQLITE_READONLY_DBMOVED;
      if (follow()) return tryWrite(column, false);
    }
    if (rc != SQLITE_DONE) return reason();
    if (sqlite3_changes(db.get()) != 1) return "LevelCompleted has no row 1";
    return {};
  }

  // Writes what earlier completions could not, now that the file may be free.
  void writeKept() {
    // A write may open the file now at the path and keep the run's completions
    // again, so the next one is looked for afresh each time, each tried once.
    std::vector<std::size_t> tried;
    for (;;) {
      auto next = std::find_if(kept.begin(), kept.end(), [&](std::size_t column) {
        return std::find(tried.begin(), tried.end(), column) == tried.end();
      });
      if (next == kept.end()) return;
      const std::size_t column = *next;
      tried.push_back(column);
      if (write(column).empty())
        console.print("PROGRESS DATABASE: " + columns()[column] + " written, now that the file is free");
    }
  }

  void writeMarkerIfPending() {
    if (!markerPending || !writeProgressMarker(files)) return;
    markerPending = false;
    console.print("PROGRESS DATABASE: " + files.documentsPath("AppVersion") + " written");
  }

  // The row as the file holds it, or as last read when the file cannot be read now.
  ProgressRow select() {
    if (!db) return lastRead;
    int rc = SQLITE_OK;
    Statement statement = prepared(db.get(), kSelectProgress, rc);
    if (note(rc) != SQLITE_OK) {
      report("cannot read LevelCompleted", reason());
      return lastRead;
    }
    rc = note(sqlite3_step(statement.get()));
    if (rc != SQLITE_ROW) {
      if (rc != SQLITE_DONE) report("cannot read LevelCompleted", reason());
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
};

ProgressStore::ProgressStore(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}
ProgressStore::~ProgressStore() = default;

std::unique_ptr<ProgressStore> ProgressStore::prepareAndOpen(pf::Platform& p) {
  return std::unique_ptr<ProgressStore>(new ProgressStore(std::make_unique<Impl>(p, prepareProgress(p))));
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
  impl_->follow();
  impl_->patience();
  impl_->writeKept();
  ProgressRow row = impl_->select();
  // A read that failed once may leave nothing known yet (the first menu would show
  // nothing done): read once more at once, through a fresh connection.
  if (impl_->readAfresh && impl_->follow()) row = impl_->select();
  return impl_->withKept(row);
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
  if (std::find(impl_->done.begin(), impl_->done.end(), column) == impl_->done.end()) impl_->done.push_back(column);
  impl_->follow();
  impl_->patience();
  impl_->writeMarkerIfPending();
  const bool keptBefore = impl_->isKept(column);
  impl_->writeKept();  // this one among them, if it was kept
  if (keptBefore && !impl_->isKept(column)) return;
  std::string why = keptBefore ? impl_->lastFailure : impl_->write(column);
  if (why.empty()) return;
  // The child did complete it: the running game keeps it until the file takes it.
  impl_->report("cannot update " + columns()[column] + ", kept until it can be written", why);
  impl_->keep(column);
}

void ProgressStore::writeKeptBeforeExit() {
  impl_->follow();
  impl_->writeMarkerIfPending();
  if (impl_->markerPending)
    impl_->console.print("PROGRESS DATABASE: cannot write " + impl_->files.documentsPath("AppVersion") +
                         "; the next start keeps this progress aside and copies the template");
  if (impl_->kept.empty()) return;
  impl_->patience(kWaitAtExitMs);
  impl_->writeKept();
  for (std::size_t column : impl_->kept)
    impl_->report(columns()[column] + " lost at the end of the game", impl_->lastFailure);
}

}  // namespace game
