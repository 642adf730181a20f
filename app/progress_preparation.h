#pragma once
// Makes the working copy of the progress file ready before the store opens it:
// one preparing copy of the game at a time, leftovers of ended copies, the marker,
// the template copy, and the verdict on a working copy that may be damaged.
#include <string>

#include "app/progress_sqlite.h"

namespace pf {
class Files;
class Platform;
}  // namespace pf

namespace game {

// How long a statement waits for another program to let go of the file: short
// enough that no screen visibly stalls.
inline constexpr int kProgressWaitMs = 150;

struct PreparedProgress {
  std::string working;        // the working copy's path; empty when nothing is kept on disk
  Connection db;              // open on it, or null when it cannot be opened now
  bool markerPending = false; // the template landed, but its marker could not be written
  // The template could not be copied for want of descriptors or memory: the next
  // reading prepares again, as the system may have them then.
  bool preparationPending = false;
};

// Console lines as the game prints them; never throws, never shows the child anything.
PreparedProgress prepareProgress(pf::Platform& platform);

// Opens the progress file at `path` when it is a regular file (and so is its
// journal, if any); null with the reason otherwise.
Connection openProgressFileAt(const pf::Files& files, const std::string& path, std::string& reason);

// Writes the marker, when no other copy of the game is preparing the folder.
bool writeProgressMarker(const pf::Files& files);

}  // namespace game
