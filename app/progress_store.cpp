#include "app/progress_store.h"

#include <sqlite3.h>

#include <cctype>
#include <cstdlib>

#include "app/level_codes.h"
#include "platform/core/platform.h"

namespace game {

namespace {

constexpr const char* kDatabase = "PobbletonDb.sqlite";
constexpr const char* kTemplate = "data/PobbletonDb.sqlite";
constexpr const char* kMarker = "AppVersion";

struct StatementDeleter {
  void operator()(sqlite3_stmt* s) const { sqlite3_finalize(s); }
};
using Statement = std::unique_ptr<sqlite3_stmt, StatementDeleter>;

struct ConnectionDeleter {
  void operator()(sqlite3* db) const { sqlite3_close_v2(db); }
};
using Connection = std::unique_ptr<sqlite3, ConnectionDeleter>;

ProgressValue valueOf(sqlite3_stmt* row, int column) {
  switch (sqlite3_column_type(row, column)) {
    case SQLITE_INTEGER: return ProgressValue::ofNumber(double(sqlite3_column_int64(row, column)));
    case SQLITE_FLOAT: return ProgressValue::ofNumber(sqlite3_column_double(row, column));
    case SQLITE_TEXT: {
      auto text = reinterpret_cast<const char*>(sqlite3_column_text(row, column));
      return ProgressValue::ofText(text ? text : "");
    }
    default: return {};
  }
}

// Copies the template over the working copy through a temporary file and a rename,
// so the working copy is either the old file or the whole template, never a part.
bool copyTemplate(pf::Platform& p) {
  const pf::Files& files = p.files;
  std::optional<std::string> data = files.read(files.resourcePath(kTemplate));
  if (!data || data->empty()) {
    p.console.print("DATABASE COPY FAILED: cannot read the template " + files.resourcePath(kTemplate));
    return false;
  }
  std::string working = files.documentsPath(kDatabase);
  std::string temporary = working + ".tmp";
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

}  // namespace

double ProgressValue::numeric() const {
  if (type == Type::Number) return number;
  if (type != Type::Text) return 0;
  const char* begin = text.c_str();
  char* end = nullptr;
  double n = std::strtod(begin, &end);
  if (end == begin) return 0;
  while (*end && std::isspace(static_cast<unsigned char>(*end))) ++end;
  return *end ? 0 : n;
}

struct ProgressStore::Impl {
  pf::Console& console;
  Connection db;

  void report(const std::string& what) {
    console.print("PROGRESS DATABASE: " + what + ": " + (db ? sqlite3_errmsg(db.get()) : "not open"));
  }

  Statement prepare(const std::string& sql) {
    if (!db) return nullptr;
    sqlite3_stmt* s = nullptr;
    if (sqlite3_prepare_v2(db.get(), sql.c_str(), -1, &s, nullptr) != SQLITE_OK) {
      sqlite3_finalize(s);
      report("cannot prepare \"" + sql + "\"");
      return nullptr;
    }
    return Statement(s);
  }
};

ProgressStore::ProgressStore(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}
ProgressStore::~ProgressStore() = default;

std::unique_ptr<ProgressStore> ProgressStore::prepareAndOpen(pf::Platform& p) {
  const pf::Files& files = p.files;
  std::string marker = files.documentsPath(kMarker);
  std::string working = files.documentsPath(kDatabase);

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

  auto impl = std::make_unique<Impl>(Impl{p.console, nullptr});
  sqlite3* raw = nullptr;
  // No SQLITE_OPEN_CREATE: a missing working copy must not turn into an empty database.
  int rc = sqlite3_open_v2(working.c_str(), &raw, SQLITE_OPEN_READWRITE, nullptr);
  impl->db.reset(raw);
  if (rc != SQLITE_OK) {
    impl->report("cannot open " + working);
    impl->db.reset();
  }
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
  Statement select = impl_->prepare("SELECT * FROM LevelCompleted WHERE rowid=1");
  if (!select) return {};
  int rc = sqlite3_step(select.get());
  if (rc != SQLITE_ROW) {
    if (rc != SQLITE_DONE) impl_->report("cannot read LevelCompleted");
    return {};
  }
  ProgressRow row(columns().size());
  int count = sqlite3_column_count(select.get());
  for (int c = 0; c < count; ++c) {
    const char* name = sqlite3_column_name(select.get(), c);
    if (!name) continue;
    for (std::size_t k = 0; k < columns().size(); ++k)
      if (sqlite3_stricmp(name, columns()[k].c_str()) == 0) row[k] = valueOf(select.get(), c);
  }
  return row;
}

bool ProgressStore::isCompleted(const std::string& levelCode) {
  std::optional<int> stage = stageNumberForLevel(levelCode);
  if (!stage) return false;
  ProgressRow row = readRow();
  return !row.empty() && row[std::size_t(*stage - 11)].completed();
}

void ProgressStore::markCompleted(const std::string& levelCode) {
  std::optional<std::string> column = columnForLevel(levelCode);
  if (!column) {
    impl_->console.print("PROGRESS DATABASE: no stage for level code \"" + levelCode + "\"");
    return;
  }
  // The column name comes only from the fixed list above; the value is bound.
  Statement update = impl_->prepare("UPDATE LevelCompleted SET " + *column + "=?1 WHERE rowid=1;");
  if (!update) return;
  sqlite3_bind_text(update.get(), 1, "1", -1, SQLITE_STATIC);
  if (sqlite3_step(update.get()) != SQLITE_DONE) impl_->report("cannot update " + *column);
}

}  // namespace game
