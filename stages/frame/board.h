#pragma once
// Where new items go and which colours they get: the free cell list (or a stage's
// own placement) and the colour pool. Draws from an empty list give nothing.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/core/geometry.h"
#include "platform/core/random.h"

namespace frame {

// Hands out places for new items and takes places back.
class Placement {
 public:
  virtual ~Placement() = default;
  virtual std::optional<pf::Point> take() = 0;
  virtual void giveBack(pf::Point p) = 0;
};

// The free cell list: the fifteen cells of the grid, drawn at random, returns appended.
class FreeCellList : public Placement {
 public:
  FreeCellList(pf::Random& random, std::vector<pf::Point> cells) : random_(random), cells_(std::move(cells)) {}
  std::optional<pf::Point> take() override;
  void giveBack(pf::Point p) override { cells_.push_back(p); }
  const std::vector<pf::Point>& cells() const { return cells_; }

 private:
  pf::Random& random_;
  std::vector<pf::Point> cells_;
};

// The colour pool. Entries are told apart by serial, so that a drawn entry can
// leave later even when others have been appended or removed meanwhile.
class ColourPool {
 public:
  struct Draw {
    std::string colour;
    std::uint64_t serial;
  };
  ColourPool(pf::Random& random, const std::vector<std::string>& colours);

  std::optional<Draw> draw();
  void remove(std::uint64_t serial);
  // Takes out one entry of this colour, if one is left.
  void removeColour(const std::string& colour);
  void giveBack(const std::string& colour);
  bool empty() const { return entries_.empty(); }
  std::vector<std::string> colours() const;

 private:
  pf::Random& random_;
  std::vector<Draw> entries_;
  std::uint64_t nextSerial_ = 1;
};

}  // namespace frame
