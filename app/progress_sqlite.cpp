#include "app/progress_sqlite.h"

namespace game {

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
  // Other programs may write the file: what it holds runs nothing, and no value or
  // statement grows beyond what a row of thirty small values needs.
  sqlite3_db_config(db.get(), SQLITE_DBCONFIG_ENABLE_TRIGGER, 0, nullptr);
  sqlite3_db_config(db.get(), SQLITE_DBCONFIG_TRUSTED_SCHEMA, 0, nullptr);
  sqlite3_db_config(db.get(), SQLITE_DBCONFIG_DEFENSIVE, 1, nullptr);
  sqlite3_limit(db.get(), SQLITE_LIMIT_LENGTH, 1000000);
  sqlite3_limit(db.get(), SQLITE_LIMIT_SQL_LENGTH, 100000);
  sqlite3_limit(db.get(), SQLITE_LIMIT_ATTACHED, 0);
  sqlite3_limit(db.get(), SQLITE_LIMIT_VDBE_OP, 25000);
  sqlite3_limit(db.get(), SQLITE_LIMIT_FUNCTION_ARG, 8);
  sqlite3_limit(db.get(), SQLITE_LIMIT_VARIABLE_NUMBER, 10);
  sqlite3_limit(db.get(), SQLITE_LIMIT_TRIGGER_DEPTH, 10);
  sqlite3_limit(db.get(), SQLITE_LIMIT_LIKE_PATTERN_LENGTH, 50);
  sqlite3_extended_result_codes(db.get(), 1);  // to tell a file moved away from other read-only cases
  sqlite3_busy_timeout(db.get(), waitMs);
  return db;
}

}  // namespace game
