#pragma once
// Small real SQLite files for the progress tests: a template and direct SQL on a file.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace testing_support {

inline void runSql(const std::string& path, const std::string& sql) {
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
  char* error = nullptr;
  int rc = sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &error);
  std::string message = error ? error : "";
  sqlite3_free(error);
  sqlite3_close(db);
  ASSERT_EQ(rc, SQLITE_OK) << message << " in " << sql;
}

// The first value of a query, as text ("<null>" for NULL, "<error>" when it fails).
inline std::string querySql(const std::string& path, const std::string& sql) {
  sqlite3* db = nullptr;
  sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr);
  sqlite3_stmt* s = nullptr;
  std::string out = "<error>";
  if (sqlite3_prepare_v2(db, sql.c_str(), -1, &s, nullptr) == SQLITE_OK && sqlite3_step(s) == SQLITE_ROW) {
    auto text = sqlite3_column_text(s, 0);
    out = text ? reinterpret_cast<const char*>(text) : "<null>";
  }
  sqlite3_finalize(s);
  sqlite3_close(db);
  return out;
}

// A progress database in its first-start state: one row, thirty zeros. The columns
// carry no declared type, so each value keeps the type it is written with.
inline void writeProgressDatabase(const std::string& path) {
  std::filesystem::create_directories(std::filesystem::path(path).parent_path());
  std::filesystem::remove(path);
  std::string columns, zeros;
  for (int stage = 11; stage <= 40; ++stage) {
    columns += std::string(stage == 11 ? "" : ", ") + "Level" + std::to_string(stage);
    zeros += std::string(stage == 11 ? "" : ", ") + "0";
  }
  runSql(path, "CREATE TABLE LevelCompleted (" + columns + "); INSERT INTO LevelCompleted VALUES (" + zeros + ");");
}

// Another program with the progress file open in a transaction until it lets go:
// "BEGIN; SELECT ..." reads (other readers go on, no writer can finish),
// "BEGIN EXCLUSIVE" writes (nobody else reads or writes).
class OtherProgram {
 public:
  OtherProgram(const std::string& path, const std::string& sql) {
    EXPECT_EQ(sqlite3_open(path.c_str(), &db_), SQLITE_OK);
    char* error = nullptr;
    EXPECT_EQ(sqlite3_exec(db_, sql.c_str(), nullptr, nullptr, &error), SQLITE_OK) << (error ? error : "") << " in " << sql;
    sqlite3_free(error);
  }
  ~OtherProgram() { letGo(); }
  OtherProgram(const OtherProgram&) = delete;
  OtherProgram& operator=(const OtherProgram&) = delete;

  void letGo() {
    if (!db_) return;
    sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
    sqlite3_close(db_);
    db_ = nullptr;
  }

 private:
  sqlite3* db_ = nullptr;
};

inline std::string readBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

inline void writeBytes(const std::string& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

}  // namespace testing_support
