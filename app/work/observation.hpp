#pragma once

// Observable objects store a property and emit its change signal only when the value really
// differs, so a view that writes back what it shows causes no redraw. Changes made to a
// collection in place cannot be compared cheaply and always notify.

#include <concepts>
#include <utility>

namespace quorvale::app {

// Stores `value` in `field` and calls `notify` when `operator==` says the two differ (a NaN
// never equals itself, so storing one always counts as a change). Returns whether it changed.
template <class T, class V, std::invocable Notify>
requires std::assignable_from<T&, V&&>
bool setIfChanged(T& field, V&& value, Notify&& notify) {
  if (field == value) return false;
  field = std::forward<V>(value);
  std::forward<Notify>(notify)();
  return true;
}

// The same with a signal of a QObject: `setIfChanged(selection_, value, this,
// &EditorState::selectionChanged)`.
template <class T, class V, class Object>
requires std::assignable_from<T&, V&&>
bool setIfChanged(T& field, V&& value, Object* object, void (Object::*signal)()) {
  return setIfChanged(field, std::forward<V>(value), [&] { (object->*signal)(); });
}

// Runs `change` on the field in place and always notifies.
template <class T, std::invocable<T&> Change, std::invocable Notify>
void changeInPlace(T& field, Change&& change, Notify&& notify) {
  std::forward<Change>(change)(field);
  std::forward<Notify>(notify)();
}

}  // namespace quorvale::app
