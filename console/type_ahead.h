#pragma once
// The keys typed while the program was busy, held for it the way a PC's keyboard buffer did:
// at most kCapacity keys, further ones dropped. An Esc is never kept waiting behind them: it
// throws away the keys typed before it, so the next poll sees it at once. While a line is
// typed the program takes every key as it comes, so a pasted line reaches it whole: the
// capacity is then a whole line's.

#include <cstddef>
#include <deque>
#include <optional>

#include "console/keys.h"

namespace console {

class TypeAhead {
 public:
  static constexpr size_t kCapacity = 15;
  static constexpr size_t kLineEntryCapacity = 256;  // the longest line and its Enter

  void setCapacity(size_t capacity) { capacity_ = capacity; }
  void add(KeyString key);
  std::optional<KeyString> take();
  bool empty() const { return keys_.empty(); }
  size_t size() const { return keys_.size(); }

 private:
  std::deque<KeyString> keys_;
  size_t capacity_ = kCapacity;
};

}  // namespace console
