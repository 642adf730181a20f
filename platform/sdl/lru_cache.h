#pragma once
// A small map that forgets the least recently used entry beyond a capacity.
// Used for textures made on the fly (text, corner discs) whose keys vary.
#include <cstddef>
#include <cstdint>
#include <map>
#include <utility>

namespace pf::sdl {

template <class Key, class Value>
class LruCache {
 public:
  explicit LruCache(std::size_t capacity) : capacity_(capacity) {}

  Value* find(const Key& key) {
    auto it = entries_.find(key);
    if (it == entries_.end()) return nullptr;
    it->second.used = ++clock_;
    return &it->second.value;
  }

  Value& insert(const Key& key, Value value) {
    if (entries_.size() >= capacity_ && !entries_.count(key)) evictOldest();
    Entry& e = entries_[key];
    e.value = std::move(value);
    e.used = ++clock_;
    return e.value;
  }

  std::size_t size() const { return entries_.size(); }
  void clear() { entries_.clear(); }

 private:
  struct Entry {
    Value value{};
    std::uint64_t used = 0;
  };
  // A linear scan: eviction is rare and the caches hold a few hundred entries at most.
  void evictOldest() {
    auto oldest = entries_.begin();
    for (auto it = entries_.begin(); it != entries_.end(); ++it)
      if (it->second.used < oldest->second.used) oldest = it;
    if (oldest != entries_.end()) entries_.erase(oldest);
  }

  std::size_t capacity_;
  std::uint64_t clock_ = 0;
  std::map<Key, Entry> entries_;
};

}  // namespace pf::sdl
