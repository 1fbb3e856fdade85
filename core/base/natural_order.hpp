#pragma once

// The order of names as a file browser shows them: runs of digits compared by value (IMG_2
// before IMG_10), letters without regard to case or accents first (apple, Banana, cherry),
// and a total order: case, then accents, then the bytes themselves break the remaining ties,
// so only identical texts compare equal and sorting is deterministic.
//
// Texts are UTF-8; ill-formed bytes still order consistently. Safe from any thread (each
// thread keeps its own collator) and cheap enough to sort thousands of file names.

#include <string_view>

namespace quorvale {

// Negative when `a` comes first, 0 only for identical texts, positive when `b` comes first.
int naturalCompare(std::string_view a, std::string_view b);

inline bool naturalLess(std::string_view a, std::string_view b) {
  return naturalCompare(a, b) < 0;
}

}  // namespace quorvale
