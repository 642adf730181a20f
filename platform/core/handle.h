#pragma once
// Small value handles (slot index + generation). A handle outlives what it names
// harmlessly: once the slot is reused or freed, lookups through it find nothing.
#include <cstdint>
#include <functional>
#include <vector>

namespace pf {

template <class Tag>
struct Handle {
  std::uint32_t index = 0;
  std::uint32_t generation = 0;  // 0 = never valid

  explicit operator bool() const { return generation != 0; }
  friend bool operator==(Handle a, Handle b) = default;
};

using ObjectId = Handle<struct ObjectTag>;
using TimerHandle = Handle<struct TimerTag>;
using TransitionHandle = Handle<struct TransitionTag>;
using SoundHandle = Handle<struct SoundTag>;

// Whose code made a timer, transition or sound callback: the number the scene
// manager gives each scene it makes; 0 is nobody's (the engine, a test).
using Origin = std::uint64_t;

// Dense storage addressed by handles; freed slots are reused with a new generation.
template <class T, class Tag>
class SlotMap {
 public:
  using Id = Handle<Tag>;

  Id insert(T value) {
    std::uint32_t index;
    if (!free_.empty()) {
      index = free_.back();
      free_.pop_back();
    } else {
      index = static_cast<std::uint32_t>(slots_.size());
      slots_.push_back({});
    }
    Slot& s = slots_[index];
    s.generation = nextGeneration(s.generation);
    s.live = true;
    s.value = std::move(value);
    return Id{index, s.generation};
  }

  T* find(Id id) {
    if (id.index >= slots_.size()) return nullptr;
    Slot& s = slots_[id.index];
    return (s.live && s.generation == id.generation) ? &s.value : nullptr;
  }
  const T* find(Id id) const { return const_cast<SlotMap*>(this)->find(id); }

  bool erase(Id id) {
    if (!find(id)) return false;
    Slot& s = slots_[id.index];
    s.live = false;
    s.value = T{};
    free_.push_back(id.index);
    return true;
  }

  template <class F>
  void forEach(F&& f) {
    for (std::uint32_t i = 0; i < slots_.size(); ++i)
      if (slots_[i].live) f(Id{i, slots_[i].generation}, slots_[i].value);
  }
  template <class F>
  void forEach(F&& f) const {
    for (std::uint32_t i = 0; i < slots_.size(); ++i)
      if (slots_[i].live) f(Id{i, slots_[i].generation}, slots_[i].value);
  }

  std::size_t size() const { return slots_.size() - free_.size(); }

 private:
  struct Slot {
    std::uint32_t generation = 0;
    bool live = false;
    T value{};
  };
  static std::uint32_t nextGeneration(std::uint32_t g) { return g + 1 == 0 ? 1 : g + 1; }

  std::vector<Slot> slots_;
  std::vector<std::uint32_t> free_;
};

}  // namespace pf

template <class Tag>
struct std::hash<pf::Handle<Tag>> {
  std::size_t operator()(pf::Handle<Tag> h) const noexcept {
    return (std::size_t(h.generation) << 32) ^ h.index;
  }
};
