// The scene side of the frame: build, pause and resume, fills, the cartoon peek,
// completion and the clean-up when the stage is left.
#include "stages/frame/stage_frame.h"

#include "app/cell_grid.h"
#include "app/progress_store.h"

namespace frame {

// look_ is set from script_ and so must be initialised after it, which the order of the members in
// the class decides. A script without a look gets ColourDiscs.
StageFrame::StageFrame(game::Game& game, StageScript script)
    : game_(game),
      p_(game.platform),
      script_(std::move(script)),
      look_(script_.look ? script_.look : std::make_shared<ColourDiscs>()),
      clock_(game.platform.scheduler) {}

// Callbacks hold this, so the ones that outlive the stage must find the clock closed.
StageFrame::~StageFrame() { clock_.close(); }

void addScriptStage(game::Game& game, StageScript script) {
  // The name is copied out first, because the script is then moved into the factory; each stage
  // made later gets its own copy of it.
  std::string name = script.params.sceneName;
  game.platform.scenes.add(name, [&game, script = std::move(script)] { return std::make_unique<StageFrame>(game, script); });
}

void addScriptStages(game::Game& game, std::initializer_list<StageScript (*)()> scripts) {
  for (auto script : scripts) addScriptStage(game, script());
}

std::unique_ptr<Placement> StageFrame::makePlacement() {
  return std::make_unique<FreeCellList>(p_.random, game::cellGrid(W_, H_));
}

std::unique_ptr<Mover> StageFrame::makeMover(DriftBoard board) {
  return std::make_unique<DriftSlots>(std::move(board), script_.params);
}

void StageFrame::onWillShow() { build(); }

void StageFrame::onDidShow() { p_.scenes.removePreviousScene(); }

void StageFrame::onWillHide() { cleanUp(); }

void StageFrame::build() {
  const StageParams& sp = script_.params;
  game_.globals.currentLevel = sp.levelCode;
  W_ = game_.globals.W;
  H_ = game_.globals.H;
  // Opened before anything is built, since a callback made on a closed clock would never run.
  clock_.open();

  // A fresh board: nothing of an earlier showing carries over.
  waveCounter_ = sp.waveCounterBase;
  pool_ = std::make_unique<ColourPool>(p_.random, sp.colourPool);
  placement_ = makePlacement();
  pieces_.clear();
  outlines_.clear();
  built_.clear();
  letters_.clear();
  latestDraw_.clear();
  wavesActive_ = 0;
  keptDraw_.reset();
  held_.reset();
  dragLock_ = false;
  peek_ = lastFill_ = pf::ObjectId{};
  // With moving outlines a slot drives the outline at the index it is given.
  mover_ = makeMover(DriftBoard{p_.display, clock_, W_, H_, [this](int i) {
                                  // The object is looked up at each call, because the lists are
                                  // filled only after the mover is made; a piece taken out of play
                                  // gives the empty id.
                                  const auto& driven = outlinesDrift() ? outlines_ : pieces_;
                                  return i >= 0 && i < int(driven.size()) ? driven[i].object : pf::ObjectId{};
                                }});

  if (sp.buildOrder == BuildOrder::BackgroundInView) {
    background_ = makeBackground(view());
    pauseButton_ = makePauseButton();
    stageGroup_ = p_.display.newGroup(view());
  } else {
    pauseButton_ = makePauseButton();
    stageGroup_ = p_.display.newGroup(view());
    background_ = makeBackground(stageGroup_);
    // The background fills the screen inside a group made after the button, so the button has to
    // be lifted over it again.
    p_.display.toFront(pauseButton_);
  }
  buildWave();
}

pf::ObjectId StageFrame::makeBackground(pf::ObjectId parent) {
  int n = p_.random.between(1, 5);
  bool iPad = p_.system.device().model == "iPad";
  // Draw 3 gives bg3.png on an iPad and bg13.png elsewhere.
  std::string path = game_.image((iPad ? "bg" : "bg1") + std::to_string(n) + ".png");
  pf::ObjectId bg = p_.display.newImage(parent, path, W_, H_);
  p_.display.find(bg)->setPosition(W_ / 2, H_ / 2);
  return bg;
}

pf::ObjectId StageFrame::makePauseButton() {
  std::string path = game_.image("buttons/pause_button.png");
  float width = W_ / 20.42f, height = 0;
  if (auto natural = p_.display.resources().imageSize(path); natural && natural->width > 0)
    height = width * natural->height / natural->width;
  pf::ButtonSpec spec;
  spec.id = "PAUSE";
  spec.defaultImage = spec.overImage = path;
  spec.width = width;
  spec.onEvent = [this](pf::ButtonPhase phase, const std::string&) {
    if (!clock_.isOpen()) return;
    if (phase == pf::ButtonPhase::Press)
      p_.audio.play(game_.globals.sounds.buttonClickedAudio, game::channel::Click);
    else
      pause();
  };
  pf::ObjectId button = p_.buttons.create(view(), std::move(spec));
  // With W 1920 and H 1080 the margins to the right and top edges are 10 each; the button is about
  // 94 wide, so its centre lies at about x 1863.
  p_.display.find(button)->setPosition(W_ - W_ / 192 - width / 2, H_ / 108 + height / 2);
  return button;
}

void StageFrame::pause() {
  p_.buttons.setEnabled(pauseButton_, false);
  // Without handlers the pieces can't be dragged under the overlay; resumeGame gives them back.
  // The Click channel is left out below, so the button's own sound plays out.
  for (auto& piece : pieces_)
    if (auto* o = p_.display.find(piece.object); o && o->visible) o->onTouch = nullptr;
  clock_.pauseAll();
  for (int c : {game::channel::Pickup, game::channel::Chime, game::channel::Voice}) p_.audio.pause(c);
  p_.scenes.showOverlay("PauseScreen", pf::SceneEffect::fade(timing::PauseFade));
}

void StageFrame::resumeGame() {
  // Resuming does nothing once the stage is no longer the current scene or has been cleaned up.
  if (p_.scenes.currentName() != name() || !clock_.isOpen()) return;
  p_.buttons.setEnabled(pauseButton_, true);
  giveEveryPlayablePieceAHandler();
  clock_.resumeAll();
  for (int c : {game::channel::Pickup, game::channel::Chime, game::channel::Voice}) p_.audio.resume(c);
}

void StageFrame::completion() {
  if (game_.db) game_.db->markCompleted(script_.params.levelCode);
  p_.scenes.gotoScene("LevelComplete");
}

void StageFrame::layFill(const Item& matched) {
  const StageParams& sp = script_.params;
  auto& d = p_.display;
  // Piling keeps the background and the earlier fills; the other styles hold one fill at a time.
  if (sp.fill != Fill::Piling) {
    d.remove(background_);
    d.remove(lastFill_);
  }
  // With W 1200 that is 1800 for Replacing and 2000 for the others.
  float width = sp.fill == Fill::Replacing ? W_ + W_ / 2 : W_ + W_ / 1.5f;
  // The fill is the matched piece's own picture, grown past the screen.
  lastFill_ = d.newImageWide(stageGroup_, game_.image(look_->image(ItemKind::Piece, matched.colour, matched.form)),
                             width);
  pf::DisplayObject* fill = d.find(lastFill_);
  fill->setPosition(W_ / 2, H_ / 2);
  if (sp.fill == Fill::Piling) fill->xScale = fill->yScale = sp.fillScale;
  if (sp.fill == Fill::Replacing && sp.replacingFillToBack) d.toBack(lastFill_);
  if (sp.fill == Fill::Covering) d.toFront(pauseButton_);
}

void StageFrame::raise(const std::vector<Raise>& order, int matchedPiece, int matchedOutline) {
  // Each object is lifted over those before it, so the last entry of the order ends on top.
  for (Raise r : order) {
    if (r == Raise::Peek) p_.display.toFront(peek_);
    if (r == Raise::OtherPieces)
      for (int i = 0; i < int(pieces_.size()); ++i)
        if (i != matchedPiece) p_.display.toFront(pieces_[i].object);
    if (r == Raise::Outlines)
      for (const auto& o : outlines_) p_.display.toFront(o.object);
    if (r == Raise::OtherOutlines)
      for (int j = 0; j < int(outlines_.size()); ++j)
        if (j != matchedOutline) p_.display.toFront(outlines_[j].object);
  }
}

void StageFrame::peek() {
  const auto& animals = game_.globals.cartoonImageArr;
  if (p_.display.alive(peek_) || animals.empty()) return;
  const std::string& path = animals[std::size_t(p_.random.between(1, int(animals.size())) - 1)];
  auto underscore = path.find('_');
  // The side is the word between the first underscore and .png: cat_left.png enters from the left,
  // any other word or a name without an underscore from the right.
  auto dot = path.find(".png", underscore == std::string::npos ? 0 : underscore);
  bool left = underscore != std::string::npos && path.substr(underscore + 1, dot - underscore - 1) == "left";

  peek_ = p_.display.newImageWide(stageGroup_, game_.image(path), W_ / 4);
  pf::DisplayObject* animal = p_.display.find(peek_);
  float w = animal->width;
  // Half the animal's width sets both ends: with W 1200 and width 300 the left one slides from
  // -150 to 150, the right one from 1350 to 1050.
  float outside = left ? -w / 2 : W_ + w / 2, inside = left ? w / 2 : W_ - w / 2;
  animal->setPosition(outside, H_ / 2);

  pf::ObjectId shown = peek_;
  pf::Tween slideIn;
  slideIn.x = inside;
  slideIn.time = timing::PeekSlide;
  slideIn.onComplete = [this, shown, outside] {
    pf::Tween slideOut;
    slideOut.x = outside;
    slideOut.time = timing::PeekSlide;
    slideOut.onComplete = [this, shown] {
      // peek_ is emptied only if it still names this animal; until the animal is gone, peek
      // refuses a second one.
      if (p_.scenes.currentName() != name() || peek_ != shown) return;
      p_.display.remove(shown);
      peek_ = pf::ObjectId{};
    };
    clock_.tween(Track::Peek, shown, std::move(slideOut));
  };
  clock_.tween(Track::Peek, shown, std::move(slideIn));
}

void StageFrame::cleanUp() {
  auto& d = p_.display;
  clock_.close();  // from here on no callback of this showing runs
  clock_.cancelAll();
  d.remove(pauseButton_);
  for (auto& piece : pieces_) d.remove(piece.object);
  pieces_.clear();
  for (auto& o : outlines_) d.remove(o.object);
  outlines_.clear();
  d.remove(lastFill_);
  d.remove(background_);
  d.remove(peek_);
  // Unlike cancelAll above, this goes to the game's shared scheduler, so transitions started
  // outside this clock are stopped too.
  p_.scheduler.cancelAllTransitions();
  for (int c : {game::channel::Voice, game::channel::Chime, game::channel::Pickup}) p_.audio.stop(c);
  p_.audio.release(voice_);
  voice_ = pf::SoundHandle{};
  // mover_ is empty if the stage was never built.
  if (mover_) mover_->clear();
  d.remove(stageGroup_);
  held_.reset();
  dragLock_ = false;
}

}  // namespace frame
