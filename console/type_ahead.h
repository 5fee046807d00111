#pragma once
// The keys typed while the program was busy, held for it the way a PC's keyboard buffer did:
// at most kCapacity keys, further ones dropped. An Esc is never kept waiting behind them: it
// throws away the keys typed before it, so the next poll sees it at once.

#include <cstddef>
#include <deque>
#include <optional>

#include "console/keys.h"

namespace console {

class TypeAhead {
 public:
  static constexpr size_t kCapacity = 15;

  void add(KeyString key);
  std::optional<KeyString> take();
  bool empty() const { return keys_.empty(); }
  size_t size() const { return keys_.size(); }

 private:
  std::deque<KeyString> keys_;
};

}  // namespace console
