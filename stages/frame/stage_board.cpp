// The board side of the frame: waves and their intro chains, touch, the match
// sequence, wrong drops and the advance decision.
#include "stages/frame/stage_frame.h"

namespace frame {

// Items are named by kind and list index, not by pointer, because the lists grow with each wave
// and may move their entries. Index -1 stands for an item that was not made and gives nullptr, so
// callers must test the result.
Item* StageFrame::itemAt(const ItemRef& ref) {
  auto& list = ref.kind == ItemKind::Piece ? pieces_ : outlines_;
  return ref.index >= 0 && ref.index < int(list.size()) ? &list[ref.index] : nullptr;
}

// ---- Waves ------------------------------------------------------------------

void StageFrame::buildWave() {
  int wave = int(built_.size());
  if (wave >= int(script_.waves.size())) return;
  const Wave& w = script_.waves[wave];
  const StageParams& sp = script_.params;
  if (!sp.waveCounterAtActivation) waveCounter_ += 1;
  if (sp.removePreviousWave && wave > 0) removeWave(wave - 1);

  auto chain = std::make_shared<Chain>();
  chain->wave = wave;
  chain->order = w.intro;
  if (chain->order.empty())
    for (int i = 0; i < int(w.items.size()); ++i) chain->order.push_back({i});

  if (sp.chain == ChainStyle::Timed) {
    // The entry has to exist before the first placeTimed, which writes into it by wave and item.
    // Items not placed yet stay at -1 and are passed over by whoever looks them up.
    built_.emplace_back(w.items.size(), ItemRef{ItemKind::Piece, -1});
    for (std::size_t k = 0; k < chain->order.size(); ++k) {
      if (chain->order[k].at == 0)
        placeTimed(chain, k);
      else
        clock_.after(Track::StageTimer, chain->order[k].at, [this, chain, k] { placeTimed(chain, k); });
    }
    return;
  }

  std::vector<ItemRef> refs;
  if (sp.colourRule == ColourRule::Scripted) {
    // afterItem is an index in the wave: -1 takes a colour out before the first item, 0 after the
    // first and before the second, so that the draws that follow no longer find it.
    auto leavesAfter = [&](int item) {
      for (const ColourLeave& l : w.leaves)
        if (l.afterItem == item) leave(l);
    };
    leavesAfter(-1);
    for (int i = 0; i < int(w.items.size()); ++i) {
      const ItemToken& token = w.items[i];
      // A letter keeps its colour for the whole showing, so an outline and a piece with the same
      // letter come out alike, in this wave or a later one.
      if (!letters_.count(token.letter)) drawFor(token.letter);
      auto ref = makeItem(token, wave);
      // An item that was not made still fills its place, because intro steps, slots and returned
      // cells name items by their index in the wave.
      refs.push_back(ref ? *ref : ItemRef{token.kind, -1});
      leavesAfter(i);
    }
  } else {
    // Here a draw leaves the pool only when the next new letter is about to be drawn or the wave
    // ends. With letters A, A, B: A is drawn and stays in, the second A reuses it, A's draw is
    // removed just before B is drawn, and B's goes after the loop, unless keepLastDraw carries it
    // into the next waves as keptDraw_.
    DrawInPool lastDraw{};  // the wave's latest draw
    bool lastDrawInPool = false;
    for (const ItemToken& token : w.items) {
      if (!letters_.count(token.letter)) {
        if (keptDraw_) pool_->remove(keptDraw_->serial), keptDraw_.reset();
        if (lastDrawInPool) pool_->remove(lastDraw.serial);
        auto drawn = drawFor(token.letter);
        lastDrawInPool = drawn.has_value();
        if (drawn) lastDraw = DrawInPool{token.letter, drawn->serial};
      }
      auto ref = makeItem(token, wave);
      refs.push_back(ref ? *ref : ItemRef{token.kind, -1});
      // A kept draw leaves once a later wave has made an item of its colour.
      if (keptDraw_ && keptDraw_->letter == token.letter)
        pool_->remove(keptDraw_->serial), keptDraw_.reset();
    }
    if (lastDrawInPool) {
      if (w.keepLastDraw)
        keptDraw_ = lastDraw;
      else
        pool_->remove(lastDraw.serial);
    }
  }
  built_.push_back(refs);
  if (!chain->order.empty()) pulse(chain, 0);
}

// A scripted leave takes the letter's colour out by value; nothing if it has left.
void StageFrame::leave(const ColourLeave& leave) {
  if (auto colour = letters_.find(leave.letter); colour != letters_.end()) pool_->removeColour(colour->second);
}

// A colour for a new letter; it stays in the pool until the caller removes it.
std::optional<ColourPool::Draw> StageFrame::drawFor(char letter) {
  auto drawn = pool_->draw();
  if (drawn) {
    letters_[letter] = drawn->colour;
    latestDraw_ = drawn->colour;
  }
  return drawn;
}

// One step of a timed chain: a piece draws its colour, which leaves the pool at
// once; the item pulses in; after the wave's last item the wave is activated.
void StageFrame::placeTimed(std::shared_ptr<Chain> chain, std::size_t k) {
  int item = chain->order[k].item;
  const ItemToken& token = script_.waves[chain->wave].items[item];
  if (!letters_.count(token.letter))
    if (auto drawn = drawFor(token.letter)) pool_->remove(drawn->serial);
  if (auto ref = makeItem(token, chain->wave)) built_[chain->wave][item] = *ref;
  pulse(chain, k);
  // Activation hangs on the last entry of the order, not on the latest time. An entry placed after
  // it would still be at -1 when activate runs and would get neither handler nor slot there, so
  // the last entry must not come before the others.
  if (k + 1 == chain->order.size()) activate(chain->wave);
}

// Takes the items of a wave out of play; their list entries stay, holding nothing.
void StageFrame::removeWave(int wave) {
  for (int i = 0; i < int(pieces_.size()); ++i)
    if (pieces_[i].wave == wave) takeOutOfPlay(i);
  for (auto& o : outlines_) {
    if (o.wave != wave) continue;
    p_.display.remove(o.object);
    o.object = pf::ObjectId{};
  }
}

// The piece stops, loses its pending re-drift and its image; its list entry
// stays so that the indices of the others hold, but names no object any more.
void StageFrame::takeOutOfPlay(int piece) {
  mover_->grab(piece);
  clock_.cancel(pieces_[piece].reDrift);
  if (held_ == piece) held_.reset();
  p_.display.remove(pieces_[piece].object);
  pieces_[piece].object = pf::ObjectId{};
}

// The new item's index is the length of its list, and entries are not erased while the stage is
// shown, so the returned reference stays good until the clean-up.
std::optional<StageFrame::ItemRef> StageFrame::makeItem(const ItemToken& token, int wave) {
  auto colour = letters_.find(token.letter);
  if (colour == letters_.end()) return std::nullopt;  // the pool had nothing left
  auto& list = token.kind == ItemKind::Piece ? pieces_ : outlines_;
  int index = int(list.size());

  Item item;
  item.kind = token.kind;
  item.colour = colour->second;
  item.form = std::string(token.form);
  item.id = look_->itemId(item.colour, item.form);
  item.letter = token.letter;
  item.wave = wave;
  float width = W_ / look_->widthDivisor(item.form);
  item.object = p_.display.newImageWide(stageGroup_, game_.image(look_->image(token.kind, item.colour, item.form)), width);
  pf::DisplayObject* o = p_.display.find(item.object);
  // The outline takes the proportions of its piece's picture: at width 200, a piece picture of 100
  // by 50 gives a height of 100. matchFor measures the target by this height.
  if (token.kind == ItemKind::Outline && script_.params.outlineHeightFromPiece) {
    auto natural = p_.display.resources().imageSize(game_.image(look_->image(ItemKind::Piece, item.colour, item.form)));
    if (natural && natural->width > 0) o->height = width * natural->height / natural->width;
  }
  std::optional<pf::Point> standing;
  if (token.kind == ItemKind::Piece) standing = standingPoint(index, *o);
  // A cell is taken only when there is no standing point; with no cell left the item goes to the
  // middle of the screen. startCell is kept because activate may give the cell back after the item
  // has moved.
  item.startCell = standing ? *standing : placement_->take().value_or(pf::Point{W_ / 2, H_ / 2});
  o->setPosition(item.startCell.x, item.startCell.y);
  o->alpha = 0;
  o->name = item.id;

  list.push_back(std::move(item));
  return ItemRef{token.kind, index};
}

// ---- Intro chain ------------------------------------------------------------

Link StageFrame::linkOf(const Chain& chain, std::size_t k) const {
  // The link of step k says when it starts relative to step k - 1. With introStep 100 and three
  // items, AtShrinkStart starts them at 0, 100 and 200, AfterShrink at 0, 200 and 400.
  Link link = chain.order[k].link;
  if (link != Link::ByStyle) return link;
  return script_.params.chain == ChainStyle::Sequential ? Link::AfterShrink : Link::AtShrinkStart;
}

// What a pulse shows: nothing for an outline that took a piece before its pulse
// came, which stays hidden while the chain keeps time.
const Item* StageFrame::shownByPulse(const Item* item) const {
  return item && item->kind == ItemKind::Outline && item->matched ? nullptr : item;
}

// The item is looked up afresh in each half, since between them the list may have grown or the
// item may have matched. The sound plays even when nothing is shown.
void StageFrame::pulse(std::shared_ptr<Chain> chain, std::size_t k) {
  const Item* item = shownByPulse(itemAt(built_[chain->wave][chain->order[k].item]));
  int popIns = chain->order[k].doublePopIn ? 2 : 1;
  for (int n = 0; n < popIns; ++n) p_.audio.play(game_.globals.sounds.showshapeAudio, game::channel::Pickup);
  pf::Tween grow;
  grow.xScale = grow.yScale = timing::PulseScale;
  grow.alpha = 1;
  pulseHalf(item, std::move(grow), [this, chain, k] { grown(chain, k); });
}

void StageFrame::grown(std::shared_ptr<Chain> chain, std::size_t k) {
  const IntroStep& step = chain->order[k];
  const ItemRef ref = built_[chain->wave][step.item];
  Item* item = itemAt(ref);
  if (step.touchAtGrowEnd && ref.kind == ItemKind::Piece && item && !item->matched) giveHandler(ref.index);

  pf::Tween shrink;
  shrink.xScale = shrink.yScale = 1;
  pulseHalf(shownByPulse(item), std::move(shrink), [this, chain, k] { shrunk(chain, k); });
  if (script_.params.chain == ChainStyle::Timed) return;  // its timers place and activate
  // Outside Sequential the wave is activated while its last item still shrinks; Sequential waits
  // for shrunk. With introStep 100 and three items on the style's own links that is at 300 against
  // 600.
  bool last = k + 1 == chain->order.size();
  if (!last && linkOf(*chain, k + 1) == Link::AtShrinkStart) pulse(chain, k + 1);
  if (last && script_.params.chain != ChainStyle::Sequential) activate(chain->wave);
}

// The grow or the shrink of a pulse; an item that was not made (or is gone) is
// unseen, but the chain keeps time.
void StageFrame::pulseHalf(const Item* item, pf::Tween half, std::function<void()> then) {
  pf::ObjectId object = item ? item->object : pf::ObjectId{};
  if (!p_.display.alive(object)) {
    clock_.after(Track::Intro, script_.params.introStep, std::move(then));
    return;
  }
  half.time = script_.params.introStep;
  half.onComplete = std::move(then);
  clock_.tween(Track::Intro, object, std::move(half));
}

void StageFrame::shrunk(std::shared_ptr<Chain> chain, std::size_t k) {
  if (script_.params.chain == ChainStyle::Timed) return;
  bool last = k + 1 == chain->order.size();
  if (!last && linkOf(*chain, k + 1) == Link::AfterShrink) pulse(chain, k + 1);
  if (last && script_.params.chain == ChainStyle::Sequential) activate(chain->wave);
}

void StageFrame::activate(int wave) {
  const Wave& w = script_.waves[wave];
  const auto& refs = built_[wave];
  if (script_.params.dragLock) dragLock_ = false;
  if (script_.params.waveCounterAtActivation) waveCounter_ += 1;
  wavesActive_ += 1;
  bool hasPieces = false;
  for (const ItemRef& ref : refs) {
    if (ref.kind != ItemKind::Piece) continue;
    hasPieces = true;
    if (const Item* item = itemAt(ref); item && !item->matched) giveHandler(ref.index);
  }
  if (w.handlersToEveryPiece && hasPieces) giveEveryPlayablePieceAHandler();
  for (const HandOut& h : w.slots) {
    const ItemRef& ref = refs.at(h.item);
    Item* item = itemAt(ref);
    if (!item || !p_.display.alive(item->object)) continue;
    // A moving outline is handed out whatever its partner does; a piece only while free.
    bool handsOutOutline = outlinesDrift() && ref.kind == ItemKind::Outline;
    // A held piece gets no slot, or it would drift away under the finger.
    if (!handsOutOutline && (ref.kind != ItemKind::Piece || item->matched || held_ == ref.index)) continue;
    // A piece handed a slot drifts already: a re-drift still pending for it is dropped.
    if (mover_->handOut(h, ref.index) && ref.kind == ItemKind::Piece) clock_.cancel(item->reDrift);
  }
  // What goes back is the cell the item was given at first, wherever it is now, so that a later
  // item may start there.
  for (int i : w.cellsReturned)
    if (Item* item = itemAt(refs.at(i))) placement_->giveBack(item->startCell);
}

// ---- Touch ------------------------------------------------------------------

void StageFrame::giveHandler(int piece) {
  pf::DisplayObject* o = p_.display.find(pieces_[piece].object);
  if (!o || o->onTouch) return;  // a piece never has two
  // The handler holds the index, which stays valid when pieces_ moves its entries. A touch after
  // the clock has closed is not taken.
  o->onTouch = [this, piece](const pf::TouchEvent& e) { return clock_.isOpen() && onTouch(piece, e); };
}

// Every visible piece that has not matched, pieces still in their intro included.
void StageFrame::giveEveryPlayablePieceAHandler() {
  for (int i = 0; i < int(pieces_.size()); ++i) {
    const pf::DisplayObject* o = p_.display.find(pieces_[i].object);
    if (o && o->visible && !pieces_[i].matched) giveHandler(i);
  }
}

bool StageFrame::onTouch(int piece, const pf::TouchEvent& e) {
  Item& item = pieces_[piece];
  pf::DisplayObject* o = p_.display.find(item.object);
  if (!o) return false;
  switch (e.phase) {
    case pf::TouchPhase::Began:
      p_.audio.play(game_.globals.sounds.selectAudio, game::channel::Pickup);
      p_.display.toFront(item.object);
      p_.touch.setFocus(item.object);
      mover_->grab(piece);
      clock_.cancel(item.reDrift);
      held_ = piece;
      grabPosition_ = {o->x, o->y};
      return true;
    case pf::TouchPhase::Moved:
      if (held_ != piece || dragLock_) return true;
      if (pf::Rect{0, 0, W_, H_}.contains(e.point)) o->setPosition(e.point.x, e.point.y);
      // Matches are found while dragging, not at release. match clears held_, so the lift of the
      // finger that follows stops at the held_ test below, and one that gets past it is a wrong
      // drop.
      if (auto outline = matchFor(piece)) match(piece, *outline);
      return true;
    case pf::TouchPhase::Ended:
    case pf::TouchPhase::Cancelled:
      if (held_ != piece) return true;
      p_.touch.releaseFocus();
      held_.reset();
      if (!o->visible || item.matched) return true;
      o->setPosition(grabPosition_.x, grabPosition_.y);
      p_.audio.play(game_.globals.sounds.incorrectAudio, game::channel::Click);
      clock_.cancel(item.reDrift);
      item.reDrift = clock_.after(Track::ReDrift, timing::ReDrift, [this, piece] {
        if (p_.display.alive(pieces_[piece].object)) mover_->reDrift(piece);
      });
      return true;
  }
  return true;
}

// The first fitting outline in list order wins. The piece's position must lie strictly inside the
// outline's box: for an outline at x 400 with width 200 that is above 300 and below 500, so 300
// itself does not match.
std::optional<int> StageFrame::matchFor(int piece) const {
  const pf::DisplayObject* disc = p_.display.find(pieces_[piece].object);
  for (int j = 0; j < int(outlines_.size()); ++j) {
    const pf::DisplayObject* o = p_.display.find(outlines_[j].object);
    if (!o || outlines_[j].matched || outlines_[j].id != pieces_[piece].id) continue;
    if (script_.params.matchNeedsVisibleOutline && !o->visible) continue;
    if (disc->x > o->x - o->width / 2 && disc->x < o->x + o->width / 2 && disc->y > o->y - o->height / 2 &&
        disc->y < o->y + o->height / 2)
      return j;
  }
  return std::nullopt;
}

// ---- Match ------------------------------------------------------------------

void StageFrame::match(int piece, int outline) {
  const StageParams& sp = script_.params;
  Item& item = pieces_[piece];
  pf::DisplayObject* disc = p_.display.find(item.object);
  pf::DisplayObject* target = p_.display.find(outlines_[outline].object);
  item.matched = true;
  outlines_[outline].matched = true;
  disc->onTouch = nullptr;
  p_.touch.releaseFocus();
  held_.reset();
  if (sp.dragLock) dragLock_ = true;
  if (sp.clearOutlineIdAtMatch) outlines_[outline].id.clear();
  item.matchGrab = grabPosition_;  // kept with the match: a later grab moves the stage's own
  disc->setPosition(target->x, target->y);
  p_.display.toFront(item.object);
  if (sp.raisePauseButtonOnMatch) p_.display.toFront(pauseButton_);

  // The chime's callback does not come through the clock, so it is guarded by hand. The voice
  // follows only a chime that has played to its end; the zoom waits for its own timer, not for the
  // sound.
  auto voice = clock_.guard([this, id = item.id] { playVoice(id); });
  p_.audio.play(game_.globals.sounds.correctAudio, game::channel::Chime, 0, [voice](bool finished) {
    if (finished) voice();
  });
  clock_.after(Track::MatchWait, timing::MatchWait, [this, piece, outline] { zoomStart(piece, outline); });
}

void StageFrame::playVoice(const std::string& itemId) {
  if (p_.scenes.currentName() != name()) return;
  p_.audio.stop(game::channel::Voice);
  p_.audio.release(voice_);
  voice_ = p_.audio.load(game_.sound(look_->voice(itemId)));
  p_.audio.play(voice_, game::channel::Voice);
}

void StageFrame::zoomStart(int piece, int outline) {
  pf::Tween zoom;
  zoom.xScale = zoom.yScale = timing::ZoomScale;
  zoom.time = timing::Zoom;
  zoom.onComplete = [this, piece, outline] { zoomEnd(piece, outline); };
  clock_.tween(Track::Zoom, pieces_[piece].object, std::move(zoom));
  if (script_.params.outlineHidden == OutlineHidden::AtZoomStart)
    if (auto* o = p_.display.find(outlines_[outline].object)) o->visible = false, o->alpha = 0;
  raise(script_.params.raiseAtZoomStart, piece, outline);
}

// The order matters: the piece must be hidden or removed before advance counts the visible ones,
// and the fill must be laid before raise lifts things above it. takeOutOfPlay keeps the list
// entry, so layFill can still read its colour and form.
void StageFrame::zoomEnd(int piece, int outline) {
  const StageParams& sp = script_.params;
  if (sp.hideMatchedPiece)
    if (auto* o = p_.display.find(pieces_[piece].object)) o->visible = false;
  if (sp.removeMatchedPiece) takeOutOfPlay(piece);
  if (sp.outlineHidden == OutlineHidden::AtZoomEnd)
    if (auto* o = p_.display.find(outlines_[outline].object)) o->visible = false;
  layFill(pieces_[piece]);
  if (sp.raisePauseButtonOnMatch) p_.display.toFront(pauseButton_);
  raise(sp.raiseAtZoomEnd, piece, outline);
  advance(piece, outline);
  // advance may have changed the scene; if cleanUp has run by then, the lists are empty and the
  // clock is closed.
  if (clock_.isOpen()) raise(sp.raiseAfterDecision, piece, outline);
}

int StageFrame::remainingCount() const {
  int n = 0;
  for (const auto& piece : pieces_)
    if (const auto* o = p_.display.find(piece.object); o && o->visible) ++n;
  return n;
}

// The first row whose set conditions all hold decides; unset ones are ignored, so a row without
// conditions hides the rows below it. With the counter at 2 and one piece left, a row asking for
// counter 2 and remaining 0 is passed over, while one with only remainingAtMost 1 fits. The values
// are read before any step runs.
void StageFrame::advance(int piece, int outline) {
  int remaining = remainingCount();
  bool allActive = wavesActive_ == wavesScripted();
  for (const AdvanceRow& row : script_.rows) {
    if (row.counter && *row.counter != waveCounter_) continue;
    if (row.remaining && *row.remaining != remaining) continue;
    if (row.poolEmpty && *row.poolEmpty != pool_->empty()) continue;
    if (row.remainingAtMost && remaining > *row.remainingAtMost) continue;
    if (row.wavesBuilt && *row.wavesBuilt != wavesBuilt()) continue;
    if (row.allWavesActive && *row.allWavesActive != allActive) continue;
    runSteps(row.steps, piece, outline);
    return;
  }
  runSteps(script_.params.defaultBranch, piece, outline);
}

// Steps run in script order, and the order shows: a colour given back before BuildWave can be
// drawn by the new wave, while LatestColourBack after BuildWave may return a colour that wave has
// just drawn. Nothing after Completion runs.
void StageFrame::runSteps(const std::vector<Step>& steps, int piece, int outline) {
  for (Step step : steps) {
    switch (step) {
      case Step::Completion: completion(); return;
      case Step::Peek: peek(); break;
      case Step::ColourBack: pool_->giveBack(pieces_[piece].colour); break;
      case Step::GrabPositionBack: placement_->giveBack(pieces_[piece].matchGrab); break;
      case Step::LatestColourBack:
        if (!latestDraw_.empty()) pool_->giveBack(latestDraw_);
        break;
      case Step::BuildWave: buildWave(); break;
      case Step::DragLockOff: dragLock_ = false; break;
      case Step::CellBack:
        if (auto* o = p_.display.find(outlines_[outline].object))
          placement_->giveBack({o->x + script_.params.cellBackShift.x, o->y + script_.params.cellBackShift.y});
        break;
      case Step::FillHidden:
        if (auto* f = p_.display.find(lastFill_)) f->visible = false;
        break;
    }
  }
}

}  // namespace frame
