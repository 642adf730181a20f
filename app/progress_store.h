#pragma once
// The progress database: the template copied into the documents directory, the
// marker file, the one row of LevelCompleted.
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/progress_value.h"

namespace pf {
class Platform;
}

namespace game {

class ProgressStore {
 public:
  ~ProgressStore();

  // Prepares the working copy (progress_preparation.h) and opens it. Console lines
  // as the game prints them; never throws, never shows the child anything.
  static std::unique_ptr<ProgressStore> prepareAndOpen(pf::Platform& platform);

  // The thirty columns Level11..Level40 in table order.
  static const std::vector<std::string>& columns();
  // The column of a level code ("1".."10" -> Level11..Level20, "21".."40" -> Level21..Level40).
  static std::optional<std::string> columnForLevel(const std::string& levelCode);

  // Every reading and completion first looks at the file now at the path: one put
  // there by another program is opened, and this run's completions written to it.

  // "SELECT * FROM LevelCompleted WHERE rowid=1", one value per column in order, taken
  // by name (a missing column reads as Missing). When the file cannot be read now
  // (locked by another program, say), the row as last read; empty if none was.
  // Completions not yet written count as completed.
  ProgressRow readRow();
  // True when the stage's column holds the text "1" or the number 1.
  bool isCompleted(const std::string& levelCode);
  // Sets the stage's column to '1'; the result is ignored by the game. A completion
  // the file does not take now is kept and written at the next reading or completion.
  void markCompleted(const std::string& levelCode);
  // The last chance for kept completions, waiting longer for the file; at the game's end.
  void writeKeptBeforeExit();

 private:
  struct Impl;
  explicit ProgressStore(std::unique_ptr<Impl> impl);
  std::unique_ptr<Impl> impl_;
};

}  // namespace game
