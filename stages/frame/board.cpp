/*
 * Keeps the two stocks that new items draw from, free cells and colours. A cell leaves its list
 * when taken, whereas a drawn colour stays in the pool until it is removed by serial or by name.
 */
#include "stages/frame/board.h"

#include <algorithm>

namespace frame {

std::optional<pf::Point> FreeCellList::take() {
  if (cells_.empty()) return std::nullopt;
  auto at = cells_.begin() + std::ptrdiff_t(random_.index(cells_.size()));
  pf::Point p = *at;
  cells_.erase(at);
  return p;
}

ColourPool::ColourPool(pf::Random& random, const std::vector<std::string>& colours) : random_(random) {
  for (const auto& c : colours) giveBack(c);
}

// Two draws with no removal between them can return the same entry.
std::optional<ColourPool::Draw> ColourPool::draw() {
  if (entries_.empty()) return std::nullopt;
  return entries_[random_.index(entries_.size())];
}

void ColourPool::remove(std::uint64_t serial) {
  std::erase_if(entries_, [&](const Draw& d) { return d.serial == serial; });
}

void ColourPool::removeColour(const std::string& colour) {
  auto it = std::find_if(entries_.begin(), entries_.end(), [&](const Draw& d) { return d.colour == colour; });
  if (it != entries_.end()) entries_.erase(it);
}

// A returned colour gets a fresh serial, so a late removal by its old serial cannot take it out.
void ColourPool::giveBack(const std::string& colour) { entries_.push_back({colour, nextSerial_++}); }

std::vector<std::string> ColourPool::colours() const {
  std::vector<std::string> out;
  for (const auto& e : entries_) out.push_back(e.colour);
  return out;
}

}  // namespace frame
