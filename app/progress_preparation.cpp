#include "app/progress_preparation.h"

#include <cerrno>
#include <chrono>
#include <cstring>
#include <optional>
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

using pf::PathState;

bool writeMarkerFile(const pf::Files& files) { return files.write(files.documentsPath(kMarker), "1.1"); }

struct Verdict {
  enum class Health { Good, Damaged, Unknown } health;
  std::string reason;
};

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
  std::string value;
  if (auto v = firstValue("PRAGMA quick_check", value)) return *v;
  if (value != "ok") return {Health::Damaged, firstLine(value)};
  if (auto v = firstValue("SELECT count(*) FROM sqlite_master WHERE type='table' AND name='LevelCompleted' COLLATE NOCASE",
                          value))
    return *v;
  if (value == "0") return {Health::Damaged, "no table LevelCompleted"};
  if (auto v = firstValue("SELECT count(*) FROM LevelCompleted WHERE rowid=1", value)) return *v;
  if (value == "0") return {Health::Damaged, "LevelCompleted has no row 1"};
  return {Health::Good, ""};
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

  // Damage proven twice, the second time on a fresh connection a moment later.
  Verdict provenVerdict(Connection& db) {
    Verdict first = lookAt(db.get());
    if (first.health != Verdict::Health::Damaged) return first;
    db.reset();
    std::this_thread::sleep_for(kSecondLookAfter);
    std::string reason;
    db = openProgressFileAt(files_, working_, reason);
    if (!db) return {Verdict::Health::Unknown, firstLine(reason)};
    return lookAt(db.get());
  }

  // A working copy that is no progress database is kept aside and replaced by the template.
  void repairIfDamaged(Connection& db) {
    Verdict verdict = provenVerdict(db);
    if (verdict.health == Verdict::Health::Unknown) {
      console_.print("PROGRESS DATABASE: cannot read " + working_ + " now (" + verdict.reason +
                     "); playing on with what can be read, tried again at the next reading");
      return;
    }
    if (verdict.health == Verdict::Health::Good) return;
    if (!mayChange_) {
      console_.print("PROGRESS DATABASE: " + working_ + " is damaged (" + verdict.reason +
                     "); left as it is while another copy of the game prepares it");
      return;
    }
    if (sameAsTemplate(working_)) {
      console_.print("PROGRESS DATABASE: the template " + template_ + " is damaged: " + verdict.reason);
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
    db = open();
    if (!db) return;
    verdict = provenVerdict(db);
    if (verdict.health == Verdict::Health::Damaged)
      console_.print("PROGRESS DATABASE: the template " + template_ + " is damaged: " + verdict.reason);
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
