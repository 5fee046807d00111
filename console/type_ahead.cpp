/*
 * Keys join at the back and leave from the front.
 */
#include "console/type_ahead.h"

#include <utility>

namespace console {

void TypeAhead::add(KeyString key) {
  // A longer string that merely begins with Esc queues like other keys.
  if (key == KeyString(1, kEsc)) {
    keys_.clear();
  } else if (keys_.size() >= capacity_) {
    return;
  }
  keys_.push_back(std::move(key));
}

std::optional<KeyString> TypeAhead::take() {
  if (keys_.empty()) return std::nullopt;
  KeyString key = std::move(keys_.front());
  keys_.pop_front();
  return key;
}

}  // namespace console
