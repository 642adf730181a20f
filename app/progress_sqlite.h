#pragma once
// SQLite handles for the progress file, shared by its preparation and its store.
#include <sqlite3.h>

#include <memory>
#include <string>

namespace game {

struct StatementDeleter {
  void operator()(sqlite3_stmt* s) const { sqlite3_finalize(s); }
};
using Statement = std::unique_ptr<sqlite3_stmt, StatementDeleter>;

struct ConnectionDeleter {
  void operator()(sqlite3* db) const { sqlite3_close_v2(db); }
};
using Connection = std::unique_ptr<sqlite3, ConnectionDeleter>;

inline constexpr const char* kSelectProgress = "SELECT * FROM LevelCompleted WHERE rowid=1";

// The statement, with `rc` saying how its preparation went (null when it failed).
Statement prepared(sqlite3* db, const std::string& sql, int& rc);

// The first line of SQLite's reason (or any text), for a console line.
std::string firstLine(std::string text);

// Another connection holds the file.
bool locked(int rc);

// Opens an existing progress file, never creating one; null when it cannot be
// opened, with SQLite's reason in `reason`.
Connection openProgressFile(const std::string& path, int waitMs, std::string& reason);

// A read-only database in memory holding a copy of `bytes`, guarded as a file is;
// null with SQLite's reason when it cannot be made.
Connection openInMemory(const std::string& bytes, std::string& reason);

}  // namespace game
