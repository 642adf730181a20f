#pragma once
// A small map that forgets the least recently used entries beyond a capacity in
// entries and one in bytes (what each entry holds, as its inserter says).
// Used for textures made on the fly (text, corner discs) whose keys vary.
#include <cstddef>
#include <cstdint>
#include <map>
#include <utility>

namespace pf::sdl {

template <class Key, class Value>
class LruCache {
 public:
  explicit LruCache(std::size_t capacity, std::size_t maxBytes = SIZE_MAX) : capacity_(capacity), maxBytes_(maxBytes) {}

  Value* find(const Key& key) {
    auto it = entries_.find(key);
    if (it == entries_.end()) return nullptr;
    it->second.used = ++clock_;
    return &it->second.value;
  }

  Value& insert(const Key& key, Value value, std::size_t bytes = 0) {
    if (auto it = entries_.find(key); it != entries_.end()) {
      bytes_ -= it->second.bytes;
      entries_.erase(it);
    }
    while (!entries_.empty() && (entries_.size() >= capacity_ || bytes_ + bytes > maxBytes_)) evictOldest();
    Entry& e = entries_[key];
    e.value = std::move(value);
    e.used = ++clock_;
    e.bytes = bytes;
    bytes_ += bytes;
    return e.value;
  }

  std::size_t size() const { return entries_.size(); }
  std::size_t bytes() const { return bytes_; }
  void clear() {
    entries_.clear();
    bytes_ = 0;
  }

 private:
  struct Entry {
    Value value{};
    std::uint64_t used = 0;
    std::size_t bytes = 0;
  };
  // A linear scan: eviction is rare and the caches hold a few hundred entries at most.
  void evictOldest() {
    auto oldest = entries_.begin();
    for (auto it = entries_.begin(); it != entries_.end(); ++it)
      if (it->second.used < oldest->second.used) oldest = it;
    if (oldest == entries_.end()) return;
    bytes_ -= oldest->second.bytes;
    entries_.erase(oldest);
  }

  std::size_t capacity_, maxBytes_;
  std::size_t bytes_ = 0;
  std::uint64_t clock_ = 0;
  std::map<Key, Entry> entries_;
};

}  // namespace pf::sdl
