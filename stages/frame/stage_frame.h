#pragma once
// The stage frame: the one engine every stage runs on. A stage hands it its
// script (parameters, waves, advance rows) and its item look; where a stage truly
// differs it overrides one of the variation points below.
#include <initializer_list>
#include <map>
#include <memory>
#include <optional>
#include <vector>

#include "app/game.h"
#include "app/stage_scene.h"
#include "stages/frame/board.h"
#include "stages/frame/drift.h"
#include "stages/frame/item_look.h"
#include "stages/frame/stage_clock.h"
#include "stages/frame/stage_script.h"

namespace frame {

struct Item {
  pf::ObjectId object;  // none once a stage took the item out of play
  ItemKind kind = ItemKind::Piece;
  std::string id, colour, form;
  char letter = 0;
  int wave = 0;
  pf::Point startCell;
  bool matched = false;  // a piece placed, or an outline that took one
  pf::TimerHandle reDrift;
  pf::Point matchGrab;  // where the touch that matched it began
};

class StageFrame : public game::StageScene {
 public:
  // The script's look is the world's item kind (the colour world's discs if it has none).
  StageFrame(game::Game& game, StageScript script);
  ~StageFrame() override;

  void onWillShow() override;
  void onDidShow() override;
  void onWillHide() override;
  void resumeGame() override;

  // What tests and stages may look at.
  const StageParams& params() const { return script_.params; }
  const std::vector<Item>& pieces() const { return pieces_; }
  const std::vector<Item>& outlines() const { return outlines_; }
  bool dragLocked() const { return dragLock_; }
  int waveCounter() const { return waveCounter_; }
  int wavesBuilt() const { return int(built_.size()); }
  int wavesScripted() const { return int(script_.waves.size()); }
  pf::ObjectId pauseButton() const { return pauseButton_; }
  pf::ObjectId stageGroup() const { return stageGroup_; }
  pf::ObjectId background() const { return background_; }
  pf::ObjectId lastFill() const { return lastFill_; }
  pf::ObjectId peekAnimal() const { return peek_; }
  StageClock& clock() { return clock_; }
  Mover& mover() { return *mover_; }
  Placement& placement() { return *placement_; }
  ColourPool& colourPool() { return *pool_; }

 protected:
  // Variation points: where new items are placed, what makes items drift, and
  // where a piece stands that takes no place of the placement (none: it takes one).
  virtual std::unique_ptr<Placement> makePlacement();
  virtual std::unique_ptr<Mover> makeMover(DriftBoard board);
  virtual std::optional<pf::Point> standingPoint(int /*piece*/, const pf::DisplayObject& /*object*/) {
    return std::nullopt;
  }

  game::Game& game_;
  pf::Platform& p_;

 private:
  struct ItemRef {
    ItemKind kind;
    int index = -1;  // -1: not made (nothing left to draw)
  };
  struct Chain {
    int wave;
    std::vector<IntroStep> order;
  };
  struct DrawInPool {  // a letter's draw, still in the pool until it is removed
    char letter;
    std::uint64_t serial;
  };

  // Scene side.
  void build();
  pf::ObjectId makeBackground(pf::ObjectId parent);
  pf::ObjectId makePauseButton();
  void pause();
  void cleanUp();
  void completion();
  void peek();
  void layFill(const Item& matched);
  void raise(const std::vector<Raise>& order, int matchedPiece, int matchedOutline);

  // Board side.
  void buildWave();
  void removeWave(int wave);
  void takeOutOfPlay(int piece);
  std::optional<ItemRef> makeItem(const ItemToken& token, int wave);
  std::optional<ColourPool::Draw> drawFor(char letter);
  void placeTimed(std::shared_ptr<Chain> chain, std::size_t k);
  void pulse(std::shared_ptr<Chain> chain, std::size_t k);
  const Item* shownByPulse(const Item* item) const;
  void grown(std::shared_ptr<Chain> chain, std::size_t k);
  void shrunk(std::shared_ptr<Chain> chain, std::size_t k);
  void pulseHalf(const Item* item, pf::Tween half, std::function<void()> then);
  Link linkOf(const Chain& chain, std::size_t k) const;
  void activate(int wave);
  void giveHandler(int piece);
  void giveEveryPlayablePieceAHandler();
  bool onTouch(int piece, const pf::TouchEvent& e);
  bool outlinesDrift() const { return script_.params.drift == DriftVariant::VerticalOutlines; }
  void leave(const ColourLeave& leave);
  std::optional<int> matchFor(int piece) const;
  void match(int piece, int outline);
  void playVoice(const std::string& itemId);
  void zoomStart(int piece, int outline);
  void zoomEnd(int piece, int outline);
  void advance(int piece, int outline);
  void runSteps(const std::vector<Step>& steps, int piece, int outline);
  int remainingCount() const;
  Item* itemAt(const ItemRef& ref);

  StageScript script_;
  std::shared_ptr<const ItemLook> look_;
  StageClock clock_;
  float W_ = 0, H_ = 0;

  pf::ObjectId background_, pauseButton_, stageGroup_, lastFill_, peek_;
  std::unique_ptr<Placement> placement_;
  std::unique_ptr<ColourPool> pool_;
  std::unique_ptr<Mover> mover_;
  std::vector<Item> pieces_, outlines_;
  std::vector<std::vector<ItemRef>> built_;  // per wave built, aligned with Wave::items
  std::map<char, std::string> letters_;      // colour of each draw
  std::string latestDraw_;
  int wavesActive_ = 0;
  std::optional<DrawInPool> keptDraw_;  // a wave's kept last draw: leaves with its colour's next item or before the next draw
  int waveCounter_ = 0;
  bool dragLock_ = false;
  std::optional<int> held_;  // the piece the current touch began on
  pf::Point grabPosition_;
  pf::SoundHandle voice_;
};

// Registers a stage that is pure data on the frame under its scene name; every
// showing gets a fresh frame on the one script.
void addScriptStage(game::Game& game, StageScript script);
// The same for each of a world's scripts, each built once at registration.
void addScriptStages(game::Game& game, std::initializer_list<StageScript (*)()> scripts);

}  // namespace frame
