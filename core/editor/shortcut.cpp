/*
 * Gathers a shortcut's chords, tests its main chord for modifiers, and hashes shortcuts, rows and
 * groups by starting from their single fields and folding in their list elements one by one.
 */
#include "core/editor/shortcut.hpp"

#include "core/base/hashing.hpp"

namespace quorvale {

// The main chord comes first and the alternates keep their order, so the result has at least one
// entry.
std::vector<KeyChord> Shortcut::allChords() const {
  std::vector<KeyChord> out;
  out.reserve(1 + alternates.size());
  out.push_back(chord);
  out.insert(out.end(), alternates.begin(), alternates.end());
  return out;
}

bool Shortcut::isPlainKey() const {
  const KeyModifiers m = chord.modifiers();
  // Just these three modifiers of the main chord decide the answer; the alternates have no say.
  return !m.contains(KeyModifiers::command) && !m.contains(KeyModifiers::option) &&
         !m.contains(KeyModifiers::control);
}

}  // namespace quorvale

std::size_t std::hash<quorvale::Shortcut>::operator()(const quorvale::Shortcut& s) const noexcept {
  std::size_t seed =
      quorvale::hashValues(static_cast<int>(s.id), s.chord, static_cast<int>(s.registration));
  for (const quorvale::KeyChord& c : s.alternates) quorvale::hashCombine(seed, c);
  return seed;
}

std::size_t std::hash<quorvale::ShortcutRow>::operator()(
    const quorvale::ShortcutRow& r) const noexcept {
  std::size_t seed = quorvale::hashValues(r.title);
  for (quorvale::ShortcutID id : r.ids) quorvale::hashCombine(seed, static_cast<int>(id));
  return seed;
}

std::size_t std::hash<quorvale::ShortcutGroup>::operator()(
    const quorvale::ShortcutGroup& g) const noexcept {
  std::size_t seed = quorvale::hashValues(g.title);
  for (const quorvale::ShortcutRow& row : g.rows) quorvale::hashCombine(seed, row);
  return seed;
}
