#include "app/progress_preparation.h"

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <chrono>
#include <cstring>
#include <optional>
#include <sstream>
#include <string_view>
#include <thread>

#include "platform/core/platform.h"

namespace game {

namespace {

constexpr const char* kDatabase = "PobbletonDb.sqlite";
constexpr const char* kTemplate = "data/PobbletonDb.sqlite";
constexpr const char* kMarker = "AppVersion";
constexpr const char* kPreparing = "PobbletonDb.sqlite.lock";

// Longer than any preparation takes; beyond it the holder is stopped or gone, and
// the child should not look at a black window.
constexpr auto kLockPatience = std::chrono::milliseconds(1000);
// A read that fails once fails no more a moment later; damage stays.
constexpr auto kSecondLookAfter = std::chrono::milliseconds(50);
// Far more than the template or a marker holds.
constexpr std::size_t kMostTemplateBytes = 4 * 1024 * 1024;
constexpr std::size_t kMostMarkerBytes = 4096;
// Far more than a progress file holds: a read back of the working copy goes no further.
constexpr sqlite3_int64 kMostReadBackBytes = 4 * 1024 * 1024;

using pf::PathState;

bool writeMarkerFile(const pf::Files& files) { return files.write(files.documentsPath(kMarker), "1.1"); }

struct Verdict {
  enum class Health { Good, Damaged, Unknown } health;
  std::string reason;
};

// A line of quick_check that tells of a page it could not get (for want of a read,
// or of memory) rather than of one it got and found malformed.
bool couldNotGet(const std::string& line) {
  // A page of the free list or of an overflow chain: the reason is not said.
  if (line.find("failed to get page") != std::string::npos) return true;
  constexpr std::string_view kUnable = "unable to get the page. error code=";
  std::size_t at = line.find(kUnable);
  if (at == std::string::npos) return false;
  int code = 0;
  std::from_chars(line.data() + at + kUnable.size(), line.data() + line.size(), code);
  return (code & 0xff) == SQLITE_IOERR || (code & 0xff) == SQLITE_NOMEM;
}

// One look at the file, as SQLite sees it now. Only SQLite's own word that the file
// is not a database, is malformed, or lacks the table or its row proves damage: an
// I/O error, a locked file or any other failure proves nothing.
Verdict lookAt(sqlite3* db) {
  using Health = Verdict::Health;
  auto failed = [db](int rc) {
    int primary = rc & 0xff;
    bool damage = primary == SQLITE_NOTADB || primary == SQLITE_CORRUPT;
    return Verdict{damage ? Health::Damaged : Health::Unknown, firstLine(sqlite3_errmsg(db))};
  };
  // The first value of a one-row query, or the verdict of its failure.
  auto firstValue = [&](const char* sql, std::string& value) -> std::optional<Verdict> {
    int rc = SQLITE_OK;
    Statement statement = prepared(db, sql, rc);
    if (rc != SQLITE_OK) return failed(rc);
    rc = sqlite3_step(statement.get());
    if (rc != SQLITE_ROW) return failed(rc);
    auto text = reinterpret_cast<const char*>(sqlite3_column_text(statement.get(), 0));
    value = text ? text : "";
    return std::nullopt;
  };
  // Every line of every row (SQLite stops at a hundred): a page that could not be
  // read now leaves the whole check unsure, whatever the other lines say.
  int rc = SQLITE_OK;
  Statement check = prepared(db, "PRAGMA quick_check", rc);
  if (rc != SQLITE_OK) return failed(rc);
  bool anyRow = false;
  std::optional<std::string> malformed;
  while ((rc = sqlite3_step(check.get())) == SQLITE_ROW) {
    anyRow = true;
    auto text = reinterpret_cast<const char*>(sqlite3_column_text(check.get(), 0));
    std::istringstream lines(text ? text : "");
    for (std::string line; std::getline(lines, line);) {
      if (line == "ok" || line.rfind("*** in database ", 0) == 0) continue;
      if (couldNotGet(line)) return {Health::Unknown, line};
      if (!malformed) malformed = line;
    }
  }
  if (rc != SQLITE_DONE || !anyRow) return failed(rc);
  if (malformed) return {Health::Damaged, *malformed};
  std::string value;
  if (auto v = firstValue("SELECT count(*) FROM sqlite_master WHERE type='table' AND name='LevelCompleted' COLLATE NOCASE",
                          value))
    return *v;
  if (value == "0") return {Health::Damaged, "no table LevelCompleted"};
  if (auto v = firstValue("SELECT count(*) FROM LevelCompleted WHERE rowid=1", value)) return *v;
  if (value == "0") return {Health::Damaged, "LevelCompleted has no row 1"};
  return {Health::Good, ""};
}

// Whether the file's bytes, read again as SQLite reads them, come back short within
// its size. SQLite takes a short read for the end of the file and zeros in its place,
// which it then finds malformed; an I/O error it reports itself.
bool readsComeBackShort(sqlite3* db) {
  sqlite3_file* file = nullptr;
  if (sqlite3_file_control(db, "main", SQLITE_FCNTL_FILE_POINTER, &file) != SQLITE_OK || !file || !file->pMethods)
    return false;
  sqlite3_int64 size = 0;
  if (file->pMethods->xFileSize(file, &size) != SQLITE_OK) return false;
  std::string chunk(64 * 1024, '\0');
  for (sqlite3_int64 at = 0; at < std::min(size, kMostReadBackBytes); at += sqlite3_int64(chunk.size())) {
    const int amount = int(std::min(sqlite3_int64(chunk.size()), size - at));
    if (file->pMethods->xRead(file, chunk.data(), amount, at) == SQLITE_IOERR_SHORT_READ) return true;
  }
  return false;
}

// Which name to give a copy moved out of the way, and why.
struct Aside {
  const char* stem;  // "PobbletonDb.<stem>-N.sqlite"
};
constexpr Aside kDamaged{"damaged"};
constexpr Aside kUnmarked{"before-template"};

class Preparation {
 public:
  explicit Preparation(pf::Platform& p)
      : console_(p.console),
        files_(p.files),
        working_(files_.documentsPath(kDatabase)),
        marker_(files_.documentsPath(kMarker)),
        template_(files_.resourcePath(kTemplate)) {}

  PreparedProgress run() {
    // One preparation at a time: a second copy of the game starting at the same
    // moment waits here, then finds the marker the first one wrote. A lock held for
    // longer is held by a copy that is stopped or gone: go on, changing nothing.
    std::string lockPath = files_.documentsPath(kPreparing);
    pf::FileLock preparing = pf::Files::lockExclusively(lockPath, kLockPatience);
    mayChange_ = preparing.held();
    if (!mayChange_)
      console_.print("PROGRESS DATABASE: cannot lock " + lockPath + " (" + preparing.whyNot() +
                     "); the progress file is used as it is, nothing is copied or repaired");
    else
      removeLeftovers();

    PathState marker = files_.stateOf(marker_);
    // A marker that cannot be looked at now may be missing: a template copy that
    // lands is marked, or the next start would keep this run's progress aside.
    const bool mayBeFirstStart = marker.kind == PathState::Kind::Missing || marker.kind == PathState::Kind::Unknown;
    if (marker.kind == PathState::Kind::Unknown) {
      console_.print("PROGRESS DATABASE: cannot look at " + marker_ + " now (" + marker.reason +
                     "); the progress file is not kept aside for it");
    } else if (marker.kind != PathState::Kind::Missing) {
      console_.print("der");
      if (marker.regular()) files_.read(marker_, kMostMarkerBytes);  // read, as ever, and not used
    } else if (mayChange_) {
      // The first start: a working copy already here may hold a child's progress,
      // so it is kept aside, never overwritten.
      if (copyTemplate(kUnmarked)) markMaybe();
    }

    PathState working = files_.stateOf(working_);
    if (working.kind == PathState::Kind::Missing) {
      console_.print("DATABASE NOT PRESENT: WAIT: COPYING");
      if (!mayChange_) {
        console_.print("DATABASE COPY FAILED: the preparation is locked; progress is kept until the game ends");
      } else if (copyTemplate(std::nullopt)) {
        console_.print("DATABASE COPY DONE.");
        if (mayBeFirstStart) markMaybe();
      }
    } else if (!working.regular()) {
      console_.print("PROGRESS DATABASE: cannot open " + working_ + " (" + working.reason +
                     "); left as it is, tried again at the next reading");
    } else {
      console_.print("DATABASE PRESENT: COPY IS NOT NECESSARY");
    }

    PreparedProgress out;
    out.working = working_;
    out.markerPending = markerPending_;
    out.db = open();
    if (out.db) repairIfDamaged(out.db);
    // After the repair too, which may have moved a damaged copy aside and found no descriptor for the template.
    out.preparationPending = templateShort_ && files_.stateOf(working_).kind == PathState::Kind::Missing;
    return out;
  }

 private:
  // A connection to the working copy, or null with a console line.
  Connection open() {
    std::string reason;
    Connection db = openProgressFileAt(files_, working_, reason);
    if (!db && !reason.empty())
      console_.print("PROGRESS DATABASE: cannot open " + working_ + ": " + firstLine(reason) +
                     "; tried again at the next reading");
    return db;
  }

  void removeLeftovers() {
    std::string reason;
    for (const std::string& left : files_.removeLeftoverTemporaries(working_, &reason))
      console_.print("PROGRESS DATABASE: removed " + left + ", left by a copy of the game that ended");
    if (!reason.empty())
      console_.print("PROGRESS DATABASE: cannot look through " + files_.documentsDir() + " for leftovers (" + reason +
                     "); the rest are left for the next start");
  }

  // Writes the marker; when it cannot be, the store tries again later.
  void markMaybe() {
    markerPending_ = !writeMarkerFile(files_);
    if (markerPending_)
      console_.print("PROGRESS DATABASE: cannot write " + marker_ + "; tried again at the next completion");
  }

  // Renames the working copy (and its journal) to the first free
  // "PobbletonDb.<stem>-N.sqlite"; the path it now has, or empty with a console line.
  // Only a name that is taken is passed over: one the system cannot tell of (too
  // long, say) would be the same for every number.
  std::string moveAside(const Aside& aside) {
    using Presence = pf::Files::Presence;
    for (unsigned long long n = 1;; ++n) {
      std::string path = files_.documentsPath("PobbletonDb." + std::string(aside.stem) + "-" + std::to_string(n) + ".sqlite");
      std::string reason, looked = path;
      Presence taken = files_.presenceOf(looked, &reason);
      if (taken == Presence::Absent) taken = files_.presenceOf(looked = path + "-journal", &reason);
      if (taken == Presence::Present) continue;
      if (taken == Presence::Unknown) {
        console_.print("PROGRESS DATABASE: cannot move " + working_ + " aside: cannot look at " + looked + " (" + reason + ")");
        return {};
      }
      if (!files_.rename(working_, path, &reason)) {
        console_.print("PROGRESS DATABASE: cannot move " + working_ + " aside to " + path + ": " + reason);
        return {};
      }
      if (files_.presenceOf(working_ + "-journal") != Presence::Absent) files_.rename(working_ + "-journal", path + "-journal");
      return path;
    }
  }

  std::optional<std::string> templateBytes() {
    std::optional<std::string> data = files_.read(template_, kMostTemplateBytes);
    if (data && data->empty()) errno = ENODATA;
    if (!data || data->empty()) return std::nullopt;
    return data;
  }

  bool sameAsTemplate(const std::string& path) {
    PathState file = files_.stateOf(path), shipped = files_.stateOf(template_);
    if (!file.regular() || !shipped.regular() || file.size != shipped.size) return false;
    std::optional<std::string> bytes = templateBytes();
    return bytes && files_.read(path, bytes->size()) == bytes;
  }

  // Copies the template over the working copy through a temporary file of this
  // process and a rename, so the working copy is either the old file or the whole
  // template, never a part. With `aside`, a working copy there is kept under that
  // name first, unless it is the template itself.
  bool copyTemplate(const std::optional<Aside>& aside) {
    // A working copy that cannot be looked at now (a link whose file is not there
    // yet) may hold the progress: it stays where it is, to be read when it can.
    if (PathState was = files_.stateOf(working_); aside && was.kind == PathState::Kind::Unknown) {
      console_.print("DATABASE COPY FAILED: cannot look at " + working_ + " now (" + was.reason + "); left as it is");
      return false;
    }
    std::optional<std::string> data = templateBytes();
    if (!data) {
      templateShort_ = pf::Files::forWantOfResources(errno);
      console_.print("DATABASE COPY FAILED: cannot read the template " + template_ + ": " + std::strerror(errno));
      return false;
    }
    std::string temporary = pf::Files::temporaryPathFor(working_);
    if (!files_.write(temporary, *data)) {
      templateShort_ = pf::Files::forWantOfResources(errno);
      files_.remove(temporary);
      console_.print("DATABASE COPY FAILED: cannot write " + temporary);
      return false;
    }
    if (aside && files_.stateOf(working_).kind != PathState::Kind::Missing && !sameAsTemplate(working_)) {
      std::string kept = moveAside(*aside);
      if (kept.empty()) {
        files_.remove(temporary);
        console_.print("DATABASE COPY FAILED: " + working_ + " is left as it is");
        return false;
      }
      console_.print("PROGRESS DATABASE: " + working_ + " had no marker beside it; kept as " + kept);
    }
    // A journal left by an interrupted update belongs to the old file; it must not be
    // replayed into the new one.
    files_.remove(working_ + "-journal");
    if (!files_.rename(temporary, working_)) {
      files_.remove(temporary);
      console_.print("DATABASE COPY FAILED: cannot replace " + working_);
      return false;
    }
    return true;
  }

  // Damage proven twice, the second time on a fresh connection a moment later, and
  // by reads of the whole file that come back whole.
  Verdict provenVerdict(Connection& db) {
    Verdict first = lookAt(db.get());
    if (first.health != Verdict::Health::Damaged) return first;
    db.reset();
    std::this_thread::sleep_for(kSecondLookAfter);
    std::string reason;
    db = openProgressFileAt(files_, working_, reason);
    if (!db) return {Verdict::Health::Unknown, firstLine(reason)};
    Verdict second = lookAt(db.get());
    if (second.health == Verdict::Health::Damaged && readsComeBackShort(db.get()))
      return {Verdict::Health::Unknown, second.reason + "; its reads come back short"};
    return second;
  }

  void sayCannotReadNow(const std::string& reason) {
    console_.print("PROGRESS DATABASE: cannot read " + working_ + " now (" + reason +
                   "); playing on with what can be read, tried again at the next reading");
  }

  // Says so when the template's own bytes, checked in memory, are damaged; what the
  // working copy's reads did says nothing of it.
  bool saidTemplateDamaged() {
    std::optional<std::string> bytes = templateBytes();
    std::string reason;
    Connection shipped = bytes ? openInMemory(*bytes, reason) : Connection();
    if (!shipped) return false;
    Verdict verdict = lookAt(shipped.get());
    if (verdict.health != Verdict::Health::Damaged) return false;
    console_.print("PROGRESS DATABASE: the template " + template_ + " is damaged: " + verdict.reason);
    return true;
  }

  // A working copy that is no progress database is kept aside and replaced by the template.
  void repairIfDamaged(Connection& db) {
    Verdict verdict = provenVerdict(db);
    if (verdict.health == Verdict::Health::Unknown) {
      sayCannotReadNow(verdict.reason);
      return;
    }
    if (verdict.health == Verdict::Health::Good) return;
    if (!mayChange_) {
      console_.print("PROGRESS DATABASE: " + working_ + " is damaged (" + verdict.reason +
                     "); left as it is while another copy of the game prepares it");
      return;
    }
    // The template's own copy: nothing to keep aside, nor to copy again.
    if (sameAsTemplate(working_)) {
      if (!saidTemplateDamaged()) sayCannotReadNow(verdict.reason);
      return;
    }
    db.reset();
    std::string aside = moveAside(kDamaged);
    if (aside.empty()) {
      console_.print("PROGRESS DATABASE: " + working_ + " is damaged (" + verdict.reason + ") and cannot be moved aside");
      db = open();
      return;
    }
    if (!copyTemplate(std::nullopt)) return;
    console_.print("PROGRESS DATABASE: " + working_ + " was damaged (" + verdict.reason + "); kept as " + aside +
                   ", and the template copied afresh");
    saidTemplateDamaged();
    db = open();
  }

  pf::Console& console_;
  const pf::Files& files_;
  const std::string working_, marker_, template_;
  bool mayChange_ = false;
  bool markerPending_ = false;
  bool templateShort_ = false;  // a template copy failed for want of descriptors or memory
};

}  // namespace

Connection openProgressFileAt(const pf::Files& files, const std::string& path, std::string& reason) {
  // SQLite would open a FIFO, or a FIFO as its journal, and wait for a writer for ever.
  for (const std::string& file : {path, path + "-journal"}) {
    PathState state = files.stateOf(file);
    if (file == path ? state.regular() : state.kind == PathState::Kind::Missing || state.regular()) continue;
    reason = (file == path ? "" : file + ": ") + (state.kind == PathState::Kind::Missing ? "no such file" : state.reason);
    return Connection();
  }
  return openProgressFile(path, kProgressWaitMs, reason);
}

bool writeProgressMarker(const pf::Files& files) {
  // Under the preparation lock, so no other copy takes the marker's absence for a first start meanwhile.
  pf::FileLock preparing = pf::Files::lockExclusively(files.documentsPath(kPreparing), std::chrono::milliseconds(0));
  return preparing.held() && writeMarkerFile(files);
}

PreparedProgress prepareProgress(pf::Platform& platform) {
  // The platform said where it can keep nothing: the progress lasts as long as the run.
  if (!platform.files.hasDocuments()) return {};
  return Preparation(platform).run();
}

}  // namespace game
