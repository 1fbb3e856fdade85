#pragma once

// One property summarised across a multi-selection: every item has the same value, the values
// differ, or there are no items. Controls show the value, a "Mixed" state or nothing.

#include <concepts>
#include <initializer_list>
#include <iterator>
#include <optional>
#include <ranges>
#include <type_traits>
#include <utility>

namespace quorvale {

enum class MixedKind { uniform, mixed, none };

template <std::equality_comparable T>
class Mixed {
 public:
  // No items.
  constexpr Mixed() = default;

  static constexpr Mixed uniform(T value) { return Mixed(MixedKind::uniform, std::move(value)); }
  // At least two items differ; `first` is the value of the first item.
  static constexpr Mixed mixed(T first) { return Mixed(MixedKind::mixed, std::move(first)); }
  static constexpr Mixed none() { return Mixed(); }

  // The summary of the values in order: each later value is compared with the first only,
  // stopping at the first difference.
  template <std::ranges::input_range R>
  requires std::convertible_to<std::ranges::range_reference_t<R>, T>
  static constexpr Mixed of(R&& values) {
    auto it = std::ranges::begin(values);
    const auto end = std::ranges::end(values);
    if (it == end) return none();
    T first = *it;
    for (++it; it != end; ++it)
      if (!(static_cast<const T&>(*it) == first)) return mixed(std::move(first));
    return uniform(std::move(first));
  }
  static constexpr Mixed of(std::initializer_list<T> values) { return of(std::views::all(values)); }

  constexpr MixedKind kind() const { return kind_; }
  // The common value; nothing when mixed or empty.
  constexpr std::optional<T> value() const {
    return kind_ == MixedKind::uniform ? value_ : std::nullopt;
  }
  constexpr bool isMixed() const { return kind_ == MixedKind::mixed; }
  // The common value or the first item's; nothing when empty.
  constexpr const std::optional<T>& firstValue() const { return value_; }

  // The same case with `transform` applied to its value: values that the transform makes
  // equal stay mixed.
  template <class F, class U = std::remove_cvref_t<std::invoke_result_t<F, const T&>>>
  constexpr Mixed<U> map(F&& transform) const {
    switch (kind_) {
      case MixedKind::uniform:
        return Mixed<U>::uniform(std::forward<F>(transform)(*value_));
      case MixedKind::mixed:
        return Mixed<U>::mixed(std::forward<F>(transform)(*value_));
      case MixedKind::none:
        break;
    }
    return Mixed<U>::none();
  }

  constexpr bool operator==(const Mixed&) const = default;

 private:
  constexpr Mixed(MixedKind kind, T value) : kind_(kind), value_(std::move(value)) {}

  MixedKind kind_ = MixedKind::none;
  std::optional<T> value_;  // present exactly for uniform and mixed
};

}  // namespace quorvale
