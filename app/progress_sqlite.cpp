#include "app/progress_sqlite.h"

#include <cstring>

namespace game {

namespace {

// Other programs may write the file: what it holds runs nothing, and no value or
// statement grows beyond what a row of thirty small values needs.
void guard(sqlite3* db) {
  sqlite3_db_config(db, SQLITE_DBCONFIG_ENABLE_TRIGGER, 0, nullptr);
  sqlite3_db_config(db, SQLITE_DBCONFIG_TRUSTED_SCHEMA, 0, nullptr);
  sqlite3_db_config(db, SQLITE_DBCONFIG_DEFENSIVE, 1, nullptr);
  sqlite3_limit(db, SQLITE_LIMIT_LENGTH, 1000000);
  sqlite3_limit(db, SQLITE_LIMIT_SQL_LENGTH, 100000);
  sqlite3_limit(db, SQLITE_LIMIT_ATTACHED, 0);
  sqlite3_limit(db, SQLITE_LIMIT_VDBE_OP, 25000);
  sqlite3_limit(db, SQLITE_LIMIT_FUNCTION_ARG, 8);
  sqlite3_limit(db, SQLITE_LIMIT_VARIABLE_NUMBER, 10);
  sqlite3_limit(db, SQLITE_LIMIT_TRIGGER_DEPTH, 10);
  sqlite3_limit(db, SQLITE_LIMIT_LIKE_PATTERN_LENGTH, 50);
}

}  // namespace

Statement prepared(sqlite3* db, const std::string& sql, int& rc) {
  sqlite3_stmt* raw = nullptr;
  rc = sqlite3_prepare_v2(db, sql.c_str(), -1, &raw, nullptr);
  return Statement(raw);
}

std::string firstLine(std::string text) {
  if (auto end = text.find('\n'); end != std::string::npos) text.erase(end);
  return text;
}

bool locked(int rc) { return (rc & 0xff) == SQLITE_BUSY || (rc & 0xff) == SQLITE_LOCKED; }

Connection openProgressFile(const std::string& path, int waitMs, std::string& reason) {
  sqlite3* raw = nullptr;
  // No SQLITE_OPEN_CREATE: a missing working copy must not turn into an empty database.
  int rc = sqlite3_open_v2(path.c_str(), &raw, SQLITE_OPEN_READWRITE, nullptr);
  Connection db(raw);
  if (rc != SQLITE_OK) {
    reason = raw ? sqlite3_errmsg(raw) : sqlite3_errstr(rc);
    return Connection();
  }
  guard(db.get());
  sqlite3_extended_result_codes(db.get(), 1);  // to tell a file moved away from other read-only cases
  sqlite3_busy_timeout(db.get(), waitMs);
  return db;
}

Connection openInMemory(const std::string& bytes, std::string& reason) {
  sqlite3* raw = nullptr;
  int rc = sqlite3_open_v2(":memory:", &raw, SQLITE_OPEN_READWRITE, nullptr);
  Connection db(raw);
  if (rc != SQLITE_OK) {
    reason = raw ? sqlite3_errmsg(raw) : sqlite3_errstr(rc);
    return Connection();
  }
  guard(db.get());
  auto* copy = static_cast<unsigned char*>(sqlite3_malloc64(bytes.size() + 1));
  if (!copy) {
    reason = sqlite3_errstr(SQLITE_NOMEM);
    return Connection();
  }
  std::memcpy(copy, bytes.data(), bytes.size());
  const auto size = sqlite3_int64(bytes.size());
  // SQLite owns the copy from here: freed with the connection, or at once if refused.
  rc = sqlite3_deserialize(db.get(), "main", copy, size, size,
                           SQLITE_DESERIALIZE_FREEONCLOSE | SQLITE_DESERIALIZE_READONLY);
  if (rc != SQLITE_OK) {
    reason = sqlite3_errmsg(db.get());
    return Connection();
  }
  return db;
}

}  // namespace game
